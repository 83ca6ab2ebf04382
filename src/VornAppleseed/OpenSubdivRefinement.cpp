// The refinement of a cage's samples: the checks the conversion of the cage would make, the plan
// of what becomes of each variable the conversion reads, one topology refiner for every sample
// (OpenSubdivTopology.cpp) and the refinement of their values on it (OpenSubdivValues.cpp).

#include "OpenSubdivRefinement.h"

#include "MeshConversion.h"
#include "MessageText.h"
#include "OpenSubdivTopology.h"
#include "OpenSubdivValues.h"
#include "RefinementCost.h"
#include "VariableChecks.h"

#include "VornAppleseed/SubdivisionOptions.h"

#include "VornScene/MeshPrimitive.h"

#include "Vorn/Exception.h"
#include "Vorn/TypedData.h"

#include <opensubdiv/far/topologyRefiner.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

namespace
{

using VornAppleseed::Detail::covers;
using VornAppleseed::Detail::dataOfType;
using VornAppleseed::Detail::findVariable;
using VornAppleseed::Detail::hasInterpolation;
using VornAppleseed::Detail::indexValues;
using VornAppleseed::Detail::Interpolations;
using VornAppleseed::Detail::OptionalVariable;
using VornAppleseed::MeshAlgo::Detail::Cage;
using VornAppleseed::MeshAlgo::Detail::CornerLayout;
using VornAppleseed::MeshAlgo::Detail::PrimvarKind;
using VornAppleseed::MeshAlgo::Detail::V3fValues;
using VornAppleseed::MeshAlgo::Detail::ValueRefinement;
using VornScene::PrimitiveVariable;

// What the conversion reads of one variable, and how its refined face-varying values are laid out
// for it.
struct ReadVariable
{
    const OptionalVariable& variable;
    // The interpolations it takes, which the refinement refines.
    Interpolations accepted;
    CornerLayout layout;
};

const ReadVariable ReadTexCoords = {VornAppleseed::MeshAlgo::Detail::TexCoords,
                                    VornAppleseed::MeshAlgo::Detail::TexCoordInterpolations,
                                    CornerLayout::Indexed};
const ReadVariable ReadNormals = {VornAppleseed::MeshAlgo::Detail::Normals,
                                  VornAppleseed::MeshAlgo::Detail::NormalInterpolations,
                                  CornerLayout::PerCorner};
const ReadVariable ReadTangents = {VornAppleseed::MeshAlgo::Detail::Tangents,
                                   VornAppleseed::MeshAlgo::Detail::TangentInterpolations,
                                   CornerLayout::PerCorner};

enum class Action
{
    // Not on the mesh.
    Absent,
    // Carried to the refined mesh as it is: of a type or interpolation the conversion does not
    // take, which it then reports (or skips) exactly as for the cage.
    Carry,
    // Left out, after a warning: its values or indices do not cover the cage.
    Drop,
    Refine,
    // "N" only, when the cage has none: from the limit surface.
    Limit,
};

// How one variable of the first sample is refined; the keys follow it.
struct Plan
{
    Action action = Action::Absent;
    PrimitiveVariable::Interpolation interpolation = PrimitiveVariable::Invalid;
    PrimvarKind kind = PrimvarKind::Vertex;
    int channel = -1;
    // The index array of a face-varying channel; keys must hold the same.
    const Vorn::IntVectorData* indices = nullptr;
};

// The values the conversion would read of a variable: null for any other type (it takes "uv" of
// the exact two-float type only, "N" and "uTangent" of three-float vector data).
template <typename V>
const std::vector<V>* valuesRead([[maybe_unused]] const ReadVariable& read,
                                 const PrimitiveVariable& found)
{
    if constexpr (std::is_same_v<V, Imath::V2f>)
    {
        const auto* data = VornAppleseed::MeshAlgo::Detail::texCoordData(found);
        return data ? &data->readable() : nullptr;
    }
    else
    {
        const auto* data = dataOfType<V3fValues>(read.variable, found, "V3fVectorData", false);
        return data ? &data->readable() : nullptr;
    }
}

// The topology the variables are checked against.
struct Counts
{
    size_t vertices;
    size_t corners;
};

// True when `found`'s `values` cover the cage; false otherwise, after the warning that says why
// when `report`.
template <typename V>
bool coversCage(const ReadVariable& read, const PrimitiveVariable& found,
                const std::vector<V>& values, const Counts& counts, bool report)
{
    const bool faceVarying = found.interpolation == PrimitiveVariable::FaceVarying;
    return covers(read.variable, values.size(), indexValues(found),
                  faceVarying ? counts.corners : counts.vertices, report);
}

// Decides what becomes of `read` of the first sample, warning when it is left out, and adds the
// face-varying channel it needs to `cage`.
template <typename V>
Plan plan(const ReadVariable& read, const VornScene::MeshPrimitive& mesh, const Counts& counts,
          Cage& cage)
{
    Plan result;
    const PrimitiveVariable* found = findVariable(mesh, read.variable.name);
    if (!found)
    {
        return result;
    }
    result.interpolation = found->interpolation;
    const std::vector<V>* values = valuesRead<V>(read, *found);
    // Without a word: the conversion of the refined mesh reports it as it would the cage's.
    if (!values || !hasInterpolation(read.variable, *found, read.accepted, false))
    {
        result.action = Action::Carry;
        return result;
    }
    if (!coversCage(read, *found, *values, counts, true))
    {
        result.action = Action::Drop;
        return result;
    }
    result.action = Action::Refine;
    result.kind = found->interpolation == PrimitiveVariable::Vertex    ? PrimvarKind::Vertex
                  : found->interpolation == PrimitiveVariable::Varying ? PrimvarKind::Varying
                                                                       : PrimvarKind::FaceVarying;
    if (result.kind == PrimvarKind::FaceVarying)
    {
        result.channel = int(cage.channels.size());
        result.indices = found->indices.get();
        cage.channels.push_back(
            {result.indices ? result.indices->readable().data() : nullptr,
             int(std::min<size_t>(values->size(), size_t(std::numeric_limits<int>::max())))});
    }
    return result;
}

// Throws unless a key's `found`, whose `values` are of the type the conversion reads, can be
// refined as the first sample's variable was: the same interpolation, for face-varying values the
// same channel (the same index array, or none), and values that cover the cage.
template <typename V>
void checkKeyVariable(const ReadVariable& read, const PrimitiveVariable& found,
                      const std::vector<V>& values, const Plan& plan, const Counts& counts)
{
    const bool sameChannel =
        plan.kind != PrimvarKind::FaceVarying ||
        (found.indices ? plan.indices && found.indices->isEqualTo(plan.indices) : !plan.indices);
    if (found.interpolation != plan.interpolation || !sameChannel ||
        !coversCage(read, found, values, counts, false))
    {
        throw Vorn::Exception(
            VornAppleseed::MeshAlgo::Detail::keyVariableDiffers(read.variable.name));
    }
}

// What the refined meshes carry of each variable the conversion reads.
struct VariablePlans
{
    Plan uv;
    Plan normals;
    Plan tangents;
};

using VornAppleseed::MeshAlgo::Detail::LevelCounts;
using VornAppleseed::MeshAlgo::Detail::RefinedValues;

// What refining `samples` samples of `mesh` refines besides "P", as far as its memory goes: the
// variables plan() refines, whether or not their values cover the cage (told later, with the
// warnings), and the limit normals where "N" is absent.
RefinedValues refinedValues(const VornScene::MeshPrimitive& mesh, size_t samples,
                            size_t vertexCount)
{
    RefinedValues result;
    result.samples = samples;
    const auto add = [&](const ReadVariable& read, auto value, bool keysToo)
    {
        using V = decltype(value);
        const PrimitiveVariable* found = findVariable(mesh, read.variable.name);
        const std::vector<V>* values = found ? valuesRead<V>(read, *found) : nullptr;
        if (!values || !hasInterpolation(read.variable, *found, read.accepted, false))
        {
            return found != nullptr;
        }
        if (found->interpolation == PrimitiveVariable::FaceVarying)
        {
            const bool perCorner = read.layout == CornerLayout::PerCorner || !found->indices;
            result.channels.push_back(
                {sizeof(V), perCorner,
                 double(values->size()) / double(std::max<size_t>(vertexCount, 1))});
        }
        else
        {
            result.vertexBytes += sizeof(V);
            result.keyVertexBytes += keysToo ? sizeof(V) : 0;
        }
        return true;
    };
    add(ReadTexCoords, Imath::V2f(), false);
    result.limitNormals = !add(ReadNormals, Imath::V3f(), true);
    add(ReadTangents, Imath::V3f(), true);
    return result;
}

// Whether `p` has a component that is infinite or not a number.
bool notFinite(const Imath::V3f& p)
{
    return !(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

// Warns of the points of a cage's `sample` (of its first `vertexCount`, those refined) that are
// not finite and of the refined `points` they reach, which the conversion stores as they are;
// nothing when every point is finite. `sample` 0 is the first, whose warnings name no sample.
void warnNotFinitePoints(const std::vector<Imath::V3f>& cage, size_t vertexCount,
                         const std::vector<Imath::V3f>& points, size_t sample)
{
    const auto cageEnd = cage.begin() + std::ptrdiff_t(vertexCount);
    const size_t cageCount = size_t(std::count_if(cage.begin(), cageEnd, notFinite));
    if (cageCount == 0)
    {
        return;
    }
    const size_t reached = size_t(std::count_if(points.begin(), points.end(), notFinite));
    VornAppleseed::Detail::warnUnder(
        VornAppleseed::MeshAlgo::Detail::WarningContext,
        VornAppleseed::MessageText::compose(
            "Variable \"P\"",
            sample == 0 ? std::string()
                        : VornAppleseed::MessageText::compose(" of motion sample ", sample),
            " has values that are not finite - ", cageCount, " of ", vertexCount,
            " cage points, which reach ", reached, " of ", points.size(), " refined points."));
}

// The refusal of a refinement to `level` whose `count` of `what` passes the `limit` that can be
// indexed.
[[noreturn]] void refuseCount(int level, std::uint64_t count, const char* what, size_t limit)
{
    throw Vorn::Exception(VornAppleseed::MessageText::compose(
        "Subdivision level ", level, " would make ", count, " ", what, ", more than the ", limit,
        " that can be indexed."));
}

} // namespace

std::vector<Vorn::ObjectPtr> VornAppleseed::MeshAlgo::Detail::refineWithOpenSubdiv(
    const std::vector<const VornScene::MeshPrimitive*>& samples, const SubdivisionOptions& options)
{
    const OpenSubdiv::Sdc::Options scheme = schemeOptions(options);
    const VornScene::MeshPrimitive& first = *samples[0];
    const std::vector<Imath::V3f>& points = vertexPositions(first)->readable();
    const size_t vertexCount = vertexCountWithin(first, points);
    for (size_t i = 1; i < samples.size(); ++i)
    {
        if (vertexPositions(*samples[i])->readable().size() != points.size())
        {
            throw Vorn::Exception(KeyPointCountDiffers);
        }
    }
    const size_t corners = first.vertexIds()->readable().size();
    if (first.numFaces() == 0)
    {
        return {};
    }
    // Each level splits a face of n corners into n quads: the first level makes one face per
    // corner, every further level four per face. OpenSubdiv indexes the corners, four a face,
    // with an int, and the vertices with one too: both are held to a quarter of the largest.
    const size_t indexLimit = size_t(std::numeric_limits<int>::max()) / 4;
    LevelCounts cageCounts;
    cageCounts.vertices = vertexCount;
    cageCounts.faces = first.numFaces();
    cageCounts.corners = corners;
    // With as many edges as corners, the most a cage can have: exact counts need the edges
    // counted, which is worth it only where the bound does not settle the question.
    cageCounts.edges = corners;
    LevelCounts refined = refinedCounts(cageCounts, options.level);
    bool exact = false;
    const auto countEdges = [&]
    {
        if (!exact)
        {
            cageCounts.edges = edgeCount(first);
            refined = refinedCounts(cageCounts, options.level);
            exact = true;
        }
    };
    if (refined.faces > indexLimit)
    {
        refuseCount(options.level, refined.faces, "faces", indexLimit);
    }
    if (refined.vertices > indexLimit)
    {
        countEdges();
        if (refined.vertices > indexLimit)
        {
            refuseCount(options.level, refined.vertices, "vertices", indexLimit);
        }
    }
    if (!withinValenceLimits(first, vertexCount, options.level))
    {
        return {};
    }
    const RefinedValues values = refinedValues(first, samples.size(), vertexCount);
    const std::uint64_t budget = memoryBudget(options);
    if (peakBytes(refined, values) > budget)
    {
        countEdges();
        const std::uint64_t peak = peakBytes(refined, values);
        if (peak > budget)
        {
            throw Vorn::Exception(VornAppleseed::MessageText::compose(
                "Subdivision level ", options.level, " would need about ", peak,
                " bytes of memory at its peak, more than the budget of ", budget, " bytes."));
        }
    }

    Cage cage{first, int(vertexCount), {}};
    const Counts counts = {vertexCount, corners};
    const VariablePlans plans = {plan<Imath::V2f>(ReadTexCoords, first, counts, cage),
                                 plan<Imath::V3f>(ReadNormals, first, counts, cage),
                                 plan<Imath::V3f>(ReadTangents, first, counts, cage)};
    const bool limit = plans.normals.action == Action::Absent;
    // The limit's tangents need the last level's edges too.
    const std::unique_ptr<OpenSubdiv::Far::TopologyRefiner> refiner =
        refinedTopology(cage, scheme, options.level, limit);
    const RefinedFaces faces = refinedFaces(refiner->GetLevel(options.level), refiner->HasHoles());
    ValueRefinement refinement(*refiner, faces, vertexCount);

    std::vector<Vorn::ObjectPtr> result;
    result.reserve(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const VornScene::MeshPrimitive& sample = *samples[i];
        const std::vector<Imath::V3f>& cagePoints = vertexPositions(sample)->readable();
        const Vorn::V3fVectorDataPtr p = refinement.points(cagePoints);
        warnNotFinitePoints(cagePoints, vertexCount, p->readable(), i);
        VornScene::MeshPrimitivePtr refined =
            new VornScene::MeshPrimitive(faces.sizes, faces.ids, "linear", p);

        // What the conversion reads of the variable, for the first sample as plan() decided; a key
        // follows the first sample where that refined it (its uvs are not read at all). A key
        // without the variable, or with it of another type, is left for the conversion to refuse.
        const auto carry = [&](const ReadVariable& read, const Plan& plan, auto value)
        {
            using V = decltype(value);
            const PrimitiveVariable* found = findVariable(sample, read.variable.name);
            if (!found)
            {
                return;
            }
            const std::vector<V>* values = valuesRead<V>(read, *found);
            if (plan.action == Action::Carry || !values)
            {
                refined->variables[read.variable.name] = *found;
                return;
            }
            if (plan.action != Action::Refine)
            {
                return;
            }
            if (i > 0)
            {
                checkKeyVariable(read, *found, *values, plan, counts);
            }
            refined->variables[read.variable.name] =
                refinement.variable(*found, *values, plan.kind, plan.channel, read.layout);
        };
        if (i == 0)
        {
            carry(ReadTexCoords, plans.uv, Imath::V2f());
        }
        if (limit)
        {
            refined->variables["N"] = refinement.limitNormals(p->readable());
        }
        else if (i == 0 || plans.normals.action == Action::Refine)
        {
            carry(ReadNormals, plans.normals, Imath::V3f());
        }
        if (i == 0 || plans.tangents.action == Action::Refine)
        {
            carry(ReadTangents, plans.tangents, Imath::V3f());
        }
        result.push_back(refined);
    }
    return result;
}
