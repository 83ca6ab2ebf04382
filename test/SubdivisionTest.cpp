// Subdivision: "catmullClark" cages refined with OpenSubdiv before the conversion, through every
// mesh entry with SubdivisionOptions. The level's range and level 0 hold in every build; the
// refinement itself is tested where the library has OpenSubdiv, its absence where it has not.

#include "VornAppleseed/MeshAlgo.h"
#include "VornAppleseed/MotionAlgo.h"
#include "VornAppleseed/ObjectAlgo.h"
#include "VornAppleseed/SubdivisionOptions.h"

#include "MeshTestUtils.h"

#include "Vorn/GeometricTypedData.h"
#include "Vorn/Object.h"

#include "renderer/api/object.h"

#if VORNAPPLESEED_TEST_OPENSUBDIV
#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>
#endif

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace MeshTestUtils;
using namespace TestUtils;

using foundation::auto_release_ptr;
using renderer::MeshObject;
using VornAppleseed::SubdivisionOptions;
using VornScene::MeshPrimitive;
using VornScene::MeshPrimitivePtr;
using VornScene::PrimitiveVariable;

namespace
{

using TestUtils::operator<<;

// Leaves the boundary and face-varying rules at their defaults. Tests that vary a rule set it on
// the returned options afterwards, so everything else about the refinement stays the same between
// cases.
SubdivisionOptions atLevel(int level)
{
    SubdivisionOptions options;
    options.level = level;
    return options;
}

#if VORNAPPLESEED_TEST_OPENSUBDIV
// The raw pointer that convert returns goes straight into the owning pointer, so a refined mesh is
// released even when a test stops at a failed assertion. Many tests use this single-mesh
// conversion as the reference for what a sample of a moving mesh should hold.
auto_release_ptr<MeshObject> refine(const Vorn::Object* mesh, const SubdivisionOptions& options)
{
    return auto_release_ptr<MeshObject>(VornAppleseed::MeshAlgo::convert(mesh, options));
}
#endif

// A cage as the raw arrays that OpenSubdiv's own topology descriptor takes. The library is given
// it through the toolkit (meshOf); the tests' reference refinement takes it straight from these
// arrays, crease sharpnesses included, so that nothing of the toolkit or the library stands
// between the reference and what it is compared with.
struct RawCage
{
    std::vector<int> sizes;
    std::vector<int> ids;
    std::vector<Imath::V3f> p;
    // A chain of vertex ids, its edges the pairs of successive ids, with a sharpness per edge.
    struct Crease
    {
        std::vector<int> ids;
        std::vector<float> sharpnesses;
    };
    std::vector<Crease> creases;
    // The toolkit is given one sharpness per crease (its first edge's; the row gives its edges
    // alike) rather than one per edge.
    bool sharpnessPerCrease = false;
    std::vector<int> corners;
    std::vector<float> cornerSharpnesses;
};

// `raw` as a "catmullClark" cage.
MeshPrimitivePtr meshOf(const RawCage& raw)
{
    const MeshPrimitivePtr mesh = asCatmullClark(*makeMesh(raw.sizes, raw.ids, raw.p));
    std::vector<int> lengths;
    std::vector<int> ids;
    std::vector<float> sharpnesses;
    for (const RawCage::Crease& crease : raw.creases)
    {
        lengths.push_back(int(crease.ids.size()));
        ids.insert(ids.end(), crease.ids.begin(), crease.ids.end());
        if (raw.sharpnessPerCrease)
        {
            sharpnesses.push_back(crease.sharpnesses[0]);
        }
        else
        {
            sharpnesses.insert(sharpnesses.end(), crease.sharpnesses.begin(),
                               crease.sharpnesses.end());
        }
    }
    if (!lengths.empty())
    {
        mesh->setCreases(ints(lengths), ints(ids), floats(sharpnesses));
    }
    if (!raw.corners.empty())
    {
        mesh->setCorners(ints(raw.corners), floats(raw.cornerSharpnesses));
    }
    return mesh;
}

// A cube of side 2 about the origin, each face counter-clockwise seen from outside.
RawCage rawCube()
{
    return {{4, 4, 4, 4, 4, 4},
            {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 2, 3, 7, 6, 0, 4, 7, 3, 1, 2, 6, 5},
            {{-1, -1, -1},
             {1, -1, -1},
             {1, 1, -1},
             {-1, 1, -1},
             {-1, -1, 1},
             {1, -1, 1},
             {1, 1, 1},
             {-1, 1, 1}},
            {},
            false,
            {},
            {}};
}

MeshPrimitivePtr cube()
{
    return meshOf(rawCube());
}

// A copy of `mesh` with every "P" moved by `offset` and scaled by `scale`.
MeshPrimitivePtr moved(const MeshPrimitive& mesh, const Imath::V3f& offset,
                       const Imath::V3f& scale = Imath::V3f(1.0f))
{
    // Working on a copy leaves the given mesh as it was and carries its faces, scheme, creases and
    // other variables over. Only "P" is edited: a copy of a mesh with "N" keeps the old normals,
    // even under a scale that isn't uniform.
    MeshPrimitivePtr result = mesh.copy();
    for (Imath::V3f& p : result->variableData<Vorn::V3fVectorData>("P")->writable())
    {
        // The scale comes first and works per component, so the offset isn't scaled. With scale
        // (1, 2, 1) and offset (0.5, 0, 0) the corner (1, 1, 1) goes to (1.5, 2, 1).
        p = p * scale + offset;
    }
    return result;
}

// --- Every entry with options ------------------------------------------------------------------

// One of the entries with options, or (without) the same entry without them, on samples (the
// object entries take the first).
struct EntryCase
{
    const char* name;
    // A null options pointer selects the overload that takes no options. The caller owns the
    // object that comes back.
    std::function<renderer::Object*(const std::vector<const Vorn::Object*>&,
                                    const SubdivisionOptions*)>
        convert;
};

// Adapts borrowed pointers to the entry that takes counted ones. Each sample gains a reference for
// as long as the vector lives, so the caller must already hold one of its own: otherwise dropping
// this vector would drop the last reference and delete the sample. The const_cast is there because
// the counted pointers are to non-const objects.
std::vector<boost::intrusive_ptr<Vorn::Object>>
held(const std::vector<const Vorn::Object*>& samples)
{
    std::vector<boost::intrusive_ptr<Vorn::Object>> result;
    for (const Vorn::Object* sample : samples)
    {
        result.emplace_back(const_cast<Vorn::Object*>(sample));
    }
    return result;
}

// Times for the motion entry: fitting the shutter (0, 1), or not, so that it resamples.
renderer::Object* convertTimed(const std::vector<const Vorn::Object*>& samples,
                               const SubdivisionOptions* options, bool fitting)
{
    // Both lists have two times, so callers must pass exactly two samples. {0, 1} lands on the
    // shutter's ends. {0, 0.25} leaves the rest of the shutter uncovered, which forces the
    // resampling path. Both start at 0, so the base pose is the first sample either way.
    const std::vector<float> times =
        fitting ? std::vector<float>{0.0f, 1.0f} : std::vector<float>{0.0f, 0.25f};
    return options ? VornAppleseed::ObjectAlgo::convert(samples, times, 0.0f, 1.0f, *options)
                   : VornAppleseed::ObjectAlgo::convert(samples, times, 0.0f, 1.0f);
}

// Each test of SubdivisionEntries runs once per row, so an overload added here gets all the checks
// on levels, schemes and refusals. The two object rows ignore the second sample; the other four
// convert both.
const EntryCase EntryCases[] = {
    {"MeshAlgoObject",
     [](const std::vector<const Vorn::Object*>& samples,
        const SubdivisionOptions* options) -> renderer::Object*
     {
         return options ? VornAppleseed::MeshAlgo::convert(samples[0], *options)
                        : VornAppleseed::MeshAlgo::convert(samples[0]);
     }},
    {"ObjectAlgoObject",
     [](const std::vector<const Vorn::Object*>& samples, const SubdivisionOptions* options)
     {
         return options ? VornAppleseed::ObjectAlgo::convert(samples[0], *options)
                        : VornAppleseed::ObjectAlgo::convert(samples[0]);
     }},
    {"MeshAlgoSamples",
     [](const std::vector<const Vorn::Object*>& samples,
        const SubdivisionOptions* options) -> renderer::Object*
     {
         return options ? VornAppleseed::MeshAlgo::convert(samples, *options)
                        : VornAppleseed::MeshAlgo::convert(samples);
     }},
    {"MeshAlgoHeldSamples",
     [](const std::vector<const Vorn::Object*>& samples,
        const SubdivisionOptions* options) -> renderer::Object*
     {
         return options ? VornAppleseed::MeshAlgo::convert(held(samples), *options)
                        : VornAppleseed::MeshAlgo::convert(held(samples));
     }},
    {"ObjectAlgoFittingTimes",
     [](const std::vector<const Vorn::Object*>& samples, const SubdivisionOptions* options)
     { return convertTimed(samples, options, true); }},
    {"ObjectAlgoResampledTimes",
     [](const std::vector<const Vorn::Object*>& samples, const SubdivisionOptions* options)
     { return convertTimed(samples, options, false); }},
};

// The entry under test comes from the parameter, and the fixture hides the differences between
// entries: tests pass samples and an options pointer to convert() and get an owned mesh object
// back. The two counted members keep the meshes alive for the raw pointers that samples() hands
// out.
class SubdivisionEntries : public testing::TestWithParam<EntryCase>
{
protected:
    // A cube cage with normals and uvs, and a moved second sample.
    void SetUp() override
    {
        first = cube();
        // The cube is centred on the origin, so each corner's position also serves as an outward
        // direction for its normal.
        setVariable(first.get(), "N", PrimitiveVariable::Vertex,
                    v3fs(first->variableData<Vorn::V3fVectorData>("P")->readable()));
        // One uv for each of the 6 x 4 = 24 face corners, without indices.
        setVariable(first.get(), "uv", PrimitiveVariable::FaceVarying,
                    v2fs(std::vector<Imath::V2f>(24, Imath::V2f(0.5f))));
        // Made last so that it copies "N" and "uv" too. A motion sample without the "N" its base
        // has is refused, as SubdivisionKeyErrors shows, and every test of this fixture would then
        // fail.
        second = moved(*first, Imath::V3f(1.0f, 0.0f, 0.0f));
    }

    std::vector<const Vorn::Object*> samples() const { return {first.get(), second.get()}; }

    auto_release_ptr<MeshObject> convert(const std::vector<const Vorn::Object*>& samples,
                                         const SubdivisionOptions* options) const
    {
        // The cast isn't checked at run time. It holds because every row is given mesh primitives
        // and so makes a mesh object; a row returning another kind of object would be undefined
        // behaviour here.
        return auto_release_ptr<MeshObject>(
            static_cast<MeshObject*>(GetParam().convert(samples, options)));
    }

    MeshPrimitivePtr first;
    MeshPrimitivePtr second;
};

// The options are default-constructed rather than made with atLevel(0), so this also pins the
// default level: were it anything but 0, the two results would differ or the conversion would
// throw.
TEST_P(SubdivisionEntries, LevelZeroConvertsTheCageAsWithoutOptions)
{
    const SubdivisionOptions options;
    const auto with = convert(samples(), &options);
    const auto without = convert(samples(), nullptr);
    expectIdenticalMeshObjects(*with, *without);
}

// Level 3 is asked for, yet the result has to match a conversion without options. In a build
// without OpenSubdiv a request to refine throws, so there the test also shows that the scheme is
// looked at before the library is missed.
TEST_P(SubdivisionEntries, MeshesOfOtherSchemesAreNeverRefined)
{
    // The scheme is given to the constructor, so the cage's faces are rebuilt under another name
    // and its variables assigned afterwards.
    const MeshPrimitivePtr linear =
        new MeshPrimitive(first->verticesPerFace(), first->vertexIds(), "linear");
    linear->variables = first->variables;
    const MeshPrimitivePtr bilinear =
        new MeshPrimitive(first->verticesPerFace(), first->vertexIds(), "bilinear");
    bilinear->variables = first->variables;
    for (const MeshPrimitivePtr& mesh : {linear, bilinear})
    {
        SCOPED_TRACE(mesh->interpolation());
        const MeshPrimitivePtr later = moved(*mesh, Imath::V3f(0.0f, 1.0f, 0.0f));
        const SubdivisionOptions options = atLevel(3);
        const auto with = convert({mesh.get(), later.get()}, &options);
        const auto without = convert({mesh.get(), later.get()}, nullptr);
        expectIdenticalMeshObjects(*with, *without);
    }
}

TEST_P(SubdivisionEntries, LevelsOutsideZeroToEightAreRefusedBeforeAnythingIsMade)
{
    for (const int level : {-1, 9, INT_MIN, INT_MAX})
    {
        SCOPED_TRACE(level);
        const SubdivisionOptions options = atLevel(level);
        std::string text;
        EXPECT_EQ(
            entitiesCreatedBy([&] { text = exceptionText([&] { convert(samples(), &options); }); }),
            0u);
        EXPECT_EQ(text, "Subdivision level " + std::to_string(level) + " is outside 0 to 8.");
    }
}

#if !VORNAPPLESEED_TEST_OPENSUBDIV

// Level 1 lies within the range, so the message has to come from the missing library and not from
// the range check.
TEST_P(SubdivisionEntries, RefinementIsOffWithoutOpenSubdiv)
{
    const SubdivisionOptions options = atLevel(1);
    std::string text;
    EXPECT_EQ(
        entitiesCreatedBy([&] { text = exceptionText([&] { convert(samples(), &options); }); }),
        0u);
    EXPECT_EQ(text, "Subdivision is off: VornAppleseed was built without OpenSubdiv.");
}

#endif

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionEntries, testing::ValuesIn(EntryCases), CaseName());

} // namespace

#if VORNAPPLESEED_TEST_OPENSUBDIV

namespace
{

namespace Far = OpenSubdiv::Far;
namespace Sdc = OpenSubdiv::Sdc;

// A regular tetrahedron, faces counter-clockwise seen from outside.
MeshPrimitivePtr tetrahedron()
{
    // The points are alternate corners of a cube, so their mean is the origin. Catmull-Clark
    // splits an n-sided face into n quads at the first level, which turns these 4 triangles into
    // 12 quads and tests cages that aren't made of quads.
    return asCatmullClark(*makeMesh({3, 3, 3, 3}, {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2},
                                    {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}));
}

// A triangular prism: two triangles and three quads, closed.
RawCage rawPrism()
{
    return {{3, 3, 4, 4, 4},
            {0, 2, 1, 3, 4, 5, 0, 1, 4, 3, 1, 2, 5, 4, 2, 0, 3, 5},
            {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 2}, {0, 2, 2}},
            {},
            false,
            {},
            {}};
}

MeshPrimitivePtr prism()
{
    return meshOf(rawPrism());
}

// A flat grid of `n` x `n` quads over the unit square, as a cage.
MeshPrimitivePtr grid(int n)
{
    // Vertices run in rows of n + 1 along x, so the vertex in column c of row r has id r * (n + 1)
    // + c. With n = 3, id 5 is column 1 of row 1, at (1/3, 1/3). The creases, corners and uv seams
    // of other tests are written against this order.
    return asCatmullClark(*MeshPrimitive::createPlane(
        Imath::Box2f(Imath::V2f(0.0f), Imath::V2f(1.0f)), Imath::V2i(n)));
}

// --- Against OpenSubdiv's own refinement ---------------------------------------------------------

// A flat grid of `n` x `n` quads over the unit square: vertex r (n + 1) + c at (c / n, r / n),
// faces row by row, counter-clockwise seen from +z (as MeshPrimitive::createPlane makes it).
RawCage rawGrid(int n)
{
    RawCage result;
    for (int r = 0; r <= n; ++r)
    {
        for (int c = 0; c <= n; ++c)
        {
            result.p.emplace_back(float(c) / float(n), float(r) / float(n), 0.0f);
        }
    }
    for (int r = 0; r < n; ++r)
    {
        for (int c = 0; c < n; ++c)
        {
            const int corner = r * (n + 1) + c;
            result.sizes.push_back(4);
            result.ids.insert(result.ids.end(),
                              {corner, corner + 1, corner + n + 2, corner + n + 1});
        }
    }
    return result;
}

// The 3 x 3 grid bent out of its plane, so that no rule keeps it flat.
RawCage bentGrid()
{
    RawCage result = rawGrid(3);
    for (size_t i = 0; i < result.p.size(); ++i)
    {
        result.p[i].z = 0.25f * float(i % 3) - 0.1f * float(i % 5);
    }
    return result;
}

// The bent grid with a crease of two edges and one of one edge, one sharpness each, and a sharp
// corner: boundaries, creases and corners in one cage.
RawCage creasedGrid()
{
    RawCage result = bentGrid();
    result.creases = {{{1, 5, 9}, {2.5f, 2.5f}}, {{6, 10}, {10.0f}}};
    result.sharpnessPerCrease = true;
    result.corners = {5};
    result.cornerSharpnesses = {1.5f};
    return result;
}

// The bent grid with the crease 1-5-9 sharper along its second edge than its first.
RawCage gridWithACreaseOfTwoSharpnesses()
{
    RawCage result = bentGrid();
    result.creases = {{{1, 5, 9}, {0.5f, 4.0f}}};
    return result;
}

// The bent grid with a crease of one edge between two inner vertices: a dart at each end.
RawCage gridWithDarts()
{
    RawCage result = bentGrid();
    result.creases = {{{5, 6}, {3.0f}}};
    return result;
}

namespace Far = OpenSubdiv::Far;
namespace Sdc = OpenSubdiv::Sdc;

// A face-varying channel as OpenSubdiv takes it: for every corner of the cage, its value.
struct RawChannel
{
    int valueCount;
    std::vector<int> indices;
};

// The values of OpenSubdiv's buffers, added up as its tutorials add them.
template <typename V>
struct Element
{
    V value;

    void Clear() { value = V(0.0f); }
    void AddWithWeight(const Element& source, float weight) { value += source.value * weight; }
};

// OpenSubdiv's own refinement of a raw cage, made by OpenSubdiv's own topology descriptor,
// refined uniformly to `level` with its last level's full topology (for limit normals); values
// are refined level by level, every level in one buffer.
class Reference
{
public:
    Reference(const RawCage& cage, int level, const Sdc::Options& options,
              const std::vector<RawChannel>& channels = {})
    {
        std::vector<int> creasePairs;
        std::vector<float> creaseWeights;
        for (const RawCage::Crease& crease : cage.creases)
        {
            for (size_t k = 0; k + 1 < crease.ids.size(); ++k)
            {
                creasePairs.insert(creasePairs.end(), {crease.ids[k], crease.ids[k + 1]});
                creaseWeights.push_back(crease.sharpnesses[k]);
            }
        }
        std::vector<Far::TopologyDescriptor::FVarChannel> fvarChannels(channels.size());
        for (size_t c = 0; c < channels.size(); ++c)
        {
            fvarChannels[c].numValues = channels[c].valueCount;
            fvarChannels[c].valueIndices = channels[c].indices.data();
        }
        Far::TopologyDescriptor descriptor;
        descriptor.numVertices = int(cage.p.size());
        descriptor.numFaces = int(cage.sizes.size());
        descriptor.numVertsPerFace = cage.sizes.data();
        descriptor.vertIndicesPerFace = cage.ids.data();
        descriptor.numCreases = int(creaseWeights.size());
        descriptor.creaseVertexIndexPairs = creasePairs.data();
        descriptor.creaseWeights = creaseWeights.data();
        descriptor.numCorners = int(cage.corners.size());
        descriptor.cornerVertexIndices = cage.corners.data();
        descriptor.cornerWeights = cage.cornerSharpnesses.data();
        descriptor.numFVarChannels = int(fvarChannels.size());
        descriptor.fvarChannels = fvarChannels.data();

        using Factory = Far::TopologyRefinerFactory<Far::TopologyDescriptor>;
        m_refiner.reset(
            Factory::Create(descriptor, Factory::Options(Sdc::SCHEME_CATMARK, options)));
        Far::TopologyRefiner::UniformOptions uniform(level);
        uniform.fullTopologyInLastLevel = true;
        m_refiner->RefineUniform(uniform);
    }

    const Far::TopologyRefiner& refiner() const { return *m_refiner; }

    const Far::TopologyLevel& last() const { return m_refiner->GetLevel(m_refiner->GetMaxLevel()); }

    // The last level's faces that are not holes, in order: those the refined mesh is made of.
    std::vector<int> keptFaces() const
    {
        std::vector<int> faces;
        for (int face = 0; face < last().GetNumFaces(); ++face)
        {
            if (!last().IsFaceHole(face))
            {
                faces.push_back(face);
            }
        }
        return faces;
    }

    // Values of the cage's vertices at the last level's vertices: by the surface's rules, as
    // "P", or with `varying` linearly.
    template <typename V>
    std::vector<V> vertexValues(const std::vector<V>& cage, bool varying = false) const
    {
        return refineLevels(
            cage, -1,
            [&](int level, const Element<V>* source, Element<V>* target)
            {
                if (varying)
                {
                    Far::PrimvarRefiner(*m_refiner).InterpolateVarying(level, source, target);
                }
                else
                {
                    Far::PrimvarRefiner(*m_refiner).Interpolate(level, source, target);
                }
            });
    }

    // Values of face-varying `channel` at the last level's values of that channel.
    template <typename V>
    std::vector<V> faceVaryingValues(const std::vector<V>& values, int channel) const
    {
        return refineLevels(values, channel,
                            [&](int level, const Element<V>* source, Element<V>* target) {
                                Far::PrimvarRefiner(*m_refiner)
                                    .InterpolateFaceVarying(level, source, target, channel);
                            });
    }

    // The cross products of the limit tangents at the last level's vertices, whose refined
    // positions are `points`.
    std::vector<Imath::V3f> limitNormals(const std::vector<Imath::V3f>& points) const
    {
        std::vector<Element<Imath::V3f>> source(points.size());
        for (size_t i = 0; i < points.size(); ++i)
        {
            source[i].value = points[i];
        }
        std::vector<Element<Imath::V3f>> positions(points.size());
        std::vector<Element<Imath::V3f>> du(points.size());
        std::vector<Element<Imath::V3f>> dv(points.size());
        Element<Imath::V3f>* p = positions.data();
        Element<Imath::V3f>* u = du.data();
        Element<Imath::V3f>* v = dv.data();
        Far::PrimvarRefiner(*m_refiner).Limit(source.data(), p, u, v);
        std::vector<Imath::V3f> normals;
        for (size_t i = 0; i < points.size(); ++i)
        {
            normals.push_back(du[i].value.cross(dv[i].value));
        }
        return normals;
    }

private:
    template <typename V, typename Interpolate>
    std::vector<V> refineLevels(const std::vector<V>& cage, int channel,
                                const Interpolate& interpolate) const
    {
        const auto countAt = [&](int level)
        {
            const Far::TopologyLevel& values = m_refiner->GetLevel(level);
            return size_t(channel < 0 ? values.GetNumVertices() : values.GetNumFVarValues(channel));
        };
        size_t total = 0;
        for (int level = 0; level <= m_refiner->GetMaxLevel(); ++level)
        {
            total += countAt(level);
        }
        std::vector<Element<V>> buffer(total);
        for (size_t i = 0; i < countAt(0); ++i)
        {
            buffer[i].value = cage[i];
        }
        Element<V>* source = buffer.data();
        for (int level = 1; level <= m_refiner->GetMaxLevel(); ++level)
        {
            Element<V>* target = source + countAt(level - 1);
            interpolate(level, source, target);
            source = target;
        }
        std::vector<V> result;
        for (size_t i = 0; i < countAt(m_refiner->GetMaxLevel()); ++i)
        {
            result.push_back(source[i].value);
        }
        return result;
    }

    std::unique_ptr<Far::TopologyRefiner> m_refiner;
};

Sdc::Options openSubdivOptions(
    Sdc::Options::VtxBoundaryInterpolation boundary = Sdc::Options::VTX_BOUNDARY_EDGE_AND_CORNER,
    Sdc::Options::FVarLinearInterpolation faceVarying = Sdc::Options::FVAR_LINEAR_CORNERS_PLUS1)
{
    Sdc::Options options;
    options.SetVtxBoundaryInterpolation(boundary);
    options.SetFVarLinearInterpolation(faceVarying);
    return options;
}

// The positions of pose `pose` of `mesh`: 0 the base pose, k that of motion segment k - 1.
std::vector<Imath::V3f> posesOf(const MeshObject& mesh, size_t pose = 0)
{
    std::vector<Imath::V3f> result;
    for (size_t i = 0; i < mesh.get_vertex_count(); ++i)
    {
        const renderer::GVector3 p =
            pose == 0 ? mesh.get_vertex(i) : mesh.get_vertex_pose(i, pose - 1);
        result.emplace_back(p.x, p.y, p.z);
    }
    return result;
}

// The positions of pose `pose` of `mesh`, bit for bit.
void expectPositions(const MeshObject& mesh, size_t pose, const std::vector<Imath::V3f>& expected)
{
    ASSERT_EQ(mesh.get_vertex_count(), expected.size());
    const std::vector<Imath::V3f> positions = posesOf(mesh, pose);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(bitsOf(renderer::GVector3(positions[i].x, positions[i].y, positions[i].z)),
                  bitsOf(renderer::GVector3(expected[i].x, expected[i].y, expected[i].z)))
            << "vertex " << i;
    }
}

// A stored normal against the unit direction of `expected`, which the conversion normalises in
// single precision by its own rule.
void expectNormal(const renderer::GVector3& stored, const Imath::V3f& expected, const char* what,
                  size_t i)
{
    const Imath::V3d unit = Imath::V3d(expected).normalized();
    EXPECT_NEAR(stored.x, unit.x, 1e-6) << what << " " << i;
    EXPECT_NEAR(stored.y, unit.y, 1e-6) << what << " " << i;
    EXPECT_NEAR(stored.z, unit.z, 1e-6) << what << " " << i;
}

// The per-vertex normals of pose `pose` of `mesh` against `expected`.
void expectVertexNormals(const MeshObject& mesh, size_t pose,
                         const std::vector<Imath::V3f>& expected)
{
    ASSERT_EQ(mesh.get_vertex_normal_count(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        expectNormal(pose == 0 ? mesh.get_vertex_normal(i)
                               : mesh.get_vertex_normal_pose(i, pose - 1),
                     expected[i], "normal", i);
    }
}

// Where each triangle corner of `mesh` comes from: the refined face (of `reference`'s last
// level) and that face's corner. The mesh object's triangles are the kept refined quads, two
// each, in order, over the quads' own corners.
struct RefinedCorner
{
    size_t triangle;
    size_t k;
    int face;
    int corner;
};

std::vector<RefinedCorner> refinedCorners(const MeshObject& mesh, const Reference& reference)
{
    const std::vector<int> faces = reference.keptFaces();
    EXPECT_EQ(mesh.get_triangle_count(), 2 * faces.size());
    std::vector<RefinedCorner> result;
    for (size_t t = 0; t < mesh.get_triangle_count() && t / 2 < faces.size(); ++t)
    {
        const auto f = fieldsOf(mesh.get_triangle(t));
        const int face = faces[t / 2];
        const Far::ConstIndexArray vertices = reference.last().GetFaceVertices(face);
        for (size_t k = 0; k < 3; ++k)
        {
            int corner = 0;
            while (corner < vertices.size() && std::uint32_t(vertices[corner]) != f[k])
            {
                ++corner;
            }
            EXPECT_LT(corner, vertices.size()) << "triangle " << t << " is not on face " << face;
            result.push_back({t, k, face, corner});
        }
    }
    return result;
}

struct ReferenceCase
{
    const char* name;
    std::function<RawCage()> cage;
    int level;
    SubdivisionOptions::Boundary boundary;
    Sdc::Options::VtxBoundaryInterpolation openSubdivBoundary;
};

const ReferenceCase ReferenceCases[] = {
    {"CubeLevel1", rawCube, 1, SubdivisionOptions::Boundary::EdgesAndCorners,
     Sdc::Options::VTX_BOUNDARY_EDGE_AND_CORNER},
    {"PrismLevel3", rawPrism, 3, SubdivisionOptions::Boundary::EdgesAndCorners,
     Sdc::Options::VTX_BOUNDARY_EDGE_AND_CORNER},
    {"CreasedGridLevel2", creasedGrid, 2, SubdivisionOptions::Boundary::EdgesAndCorners,
     Sdc::Options::VTX_BOUNDARY_EDGE_AND_CORNER},
    {"CreasedGridEdgesOnly", creasedGrid, 2, SubdivisionOptions::Boundary::EdgesOnly,
     Sdc::Options::VTX_BOUNDARY_EDGE_ONLY},
    {"CreasedGridNoBoundary", creasedGrid, 3, SubdivisionOptions::Boundary::None,
     Sdc::Options::VTX_BOUNDARY_NONE},
    // The crease's second edge must be read by its own place among the edges, not the crease's.
    {"CreaseOfTwoSharpnesses", gridWithACreaseOfTwoSharpnesses, 2,
     SubdivisionOptions::Boundary::EdgesAndCorners, Sdc::Options::VTX_BOUNDARY_EDGE_AND_CORNER},
    {"CreaseWithDarts", gridWithDarts, 2, SubdivisionOptions::Boundary::EdgesAndCorners,
     Sdc::Options::VTX_BOUNDARY_EDGE_AND_CORNER},
};

class SubdivisionReference : public testing::TestWithParam<ReferenceCase>
{
};

TEST_P(SubdivisionReference, PositionsAndFacesAreOpenSubdivsOwn)
{
    const ReferenceCase& c = GetParam();
    const RawCage raw = c.cage();
    SubdivisionOptions options = atLevel(c.level);
    options.boundary = c.boundary;
    const Reference reference(raw, c.level, openSubdivOptions(c.openSubdivBoundary));
    const std::vector<Imath::V3f> expected = reference.vertexValues(raw.p);
    const auto converted = refine(meshOf(raw).get(), options);

    ASSERT_TRUE(meetsAppleseedInvariants(*converted));
    expectPositions(*converted, 0, expected);
    // Each refined quad becomes two triangles over its own corners, and every corner of the quad
    // is used.
    std::map<size_t, std::set<int>> cornersUsed;
    for (const RefinedCorner& corner : refinedCorners(*converted, reference))
    {
        cornersUsed[corner.triangle / 2].insert(corner.corner);
    }
    for (const auto& [quad, used] : cornersUsed)
    {
        EXPECT_EQ(used.size(), 4u) << "quad " << quad;
    }
    // Without "N", normals come from the limit surface.
    expectVertexNormals(*converted, 0, reference.limitNormals(expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionReference, testing::ValuesIn(ReferenceCases),
                         CaseName());

// --- Face-varying values against OpenSubdiv's -------------------------------------------------

// How a case lays "uv" over the bent 3 x 3 grid (16 vertices, 9 faces, 36 corners): each
// vertex's uv is its position in the plane, unevenly moved, and seams give some faces copies of
// their own, moved elsewhere in uv space.
struct UVLayoutCase
{
    const char* name;
    // For the corner `corner` of face `face` on vertex `vertex`: whether it reads a copy.
    bool (*readsCopy)(int face, int vertex);
    // Every corner its own value, unindexed.
    bool perCorner = false;
};

const UVLayoutCase UVLayoutCases[] = {
    {"Shared", [](int, int) { return false; }},
    // The centre face an island of its own: the region round it has four concave corners.
    {"SeamAroundTheCentreFace", [](int face, int) { return face == 4; }},
    // A seam from the boundary at vertex 2 up to vertex 10 inside, between the second and
    // third columns: where it ends, at 10, the faces share their value again (a dart).
    {"SeamEndingInside",
     [](int face, int vertex) { return (face == 2 || face == 5) && (vertex == 2 || vertex == 6); }},
    {"PerCorner", [](int, int) { return false; }, true},
};

struct UVRuleCase
{
    const char* name;
    SubdivisionOptions::FaceVaryingLinear rule;
    Sdc::Options::FVarLinearInterpolation openSubdivRule;
};

const UVRuleCase UVRuleCases[] = {
    {"None", SubdivisionOptions::FaceVaryingLinear::None, Sdc::Options::FVAR_LINEAR_NONE},
    {"CornersOnly", SubdivisionOptions::FaceVaryingLinear::CornersOnly,
     Sdc::Options::FVAR_LINEAR_CORNERS_ONLY},
    {"CornersPlusOne", SubdivisionOptions::FaceVaryingLinear::CornersPlusOne,
     Sdc::Options::FVAR_LINEAR_CORNERS_PLUS1},
    {"CornersPlusTwo", SubdivisionOptions::FaceVaryingLinear::CornersPlusTwo,
     Sdc::Options::FVAR_LINEAR_CORNERS_PLUS2},
    {"Boundaries", SubdivisionOptions::FaceVaryingLinear::Boundaries,
     Sdc::Options::FVAR_LINEAR_BOUNDARIES},
    {"All", SubdivisionOptions::FaceVaryingLinear::All, Sdc::Options::FVAR_LINEAR_ALL},
};

struct UVBoundaryCase
{
    const char* name;
    SubdivisionOptions::Boundary boundary;
    Sdc::Options::VtxBoundaryInterpolation openSubdivBoundary;
};

// None leaves the faces along the boundary out: the uvs' indices must follow the faces kept.
const UVBoundaryCase UVBoundaryCases[] = {
    {"EdgesAndCorners", SubdivisionOptions::Boundary::EdgesAndCorners,
     Sdc::Options::VTX_BOUNDARY_EDGE_AND_CORNER},
    {"NoBoundary", SubdivisionOptions::Boundary::None, Sdc::Options::VTX_BOUNDARY_NONE},
};

using FaceVaryingCase = std::tuple<UVLayoutCase, UVRuleCase, UVBoundaryCase>;

class SubdivisionFaceVarying : public testing::TestWithParam<FaceVaryingCase>
{
};

// Face-varying "uv" laid out as the row says and face-varying "N", a direction per corner: two
// channels of different topology, each to be refined through its own.
TEST_P(SubdivisionFaceVarying, UVsAndNormalsAreOpenSubdivsOwn)
{
    const auto& [layout, rule, boundary] = GetParam();
    const RawCage raw = bentGrid();
    const int level = 2;
    std::vector<Imath::V2f> uvs;
    for (size_t v = 0; v < raw.p.size(); ++v)
    {
        uvs.emplace_back(raw.p[v].x + 0.05f * float(v % 3), raw.p[v].y - 0.03f * float(v % 4));
    }
    std::vector<int> uvIndices;
    std::vector<Imath::V3f> normals;
    std::map<std::pair<int, int>, int> copies;
    for (size_t corner = 0; corner < raw.ids.size(); ++corner)
    {
        const int face = int(corner / 4);
        const int vertex = raw.ids[corner];
        if (layout.readsCopy(face, vertex))
        {
            const auto [it, added] =
                copies.emplace(std::make_pair(face == 4 ? 4 : 0, vertex), int(uvs.size()));
            if (added)
            {
                uvs.push_back(uvs[size_t(vertex)] + Imath::V2f(1.5f, 0.25f));
            }
            uvIndices.push_back(it->second);
        }
        else
        {
            uvIndices.push_back(vertex);
        }
        normals.emplace_back(0.3f * std::sin(float(corner)), 0.2f * std::cos(float(corner)), 1.0f);
    }
    std::vector<int> everyCorner(raw.ids.size());
    std::iota(everyCorner.begin(), everyCorner.end(), 0);
    if (layout.perCorner)
    {
        std::vector<Imath::V2f> perCorner;
        for (const int index : uvIndices)
        {
            perCorner.push_back(uvs[size_t(index)]);
        }
        uvs = perCorner;
        uvIndices = everyCorner;
    }
    const MeshPrimitivePtr cage = meshOf(raw);
    setVariable(cage.get(), "uv", PrimitiveVariable::FaceVarying, v2fs(uvs),
                layout.perCorner ? nullptr : ints(uvIndices));
    setVariable(cage.get(), "N", PrimitiveVariable::FaceVarying, v3fs(normals));
    SubdivisionOptions options = atLevel(level);
    options.faceVarying = rule.rule;
    options.boundary = boundary.boundary;

    const Reference reference(raw, level,
                              openSubdivOptions(boundary.openSubdivBoundary, rule.openSubdivRule),
                              {{int(uvs.size()), uvIndices}, {int(normals.size()), everyCorner}});
    const std::vector<Imath::V2f> expectedUVs = reference.faceVaryingValues(uvs, 0);
    const std::vector<Imath::V3f> expectedNormals = reference.faceVaryingValues(normals, 1);
    CapturedMessages messages;
    const auto converted = refine(cage.get(), options);

    ASSERT_TRUE(meetsAppleseedInvariants(*converted));
    EXPECT_EQ(messages.lines(), std::vector<std::string>());
    expectPositions(*converted, 0, reference.vertexValues(raw.p));
    ASSERT_GT(converted->get_tex_coords_count(), 0u);
    for (const RefinedCorner& c : refinedCorners(*converted, reference))
    {
        const auto f = fieldsOf(converted->get_triangle(c.triangle));
        const Imath::V2f& uv =
            expectedUVs[size_t(reference.last().GetFaceFVarValues(c.face, 0)[c.corner])];
        EXPECT_EQ(bitsOf(converted->get_tex_coords(f[6 + c.k])),
                  bitsOf(renderer::GVector2(uv.x, uv.y)))
            << "uv of triangle " << c.triangle << " corner " << c.k;
        expectNormal(
            converted->get_vertex_normal(f[3 + c.k]),
            expectedNormals[size_t(reference.last().GetFaceFVarValues(c.face, 1)[c.corner])],
            "normal of triangle corner", 3 * c.triangle + c.k);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionFaceVarying,
                         testing::Combine(testing::ValuesIn(UVLayoutCases),
                                          testing::ValuesIn(UVRuleCases),
                                          testing::ValuesIn(UVBoundaryCases)),
                         [](const testing::TestParamInfo<FaceVaryingCase>& info)
                         {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name + std::get<2>(info.param).name;
                         });

// Varying "uv" is refined linearly: at level 1 a vertex keeps its value, an edge's new vertex is
// the mean of its ends', a face's the mean of its corners' (where "P" is smoothed); at level 2
// the same from those. Read through an index array, it is the same.
TEST(Subdivision, VaryingValuesAreLinearBetweenVertices)
{
    const RawCage raw = bentGrid();
    std::vector<Imath::V2f> uvs;
    for (size_t v = 0; v < raw.p.size(); ++v)
    {
        uvs.emplace_back(float(v % 4) * float(v % 3), float(v / 4) + 0.5f * float(v % 2));
    }
    std::vector<Imath::V2f> distinct = uvs;
    std::vector<int> indices(uvs.size());
    std::iota(indices.begin(), indices.end(), 0);
    std::reverse(distinct.begin(), distinct.end());
    std::reverse(indices.begin(), indices.end());
    for (const bool indexed : {false, true})
    {
        SCOPED_TRACE(indexed ? "indexed" : "not indexed");
        for (const int level : {1, 2})
        {
            SCOPED_TRACE(level);
            const MeshPrimitivePtr cage = meshOf(raw);
            setVariable(cage.get(), "uv", PrimitiveVariable::Varying,
                        v2fs(indexed ? distinct : uvs), indexed ? ints(indices) : nullptr);
            const auto converted = refine(cage.get(), atLevel(level));
            const Reference reference(raw, level, openSubdivOptions());
            const std::vector<Imath::V2f> expected = reference.vertexValues(uvs, true);
            ASSERT_EQ(converted->get_tex_coords_count(), expected.size());
            for (size_t t = 0; t < converted->get_triangle_count(); ++t)
            {
                const auto f = fieldsOf(converted->get_triangle(t));
                for (size_t k = 0; k < 3; ++k)
                {
                    const Imath::V2f& uv = expected[f[k]];
                    EXPECT_EQ(bitsOf(converted->get_tex_coords(f[6 + k])),
                              bitsOf(renderer::GVector2(uv.x, uv.y)))
                        << "triangle " << t << " corner " << k;
                }
            }
            if (level == 1)
            {
                const Far::TopologyLevel& base = reference.refiner().GetLevel(0);
                std::map<int, Imath::V2f> stored;
                for (size_t t = 0; t < converted->get_triangle_count(); ++t)
                {
                    const auto f = fieldsOf(converted->get_triangle(t));
                    for (size_t k = 0; k < 3; ++k)
                    {
                        const renderer::GVector2 uv = converted->get_tex_coords(f[6 + k]);
                        stored[int(f[k])] = Imath::V2f(uv.x, uv.y);
                    }
                }
                const auto uvOf = [&](int vertex) { return stored.at(vertex); };
                const auto near = [](const Imath::V2f& a, const Imath::V2f& b)
                { return (a - b).length() < 1e-6f; };
                for (int v = 0; v < base.GetNumVertices(); ++v)
                {
                    EXPECT_TRUE(near(uvOf(base.GetVertexChildVertex(v)), uvs[size_t(v)]))
                        << "vertex " << v;
                }
                for (int e = 0; e < base.GetNumEdges(); ++e)
                {
                    const Far::ConstIndexArray ends = base.GetEdgeVertices(e);
                    EXPECT_TRUE(near(uvOf(base.GetEdgeChildVertex(e)),
                                     (uvs[size_t(ends[0])] + uvs[size_t(ends[1])]) * 0.5f))
                        << "edge " << e;
                }
                for (int face = 0; face < base.GetNumFaces(); ++face)
                {
                    Imath::V2f mean(0.0f);
                    for (const int v : base.GetFaceVertices(face))
                    {
                        mean += uvs[size_t(v)] * 0.25f;
                    }
                    EXPECT_TRUE(near(uvOf(base.GetFaceChildVertex(face)), mean)) << "face " << face;
                }
            }
        }
    }
}

// --- Shape ---------------------------------------------------------------------------------------

Imath::V3f positionOf(const MeshObject& mesh, std::uint32_t vertex)
{
    const renderer::GVector3& p = mesh.get_vertex(vertex);
    return Imath::V3f(p.x, p.y, p.z);
}

struct ClosedCase
{
    const char* name;
    std::function<MeshPrimitivePtr()> cage;
};

const ClosedCase ClosedCases[] = {
    {"Cube", cube},
    {"Tetrahedron", tetrahedron},
    {"Prism", prism},
};

class SubdivisionClosedCages : public testing::TestWithParam<ClosedCase>
{
};

// Works for cages that are convex, so that the mean of their points lies inside and an outward
// normal has a positive dot product with the direction from it. A concave cage added to
// ClosedCases could fail the normal check without anything being wrong with the refinement.
TEST_P(SubdivisionClosedCages, RefineToClosedMeshesWithOutwardLimitNormals)
{
    const MeshPrimitivePtr cage = GetParam().cage();
    const std::vector<Imath::V3f>& p = cage->variableData<Vorn::V3fVectorData>("P")->readable();
    Imath::V3f centre(0.0f);
    for (const Imath::V3f& point : p)
    {
        centre += point / float(p.size());
    }
    for (const int level : {1, 2, 3})
    {
        SCOPED_TRACE(level);
        // Created anew for each level, so a warning is reported under the level that gave it.
        CapturedMessages messages;
        const auto converted = refine(cage.get(), atLevel(level));
        ASSERT_TRUE(meetsAppleseedInvariants(*converted));
        EXPECT_TRUE(messages.lines().empty());

        // Every directed edge once, and its reverse once: each edge shared by two faces, the faces
        // turning the same way.
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
        for (size_t t = 0; t < converted->get_triangle_count(); ++t)
        {
            const auto f = fieldsOf(converted->get_triangle(t));
            for (size_t k = 0; k < 3; ++k)
            {
                // Counting works on triangles as well as on quads: the diagonal of a quad is also
                // shared by two triangles, which run along it in opposite directions.
                ++edges[{f[k], f[(k + 1) % 3]}];
            }
        }
        for (const auto& [edge, count] : edges)
        {
            EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
            // count() looks the reverse edge up without adding it. The [] operator would insert
            // missing edges into the map while it is being walked, and hide the very gaps this
            // looks for.
            EXPECT_EQ(edges.count({edge.second, edge.first}), 1u)
                << edge.first << "-" << edge.second << " has one face";
        }

        // Limit normals, one per refined vertex, away from the centre of the convex cage.
        ASSERT_EQ(converted->get_vertex_normal_count(), converted->get_vertex_count());
        for (size_t t = 0; t < converted->get_triangle_count(); ++t)
        {
            const auto f = fieldsOf(converted->get_triangle(t));
            for (size_t k = 0; k < 3; ++k)
            {
                // Fields 3 to 5 are the normal indices. Equal to the vertex indices, they show
                // that faces around a vertex share one normal, so shading stays smooth across
                // them.
                EXPECT_EQ(f[3 + k], f[k]);
            }
        }
        for (std::uint32_t i = 0; i < converted->get_vertex_count(); ++i)
        {
            const renderer::GVector3& n = converted->get_vertex_normal(i);
            EXPECT_GT(Imath::V3f(n.x, n.y, n.z).dot(positionOf(*converted, i) - centre), 0.0f)
                << "vertex " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionClosedCages, testing::ValuesIn(ClosedCases), CaseName());

// The refined vertices on the cube's edges (two coordinates at +-1): only there when the edges are
// infinitely sharp, and then 2^level - 1 on each edge and the eight corners.
size_t verticesOnCubeEdges(const MeshObject& mesh)
{
    size_t count = 0;
    for (std::uint32_t i = 0; i < mesh.get_vertex_count(); ++i)
    {
        const Imath::V3f p = positionOf(mesh, i);
        // Adds up the coordinates that are exactly 1 in size: 3 at a corner, 2 along an edge, at
        // most 1 inside a face. Exact comparison works because points on an infinitely sharp edge
        // are averages of values that are all 1 or all -1 in those coordinates, which float gives
        // without rounding.
        const int atOne =
            (std::fabs(p.x) == 1.0f) + (std::fabs(p.y) == 1.0f) + (std::fabs(p.z) == 1.0f);
        count += atOne >= 2 ? 1 : 0;
    }
    return count;
}

// The ids of all creases follow one another, and lengths says how many vertices each takes. A loop
// repeats its first vertex to close, so {0, 1, 2, 3, 0} has length 5 and 4 edges. Lengths {5, 5,
// 2, 2, 2, 2} thus give 4 + 4 + 1 + 1 + 1 + 1 = 12 edges, and either 12 sharpnesses or 6 fit them.
struct CreaseCase
{
    const char* name;
    std::vector<int> lengths;
    std::vector<int> ids;
    std::vector<float> sharpnesses;
};

// The cube's twelve edges, made infinitely sharp in several ways.
const CreaseCase CreaseCases[] = {
    {"TwelveCreasesOfOneEdge",
     std::vector<int>(12, 2),
     {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7},
     std::vector<float>(12, 10.0f)},
    {"LoopsAndPillarsWithOneSharpnessPerEdge",
     {5, 5, 2, 2, 2, 2},
     {0, 1, 2, 3, 0, 4, 5, 6, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7},
     std::vector<float>(12, 10.0f)},
    {"LoopsAndPillarsWithOneSharpnessPerCrease",
     {5, 5, 2, 2, 2, 2},
     {0, 1, 2, 3, 0, 4, 5, 6, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7},
     std::vector<float>(6, 12.0f)},
};

class SubdivisionCreases : public testing::TestWithParam<CreaseCase>
{
};

// The smooth cube is the control: it must have no vertex on the old edges, which shows that the
// count really measures the creases. The creased one must have 20, 44 and 92 at levels 1, 2 and 3;
// level 2, for instance, is 12 x 3 + 8.
TEST_P(SubdivisionCreases, KeepSharpEdgesStraight)
{
    const CreaseCase& c = GetParam();
    const MeshPrimitivePtr smooth = cube();
    const MeshPrimitivePtr creased = cube();
    creased->setCreases(ints(c.lengths), ints(c.ids), floats(c.sharpnesses));
    for (const int level : {1, 2, 3})
    {
        SCOPED_TRACE(level);
        EXPECT_EQ(verticesOnCubeEdges(*refine(smooth.get(), atLevel(level))), 0u);
        EXPECT_EQ(verticesOnCubeEdges(*refine(creased.get(), atLevel(level))),
                  12u * ((1u << level) - 1u) + 8u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionCreases, testing::ValuesIn(CreaseCases), CaseName());

TEST(Subdivision, SharpCornersStayWhereTheCageHasThem)
{
    const MeshPrimitivePtr cage = cube();
    // Ids 0 and 6 are the opposite corners (-1, -1, -1) and (1, 1, 1). Vertex 1 at (1, -1, -1)
    // isn't listed and serves as the control that the others stay because they are sharp.
    cage->setCorners(ints({0, 6}), floats({10.0f, 10.0f}));
    const auto converted = refine(cage.get(), atLevel(2));
    std::set<std::array<float, 3>> positions;
    for (std::uint32_t i = 0; i < converted->get_vertex_count(); ++i)
    {
        const Imath::V3f p = positionOf(*converted, i);
        positions.insert({p.x, p.y, p.z});
    }
    EXPECT_EQ(positions.count({-1.0f, -1.0f, -1.0f}), 1u);
    EXPECT_EQ(positions.count({1.0f, 1.0f, 1.0f}), 1u);
    EXPECT_EQ(positions.count({1.0f, -1.0f, -1.0f}), 0u) << "a smooth corner moves in";
}

// Triangles are twice the quads kept: 36 quads give 72, and the 4 of the middle face give 8. The
// last field says whether a refined vertex lies exactly on the cage's corner at the origin.
struct BoundaryCase
{
    const char* name;
    SubdivisionOptions::Boundary boundary;
    size_t triangles;
    bool keepsCorners;
};

// A 3 x 3 grid at level 1: 36 quads, of which None keeps the 4 of the middle face.
const BoundaryCase BoundaryCases[] = {
    {"None", SubdivisionOptions::Boundary::None, 8, false},
    {"EdgesOnly", SubdivisionOptions::Boundary::EdgesOnly, 72, false},
    {"EdgesAndCorners", SubdivisionOptions::Boundary::EdgesAndCorners, 72, true},
};

class SubdivisionBoundaries : public testing::TestWithParam<BoundaryCase>
{
};

TEST_P(SubdivisionBoundaries, FollowTheRule)
{
    const BoundaryCase& c = GetParam();
    SubdivisionOptions options = atLevel(1);
    options.boundary = c.boundary;
    const auto converted = refine(grid(3).get(), options);
    ASSERT_TRUE(meetsAppleseedInvariants(*converted));
    EXPECT_EQ(converted->get_triangle_count(), c.triangles);
    bool corner = false;
    for (std::uint32_t i = 0; i < converted->get_vertex_count(); ++i)
    {
        // One corner stands for all four. With EdgesOnly the corner is smoothed along the border
        // as 6/8 of itself and 1/8 of each neighbour on it, so the one at the origin moves to
        // (1/24, 1/24) and no vertex is left there.
        corner = corner || positionOf(*converted, i) == Imath::V3f(0.0f);
    }
    EXPECT_EQ(corner, c.keepsCorners);
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionBoundaries, testing::ValuesIn(BoundaryCases),
                         CaseName());

// Under None a grid of one or two faces a side is all boundary: every refined face is a hole, and
// none is kept, nor any of their vertex ids or uvs.
TEST(Subdivision, NoneOnAGridOfBoundaryFacesKeepsNoFace)
{
    for (const int n : {1, 2})
    {
        const MeshPrimitivePtr cage = grid(n);
        setVariable(cage.get(), "uv", PrimitiveVariable::FaceVarying,
                    v2fs(std::vector<Imath::V2f>(size_t(4 * n * n), Imath::V2f(0.5f))));
        SubdivisionOptions options = atLevel(1);
        options.boundary = SubdivisionOptions::Boundary::None;
        const auto converted = refine(cage.get(), options);
        ASSERT_TRUE(meetsAppleseedInvariants(*converted)) << n;
        EXPECT_EQ(converted->get_triangle_count(), 0u) << n;
    }
}

// --- Variables -----------------------------------------------------------------------------------

// The uvs every triangle corner on each vertex reads: one value per vertex where they are
// continuous.
std::map<std::uint32_t, std::set<std::array<std::uint32_t, 2>>> uvsByVertex(const MeshObject& mesh)
{
    // Values are compared by their bits, so two uvs that differ only in rounding count as two. The
    // mesh must have uvs, since fields 6 to 8 of each triangle are used as indices into them; the
    // caller asserts this first.
    std::map<std::uint32_t, std::set<std::array<std::uint32_t, 2>>> result;
    for (size_t t = 0; t < mesh.get_triangle_count(); ++t)
    {
        const auto f = fieldsOf(mesh.get_triangle(t));
        for (size_t k = 0; k < 3; ++k)
        {
            result[f[k]].insert(bitsOf(mesh.get_tex_coords(f[6 + k])));
        }
    }
    return result;
}

// Describes how the uvs are stored and which rule refines them. When unindexed is set the values
// are written out per corner and the indices aren't used, so the seam flag has no separate effect
// on the storage.
struct UVCase
{
    const char* name;
    SubdivisionOptions::FaceVaryingLinear rule;
    // Indices that share a value across the seam between the grid's second and third columns
    // (false), or two indices of one value there (true); none at all, values per corner
    // (unindexed).
    bool seam;
    bool unindexed;
};

using Linear = SubdivisionOptions::FaceVaryingLinear;

// Two regions meeting at a seam keep equal values along it where the rule keeps a region's
// corners: with None, each region's boundary is smoothed on its own around them.
const UVCase UVCases[] = {
    {"SharedNone", Linear::None, false, false},
    {"SharedCornersOnly", Linear::CornersOnly, false, false},
    {"SharedCornersPlusOne", Linear::CornersPlusOne, false, false},
    {"SharedCornersPlusTwo", Linear::CornersPlusTwo, false, false},
    {"SharedBoundaries", Linear::Boundaries, false, false},
    {"SharedAll", Linear::All, false, false},
    {"SeamCornersOnly", Linear::CornersOnly, true, false},
    {"SeamCornersPlusOne", Linear::CornersPlusOne, true, false},
    {"SeamBoundaries", Linear::Boundaries, true, false},
    {"UnindexedCornersPlusOne", Linear::CornersPlusOne, false, true},
    {"UnindexedAll", Linear::All, false, true},
};

class SubdivisionUVs : public testing::TestWithParam<UVCase>
{
};

TEST_P(SubdivisionUVs, StayContinuousAcrossFacesThatShareThem)
{
    const UVCase& c = GetParam();
    const MeshPrimitivePtr cage = grid(3);
    const std::vector<Imath::V3f>& p = cage->variableData<Vorn::V3fVectorData>("P")->readable();
    const std::vector<int>& ids = cage->vertexIds()->readable();
    std::vector<Imath::V2f> values;
    for (const Imath::V3f& point : p)
    {
        values.emplace_back(point.x, point.y);
    }
    // Using the vertex ids as uv indices makes all faces around a vertex read one value, so the
    // uvs start as a single connected region.
    std::vector<int> indices = ids;
    if (c.seam)
    {
        // The third column's corners on x = 2/3 read copies of the values there, one per vertex.
        std::map<int, int> copies;
        for (size_t corner = 0; corner < ids.size(); ++corner)
        {
            // Faces come in rows of three with four corners each, so corner / 4 is the face and
            // its remainder by 3 the column. Vertex 2 is used by faces 1 and 2: face 1 keeps
            // reading value 2, while face 2 is sent to a copy. The split makes two regions with
            // equal values along the seam.
            if (ids[corner] % 4 == 2 && (corner / 4) % 3 == 2)
            {
                // The size is read before the copy is pushed, so it is the index the copy will
                // get. The grid has 16 values, so vertex 2 maps to 16 and vertex 6 to 17. The map
                // lets the two faces that meet at vertex 6 in the third column share that one
                // copy.
                const auto [it, added] = copies.emplace(ids[corner], int(values.size()));
                if (added)
                {
                    values.push_back(values[size_t(ids[corner])]);
                }
                indices[corner] = it->second;
            }
        }
    }
    if (c.unindexed)
    {
        // With 36 separate values nothing says which corners belong together, so each face becomes
        // a region of its own. The faces must still agree bit for bit along their common edges
        // after refinement.
        std::vector<Imath::V2f> perCorner;
        for (const int id : ids)
        {
            perCorner.push_back(values[size_t(id)]);
        }
        setVariable(cage.get(), "uv", PrimitiveVariable::FaceVarying, v2fs(perCorner));
    }
    else
    {
        setVariable(cage.get(), "uv", PrimitiveVariable::FaceVarying, v2fs(values), ints(indices));
    }
    SubdivisionOptions options = atLevel(2);
    options.faceVarying = c.rule;
    const auto converted = refine(cage.get(), options);
    ASSERT_TRUE(meetsAppleseedInvariants(*converted));
    ASSERT_GT(converted->get_tex_coords_count(), 0u);
    // A vertex on a seam may have several uv indices, but their values must be the same; this is
    // what keeps a texture from splitting between faces.
    for (const auto& [vertex, uvs] : uvsByVertex(*converted))
    {
        EXPECT_EQ(uvs.size(), 1u) << "vertex " << vertex;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionUVs, testing::ValuesIn(UVCases), CaseName());

TEST(Subdivision, VertexValuesRefineAsPositionsDo)
{
    // "uv" and "uTangent" holding the positions' own coordinates come out as the refined positions.
    const MeshPrimitivePtr cage = meshOf(creasedGrid());
    const std::vector<Imath::V3f>& p = cage->variableData<Vorn::V3fVectorData>("P")->readable();
    std::vector<Imath::V2f> xy;
    for (const Imath::V3f& point : p)
    {
        xy.emplace_back(point.x, point.y);
    }
    setVariable(cage.get(), "uv", PrimitiveVariable::Vertex, v2fs(xy));
    const auto converted = refine(cage.get(), atLevel(2));
    ASSERT_EQ(converted->get_tex_coords_count(), converted->get_vertex_count());
    for (size_t t = 0; t < converted->get_triangle_count(); ++t)
    {
        const auto f = fieldsOf(converted->get_triangle(t));
        for (size_t k = 0; k < 3; ++k)
        {
            const renderer::GVector3& v = converted->get_vertex(f[k]);
            EXPECT_EQ(bitsOf(converted->get_tex_coords(f[6 + k])),
                      bitsOf(renderer::GVector2(v.x, v.y)));
        }
    }
}

// A null indices pointer means one value per element. Refused uvs leave a count of 0, and so do
// refused normals: the 25 limit normals appear only where the cage has no "N", never in place of
// one that can't be used. A "uv" of another type is passed over without a warning, while an "N" of
// another type gives one.
struct VariableCase
{
    const char* name;
    const char* variable;
    PrimitiveVariable::Interpolation interpolation;
    Vorn::DataPtr data;
    Vorn::IntVectorDataPtr indices;
    // What the mesh object holds: uvs, normals, tangents.
    size_t uvs;
    size_t normals;
    size_t tangents;
    std::vector<std::string> warnings;
};

// On a 2 x 2 grid (9 vertices, 16 corners) at level 1: 25 vertices, 16 quads (32 triangles, 96
// triangle corners), 36 face-varying values where no two corners share one. Without "N" the
// normals come from the limit surface, one per vertex.
const VariableCase VariableCases[] = {
    {"UVVertex",
     "uv",
     PrimitiveVariable::Vertex,
     v2fs(std::vector<Imath::V2f>(9)),
     nullptr,
     25,
     25,
     0,
     {}},
    {"UVVaryingIndexed",
     "uv",
     PrimitiveVariable::Varying,
     v2fs(std::vector<Imath::V2f>(2)),
     ints({0, 1, 0, 1, 0, 1, 0, 1, 0}),
     25,
     25,
     0,
     {}},
    {"UVFaceVaryingIndexedByVertex",
     "uv",
     PrimitiveVariable::FaceVarying,
     v2fs(std::vector<Imath::V2f>(9)),
     ints({0, 1, 4, 3, 1, 2, 5, 4, 3, 4, 7, 6, 4, 5, 8, 7}),
     25,
     25,
     0,
     {}},
    {"UVFaceVaryingUnindexed",
     "uv",
     PrimitiveVariable::FaceVarying,
     v2fs(std::vector<Imath::V2f>(16)),
     nullptr,
     36,
     25,
     0,
     {}},
    {"UVUniformRefused",
     "uv",
     PrimitiveVariable::Uniform,
     v2fs(std::vector<Imath::V2f>(4)),
     nullptr,
     0,
     25,
     0,
     {meshWarning("Variable \"uv\" has unsupported interpolation type - not generating uvs.")}},
    {"UVOfAnotherTypeIgnored",
     "uv",
     PrimitiveVariable::Vertex,
     new Vorn::FloatVectorData(std::vector<float>(9)),
     nullptr,
     0,
     25,
     0,
     {}},
    {"UVTooFew",
     "uv",
     PrimitiveVariable::Vertex,
     v2fs(std::vector<Imath::V2f>(8)),
     nullptr,
     0,
     25,
     0,
     {meshWarning("Variable \"uv\" has 8 values where 9 are needed - not generating uvs.")}},
    {"UVIndexOutside",
     "uv",
     PrimitiveVariable::FaceVarying,
     v2fs(std::vector<Imath::V2f>(9)),
     ints({0, 1, 4, 9, 1, 2, 5, 4, 3, 4, 7, 6, 4, 5, 8, 7}),
     0,
     25,
     0,
     {meshWarning("Variable \"uv\" has index 9 at position 3 outside its 9 values - not "
                  "generating uvs.")}},
    {"UVTooFewIndices",
     "uv",
     PrimitiveVariable::FaceVarying,
     v2fs(std::vector<Imath::V2f>(9)),
     ints({0, 1, 4}),
     0,
     25,
     0,
     {meshWarning("Variable \"uv\" has 3 indices where 16 are needed - not generating uvs.")}},
    {"NormalsVertex", "N", PrimitiveVariable::Vertex, v3fs(points(9)), nullptr, 0, 25, 0, {}},
    {"NormalsVertexIndexed",
     "N",
     PrimitiveVariable::Vertex,
     v3fs(points(1)),
     ints(std::vector<int>(9, 0)),
     0,
     25,
     0,
     {}},
    {"NormalsFaceVarying",
     "N",
     PrimitiveVariable::FaceVarying,
     v3fs(points(16)),
     nullptr,
     0,
     96,
     0,
     {}},
    {"NormalsOfAnotherTypeRefused",
     "N",
     PrimitiveVariable::Vertex,
     new Vorn::FloatVectorData(std::vector<float>(9)),
     nullptr,
     0,
     0,
     0,
     {meshWarning("Variable \"N\" has unsupported type \"FloatVectorData\" (expected "
                  "V3fVectorData).")}},
    {"NormalsUniformRefused",
     "N",
     PrimitiveVariable::Uniform,
     v3fs(points(4)),
     nullptr,
     0,
     0,
     0,
     {meshWarning("Variable \"N\" has unsupported interpolation type - not generating normals.")}},
    {"NormalsTooFew",
     "N",
     PrimitiveVariable::FaceVarying,
     v3fs(points(15)),
     nullptr,
     0,
     0,
     0,
     {meshWarning("Variable \"N\" has 15 values where 16 are needed - not generating normals.")}},
    {"TangentsVertex",
     "uTangent",
     PrimitiveVariable::Vertex,
     v3fs(points(9)),
     nullptr,
     0,
     25,
     25,
     {}},
    {"TangentsFaceVaryingRefused",
     "uTangent",
     PrimitiveVariable::FaceVarying,
     v3fs(points(16)),
     nullptr,
     0,
     25,
     0,
     {meshWarning(
         "Variable \"uTangent\" has unsupported interpolation type - not generating tangents.")}},
};

class SubdivisionVariables : public testing::TestWithParam<VariableCase>
{
};

TEST_P(SubdivisionVariables, AreRefinedAsTheConversionReadsThem)
{
    const VariableCase& c = GetParam();
    const MeshPrimitivePtr cage = grid(2);
    setVariable(cage.get(), c.variable, c.interpolation, c.data, c.indices);
    // "Cs" has 2 values where 9 are needed. The conversion doesn't read it, so the warnings must
    // still equal those of the row: variables that aren't used mustn't be checked or refined.
    setVariable(cage.get(), "Cs", PrimitiveVariable::Vertex, v3fs(points(2)));
    // Taken after all variables are set and compared at the end, since the cage belongs to the
    // caller and refinement mustn't write to it.
    const MeshPrimitivePtr before = cage->copy();
    CapturedMessages messages;
    const auto converted = refine(cage.get(), atLevel(1));
    ASSERT_TRUE(meetsAppleseedInvariants(*converted));
    EXPECT_EQ(converted->get_vertex_count(), 25u);
    EXPECT_EQ(converted->get_triangle_count(), 32u);
    EXPECT_EQ(converted->get_tex_coords_count(), c.uvs);
    EXPECT_EQ(converted->get_vertex_normal_count(), c.normals);
    EXPECT_EQ(converted->get_vertex_tangent_count(), c.tangents);
    EXPECT_EQ(messages.lines(), c.warnings);
    EXPECT_TRUE(cage->isEqualTo(before.get())) << "the cage is only read";
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionVariables, testing::ValuesIn(VariableCases), CaseName());

// --- Motion --------------------------------------------------------------------------------------

std::vector<const Vorn::Object*> raw(const std::vector<MeshPrimitivePtr>& samples)
{
    // The result borrows from the samples, which must outlive it.
    std::vector<const Vorn::Object*> result;
    for (const MeshPrimitivePtr& sample : samples)
    {
        result.push_back(sample.get());
    }
    return result;
}

// Key `key` of `mesh` holds what `alone` holds, bit for bit.
void expectKeyIs(const MeshObject& mesh, size_t key, const MeshObject& alone)
{
    // Keys count from the sample after the base: the base pose is read with get_vertex, and key 0
    // is the second sample. The sizes are asserted first because both loops index the mesh by the
    // other's counts.
    ASSERT_EQ(mesh.get_vertex_count(), alone.get_vertex_count());
    ASSERT_EQ(mesh.get_vertex_normal_count(), alone.get_vertex_normal_count());
    for (size_t i = 0; i < alone.get_vertex_count(); ++i)
    {
        EXPECT_EQ(bitsOf(mesh.get_vertex_pose(i, key)), bitsOf(alone.get_vertex(i))) << i;
    }
    for (size_t i = 0; i < alone.get_vertex_normal_count(); ++i)
    {
        EXPECT_EQ(bitsOf(mesh.get_vertex_normal_pose(i, key)), bitsOf(alone.get_vertex_normal(i)))
            << i;
    }
}

// Pose `pose` of `mesh` (0 the base pose) is `sample` refined by OpenSubdiv on `reference`'s
// topology: its positions bit for bit, and its normals, refined from the sample's Vertex "N" or,
// without one, from the limit surface.
void expectPoseIsReference(const MeshObject& mesh, size_t pose, const Reference& reference,
                           const MeshPrimitive& sample)
{
    const std::vector<Imath::V3f> points =
        reference.vertexValues(sample.variableData<Vorn::V3fVectorData>("P")->readable());
    expectPositions(mesh, pose, points);
    const Vorn::V3fVectorData* normals = sample.variableData<Vorn::V3fVectorData>("N");
    expectVertexNormals(mesh, pose,
                        normals ? reference.vertexValues(normals->readable())
                                : reference.limitNormals(points));
}

TEST_P(SubdivisionEntries, RefineEachSampleAsOpenSubdivDoes)
{
    const SubdivisionOptions options = atLevel(2);
    const auto converted = convert(samples(), &options);
    ASSERT_TRUE(meetsAppleseedInvariants(*converted));
    // The cube's 24 corners make 24 quads at level 1, four times as many at level 2.
    EXPECT_EQ(converted->get_triangle_count(), 2u * 96u);
    const Reference reference(rawCube(), 2, openSubdivOptions());
    expectPoseIsReference(*converted, 0, reference, *first);
    // The object entries take the first sample only; the others key the second (the resampling
    // one copies it to shutter close).
    ASSERT_LE(converted->get_motion_segment_count(), 1u);
    if (converted->get_motion_segment_count() == 1)
    {
        expectPoseIsReference(*converted, 1, reference, *second);
    }
    // The same as the first sample converted alone.
    const auto alone = refine(first.get(), options);
    ASSERT_EQ(converted->get_vertex_count(), alone->get_vertex_count());
    for (size_t i = 0; i < alone->get_vertex_count(); ++i)
    {
        EXPECT_EQ(bitsOf(converted->get_vertex(i)), bitsOf(alone->get_vertex(i))) << i;
    }
}

// How many of `values` have a component that is infinite or not a number.
size_t notFiniteCount(const std::vector<Imath::V3f>& values)
{
    return size_t(std::count_if(values.begin(), values.end(),
                                [](const Imath::V3f& v) {
                                    return !(std::isfinite(v.x) && std::isfinite(v.y) &&
                                             std::isfinite(v.z));
                                }));
}

// A cage point that is not a number spreads to every refined point whose stencil holds it, and to
// the limit normals there and beyond: both are told, the refined points counted as OpenSubdiv
// itself refines the cage, of the first sample and, naming it, of a key.
TEST(Subdivision, CagePointsThatAreNotFiniteAreToldWithTheRefinedPointsTheyReach)
{
    RawCage raw = rawCube();
    raw.p[0].x = std::numeric_limits<float>::quiet_NaN();
    const Reference reference(raw, 2, openSubdivOptions());
    const std::vector<Imath::V3f> points = reference.vertexValues(raw.p);
    const size_t reached = notFiniteCount(points);
    const size_t normals = notFiniteCount(reference.limitNormals(points));
    ASSERT_GT(reached, 1u);
    ASSERT_LT(reached, points.size());
    const std::string pointsWarning = "has values that are not finite - 1 of 8 cage points, which "
                                      "reach " +
                                      std::to_string(reached) + " of " +
                                      std::to_string(points.size()) + " refined points.";
    const std::string normalsWarning =
        meshWarning("Variable \"N\" has values that are not finite - " + std::to_string(normals) +
                    " of " + std::to_string(points.size()) + " normals stored as unit directions.");

    const MeshPrimitivePtr cage = meshOf(raw);
    {
        CapturedMessages messages;
        refine(cage.get(), atLevel(2));
        EXPECT_EQ(messages.lines(),
                  (std::vector<std::string>{meshWarning("Variable \"P\" " + pointsWarning),
                                            normalsWarning}));
    }
    const MeshPrimitivePtr finite = meshOf(rawCube());
    CapturedMessages messages;
    auto_release_ptr<MeshObject>(VornAppleseed::MeshAlgo::convert(
        std::vector<const Vorn::Object*>{finite.get(), cage.get()}, atLevel(2)));
    EXPECT_EQ(messages.lines().front(),
              meshWarning("Variable \"P\" of motion sample 1 " + pointsWarning));
}

struct MotionCase
{
    const char* name;
    // "N" given per vertex (refined), or not (from the limit surface).
    bool normals;
};

const MotionCase MotionCases[] = {
    {"LimitNormals", false},
    {"RefinedNormals", true},
};

// The cube with its bottom face's four edges creased, one sharpness for the crease.
RawCage creasedCube()
{
    RawCage result = rawCube();
    result.creases = {{{0, 1, 2, 3, 0}, {1.5f, 1.5f, 1.5f, 1.5f}}};
    result.sharpnessPerCrease = true;
    return result;
}

class SubdivisionMotion : public testing::TestWithParam<MotionCase>
{
protected:
    // A creased cube and two deformed copies.
    std::vector<MeshPrimitivePtr> samples() const
    {
        const MeshPrimitivePtr base = meshOf(creasedCube());
        if (GetParam().normals)
        {
            setVariable(base.get(), "N", PrimitiveVariable::Vertex,
                        v3fs(base->variableData<Vorn::V3fVectorData>("P")->readable()));
        }
        return {base, moved(*base, Imath::V3f(0.5f, 0.0f, 0.0f), Imath::V3f(1.0f, 2.0f, 1.0f)),
                moved(*base, Imath::V3f(0.0f, 0.0f, 3.0f), Imath::V3f(0.5f, 1.0f, 1.0f))};
    }
};

TEST_P(SubdivisionMotion, KeysAreTheSamplesRefinedWithTheBasesTopology)
{
    const std::vector<MeshPrimitivePtr> meshes = samples();
    const std::vector<const Vorn::Object*> two = raw({meshes[0], meshes[1]});
    const SubdivisionOptions options = atLevel(2);
    const auto converted =
        auto_release_ptr<MeshObject>(VornAppleseed::MeshAlgo::convert(two, options));
    ASSERT_TRUE(meetsAppleseedInvariants(*converted));
    ASSERT_EQ(converted->get_motion_segment_count(), 1u);
    const Reference reference(creasedCube(), 2, openSubdivOptions());
    expectPoseIsReference(*converted, 0, reference, *meshes[0]);
    expectPoseIsReference(*converted, 1, reference, *meshes[1]);
    // The same as the key's sample converted alone.
    expectKeyIs(*converted, 0, *refine(meshes[1].get(), options));
}

TEST_P(SubdivisionMotion, ResampledKeysAreTheResampledCagesRefined)
{
    const std::vector<MeshPrimitivePtr> meshes = samples();
    const std::vector<const Vorn::Object*> three = raw(meshes);
    const std::vector<float> times = {0.0f, 0.25f, 1.0f};
    const SubdivisionOptions options = atLevel(2);
    const auto converted = auto_release_ptr<MeshObject>(static_cast<MeshObject*>(
        VornAppleseed::ObjectAlgo::convert(three, times, 0.0f, 1.0f, options)));
    ASSERT_TRUE(meetsAppleseedInvariants(*converted));
    std::vector<boost::intrusive_ptr<Vorn::Object>> resampled;
    VornAppleseed::MotionAlgo::resamplePrimitiveKeys(three, times, 0.0f, 1.0f, resampled);
    ASSERT_EQ(converted->get_motion_segment_count(), resampled.size() - 1);
    const Reference reference(creasedCube(), 2, openSubdivOptions());
    for (size_t pose = 0; pose < resampled.size(); ++pose)
    {
        SCOPED_TRACE(pose);
        expectPoseIsReference(*converted, pose, reference,
                              static_cast<const MeshPrimitive&>(*resampled[pose]));
        if (pose > 0)
        {
            expectKeyIs(*converted, pose - 1, *refine(resampled[pose].get(), options));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionMotion, testing::ValuesIn(MotionCases), CaseName());

// A row starts from a valid key, a copy of the base, and breaks one thing in it. Its message is
// the full text expected, with "<no exception>" standing for a conversion that succeeds.
struct KeyErrorCase
{
    const char* name;
    // What is done to the key; the base has Vertex "N" unless `baseWithoutNormals`.
    std::function<void(MeshPrimitive&)> change;
    const char* message;
    bool baseWithoutNormals = false;
};

const KeyErrorCase KeyErrorCases[] = {
    {"KeyWithoutNormals", [](MeshPrimitive& key) { key.variables.erase("N"); },
     "MeshPrimitive missing normals in motion sample."},
    {"KeyNormalsOfAnotherType",
     [](MeshPrimitive& key)
     {
         setVariable(&key, "N", PrimitiveVariable::Vertex,
                     new Vorn::FloatVectorData(std::vector<float>(8)));
     },
     "MeshPrimitive \"N\" primitive variable has unsupported type \"FloatVectorData\" (expected "
     "V3fVectorData)."},
    {"KeyNormalsOfAnotherInterpolation",
     [](MeshPrimitive& key)
     { setVariable(&key, "N", PrimitiveVariable::FaceVarying, v3fs(points(24))); },
     "MeshPrimitive \"N\" primitive variable has different interpolation than first deformation "
     "sample."},
    {"KeyNormalsTooFew",
     [](MeshPrimitive& key) { setVariable(&key, "N", PrimitiveVariable::Vertex, v3fs(points(7))); },
     "MeshPrimitive \"N\" primitive variable has different interpolation than first deformation "
     "sample."},
    {"KeyWithOtherPointCount",
     [](MeshPrimitive& key) { setVariable(&key, "P", PrimitiveVariable::Vertex, v3fs(points(9))); },
     "MeshPrimitive \"P\" primitive variable has different number of values than first "
     "deformation sample."},
    {"KeyWithoutPoints", [](MeshPrimitive& key) { key.variables.erase("P"); },
     "MeshPrimitive does not have \"P\" primitive variable of interpolation type Vertex."},
    {"KeyNormalsNotReadWhenTheBaseHasNone",
     [](MeshPrimitive& key)
     { setVariable(&key, "N", PrimitiveVariable::Uniform, v3fs(points(1))); },
     "<no exception>", true},
};

class SubdivisionKeyErrors : public testing::TestWithParam<KeyErrorCase>
{
};

// Bad keys must give the conversion's own messages, with no mesh object left behind. Two rows
// share a message, because an "N" with 7 values for 8 vertices is reported as a different
// interpolation, not as a wrong count.
TEST_P(SubdivisionKeyErrors, AreTheConversionsOwn)
{
    const KeyErrorCase& c = GetParam();
    const MeshPrimitivePtr base = cube();
    if (!c.baseWithoutNormals)
    {
        setVariable(base.get(), "N", PrimitiveVariable::Vertex, v3fs(points(8)));
    }
    // Copied after "N" is set, so the key matches its base in all but what the row changes.
    const MeshPrimitivePtr key = base->copy();
    c.change(*key);
    std::string text;
    const auto created = entitiesCreatedBy(
        [&]
        {
            text = exceptionText(
                [&] {
                    auto_release_ptr<MeshObject>(
                        VornAppleseed::MeshAlgo::convert(raw({base, key}), atLevel(1)));
                });
        });
    EXPECT_EQ(text, c.message);
    // Uses the flag as a sign of success, since the one row without base normals is also the one
    // that converts. A failing row that sets the flag would need an expectation of its own here.
    EXPECT_EQ(created, c.baseWithoutNormals ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionKeyErrors, testing::ValuesIn(KeyErrorCases), CaseName());

// --- Bad input -----------------------------------------------------------------------------------

// A fan of `count` triangles about vertex 0.
MeshPrimitivePtr fan(int count)
{
    std::vector<int> ids;
    std::vector<Imath::V3f> p = {Imath::V3f(0.0f)};
    for (int i = 0; i < count; ++i)
    {
        p.emplace_back(std::cos(float(i)), std::sin(float(i)), 0.0f);
        // The last triangle wraps around to vertex 1. For a count of 3 the faces are 0 1 2, 0 2 3
        // and 0 3 1, so vertex 0 has as many face corners as there are triangles. A fan of 32768
        // is one past the limit of 32767 and is converted as it stands.
        ids.insert(ids.end(), {0, i + 1, i + 2 > count ? 1 : i + 2});
    }
    return asCatmullClark(*makeMesh(std::vector<int>(size_t(count), 3), ids, p));
}

// One face of `count` vertices on a circle.
MeshPrimitivePtr polygon(int count)
{
    // A polygon of n vertices triangulates into n - 2 triangles, so the one with 65536, a single
    // vertex over the limit, is expected to give 65534 when it is converted unrefined.
    std::vector<int> ids;
    std::vector<Imath::V3f> p;
    for (int i = 0; i < count; ++i)
    {
        p.emplace_back(std::cos(float(i) * 6.2831853f / float(count)),
                       std::sin(float(i) * 6.2831853f / float(count)), 0.0f);
        ids.push_back(i);
    }
    return asCatmullClark(*makeMesh({count}, ids, p));
}

// The most vertices a face may have, and the most face corners a vertex may be in, for subdivision
// to take the mesh (OpenSubdiv's valence limit, and half of it, as every corner may bring two
// edges).
constexpr int MostFaceVertices = 65535;
constexpr int MostCornersAtAVertex = 32767;
// From level 2 on, the most vertices a face may have: OpenSubdiv weighs the point made for a face
// at level 1 by the square of its vertex count, in an int, and 46340 * 46340 is the last square
// that fits (46341 * 46341 is 2147488281, above 2^31 - 1).
constexpr int MostFaceVerticesFromLevelTwo = 46340;

// A row either converts, perhaps with warnings, and is checked for its triangle count, or is
// refused with a message, in which case the count isn't looked at and stays 0.
struct BadCase
{
    const char* name;
    std::function<MeshPrimitivePtr()> cage;
    int level;
    // The triangles made: of the refined mesh, or of the cage where it is converted unrefined.
    size_t triangles;
    std::vector<std::string> warnings;
    const char* message = "<no exception>";
};

const BadCase BadCases[] = {
    {"ThreeQuadsOnOneEdge",
     [] {
         // Three quads share the edge 0-1, so that edge and its two ends are counted as not
         // manifold. The 3 faces make 12 quads at level 1 and 48 at level 2, hence 96 triangles.
         return asCatmullClark(
             *makeMesh({4, 4, 4}, {0, 1, 2, 3, 1, 0, 4, 5, 0, 1, 6, 7}, points(8)));
     },
     2,
     2 * 12 * 4,
     {meshWarning("Mesh is not manifold at 1 edges and 2 vertices - refined with them made "
                  "sharp.")}},
    {"FacesOfOppositeWinding",
     [] {
         // Both triangles run along the shared edge from 0 to 1. Faces that turn the same way
         // would run along it in opposite directions.
         return asCatmullClark(*makeMesh({3, 3}, {0, 1, 2, 0, 1, 3}, points(4)));
     },
     1,
     2 * 6,
     {meshWarning("Mesh is not manifold at 1 edges and 2 vertices - refined with them made "
                  "sharp.")}},
    {"VertexRepeatedInAFace",
     [] {
         // Repeating vertex 1 gives the face an edge from 1 to itself. It still refines as a face
         // with four sides, into 4 and then 16 quads.
         return asCatmullClark(*makeMesh({4}, {0, 1, 1, 2}, points(3)));
     },
     2,
     2 * 16,
     {meshWarning("Mesh is not manifold at 1 edges and 1 vertices - refined with them made "
                  "sharp.")}},
    {"BowTieVertex",
     [] {
         // The triangles touch only at vertex 0 and share no edge, so the warning counts a vertex
         // but 0 edges.
         return asCatmullClark(*makeMesh({3, 3}, {0, 1, 2, 0, 3, 4}, points(5)));
     },
     1,
     2 * 6,
     {meshWarning("Mesh is not manifold at 0 edges and 1 vertices - refined with them made "
                  "sharp.")}},
    {"CreaseAcrossAFace",
     []
     {
         const MeshPrimitivePtr cage = grid(1);
         // In a grid of one face, 0-1 is a side but 1-2 is the diagonal. Only that one edge of the
         // crease is dropped.
         cage->setCreases(ints({3}), ints({0, 1, 2}), floats({2.0f}));
         return cage;
     },
     1,
     2 * 4,
     {meshWarning("Mesh has 1 crease edges between vertices that share no edge, the first from "
                  "vertex 1 to vertex 2 - refined without them.")}},
    {"IsolatedVertex",
     [] {
         // Vertex 3 belongs to no face. Unlike an id beyond the points, this gives neither a
         // warning nor an error.
         return asCatmullClark(*makeMesh({4}, {0, 1, 2, 4}, points(5)));
     },
     1,
     2 * 4,
     {}},
    {"NoFaces", [] { return asCatmullClark(*makeMesh({}, {}, points(3))); }, 3, 0, {}},
    // At the limits the mesh is refined: a face of n corners makes n quads, a fan of n triangles
    // 3n quads.
    {"FaceOfAsManyVerticesAsSubdivisionTakes",
     [] { return polygon(MostFaceVertices); },
     1,
     2 * size_t(MostFaceVertices),
     {}},
    {"VertexInAsManyCornersAsSubdivisionTakes",
     [] { return fan(MostCornersAtAVertex); },
     1,
     6 * size_t(MostCornersAtAVertex),
     {}},
    {"FaceOfTooManyVertices",
     [] { return polygon(MostFaceVertices + 1); },
     1,
     size_t(MostFaceVertices + 1) - 2,
     {meshWarning("Mesh has a face of " + std::to_string(MostFaceVertices + 1) +
                  " vertices, more than the " + std::to_string(MostFaceVertices) +
                  " that subdivision takes - converted without refining.")}},
    {"VertexInTooManyFaces",
     [] { return fan(MostCornersAtAVertex + 1); },
     1,
     size_t(MostCornersAtAVertex + 1),
     {meshWarning("Mesh has vertex 0 in more than " + std::to_string(MostCornersAtAVertex) +
                  " face corners, more than subdivision takes - converted without refining.")}},
    // From level 2 on, where the face points are weighed.
    {"FaceOfAsManyVerticesAsLevelTwoWeighs",
     [] { return polygon(MostFaceVerticesFromLevelTwo); },
     2,
     2 * 4 * size_t(MostFaceVerticesFromLevelTwo),
     {}},
    {"FaceOfTooManyVerticesForLevelTwo",
     [] { return polygon(MostFaceVerticesFromLevelTwo + 1); },
     2,
     size_t(MostFaceVerticesFromLevelTwo + 1) - 2,
     {meshWarning("Mesh has a face of " + std::to_string(MostFaceVerticesFromLevelTwo + 1) +
                  " vertices, more than the " + std::to_string(MostFaceVerticesFromLevelTwo) +
                  " that subdivision takes - converted without refining.")}},
    {"FaceOfTooManyVerticesForLevelTwoRefinedOnce",
     [] { return polygon(MostFaceVerticesFromLevelTwo + 1); },
     1,
     2 * size_t(MostFaceVerticesFromLevelTwo + 1),
     {}},
    {"VertexInAsManyCornersAsSubdivisionTakesAtLevelTwo",
     [] { return fan(MostCornersAtAVertex); },
     2,
     4 * 6 * size_t(MostCornersAtAVertex),
     {}},
    {"LevelTooHighForTheMesh",
     [] { return grid(100); },
     8,
     0,
     {},
     "Subdivision level 8 would make 655360000 faces, more than the 536870911 that can be "
     "indexed."},
    // A face of n vertices refined eight times is 16384 n quads over 16512 n + 1 vertices (each
    // level keeps the vertices and adds one per edge and face; Euler's V - E + F = 1 of a disk
    // holds at every level): for n = 32600, 534118400 faces, within the limit, but 538291201
    // vertices.
    {"LevelWithTooManyVerticesForTheMesh",
     [] { return polygon(32600); },
     8,
     0,
     {},
     "Subdivision level 8 would make 538291201 vertices, more than the 536870911 that can be "
     "indexed."},
    {"NoPoints",
     []
     {
         const MeshPrimitivePtr cage = grid(1);
         cage->variables.erase("P");
         return cage;
     },
     1,
     0,
     {},
     "MeshPrimitive does not have \"P\" primitive variable of interpolation type Vertex."},
    {"VertexIdOutsideThePoints",
     [] {
         return asCatmullClark(*makeMesh({4}, {0, 1, 2, 4}, points(4)));
     },
     1,
     0,
     {},
     "MeshPrimitive vertex id 4 is out of range: \"P\" primitive variable has 4 values."},
};

class SubdivisionBadInput : public testing::TestWithParam<BadCase>
{
};

// Warnings are compared before the refusals return, so a refused mesh mustn't warn either. Limits
// are checked against the result as well as the cage: grid(100) has 10000 faces, and eight levels
// multiply them by 65536 to 655360000.
TEST_P(SubdivisionBadInput, IsRefusedOrWarnedAbout)
{
    const BadCase& c = GetParam();
    const MeshPrimitivePtr cage = c.cage();
    CapturedMessages messages;
    auto_release_ptr<MeshObject> converted;
    const auto created = entitiesCreatedBy(
        [&]
        {
            EXPECT_EQ(exceptionText([&] { converted = refine(cage.get(), atLevel(c.level)); }),
                      c.message);
        });
    EXPECT_EQ(messages.lines(), c.warnings);
    // After a refusal there is no mesh to look at, so the test ends once it has seen that nothing
    // was created.
    if (std::string(c.message) != "<no exception>")
    {
        EXPECT_EQ(created, 0u);
        return;
    }
    ASSERT_TRUE(converted);
    EXPECT_TRUE(meetsAppleseedInvariants(*converted));
    EXPECT_EQ(converted->get_triangle_count(), c.triangles);
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionBadInput, testing::ValuesIn(BadCases), CaseName());

// A closed grid of `a` x `b` quads on a torus: as many vertices as faces, and twice as many edges.
MeshPrimitivePtr torus(int a, int b)
{
    std::vector<int> ids;
    std::vector<Imath::V3f> p;
    for (int i = 0; i < a; ++i)
    {
        for (int j = 0; j < b; ++j)
        {
            const float u = 6.2831853f * float(i) / float(a);
            const float v = 6.2831853f * float(j) / float(b);
            p.emplace_back((2 + std::cos(v)) * std::cos(u), (2 + std::cos(v)) * std::sin(u),
                           std::sin(v));
            const auto at = [&](int di, int dj) { return ((i + di) % a) * b + (j + dj) % b; };
            ids.insert(ids.end(), {at(0, 0), at(1, 0), at(1, 1), at(0, 1)});
        }
    }
    return asCatmullClark(*makeMesh(std::vector<int>(size_t(a * b), 4), ids, p));
}

// The estimate that a refusal names: the number after "about".
std::uint64_t estimateIn(const std::string& refusal)
{
    const size_t at = refusal.find("about ");
    return at == std::string::npos ? 0 : std::stoull(refusal.substr(at + 6));
}

// The refusal for memory: its words fixed, the estimate whatever it is.
std::string memoryRefusal(int level, std::uint64_t estimate, std::uint64_t budget)
{
    return "Subdivision level " + std::to_string(level) + " would need about " +
           std::to_string(estimate) + " bytes of memory at its peak, more than the budget of " +
           std::to_string(budget) + " bytes.";
}

TEST(Subdivision, RefinementsAboveTheMemoryBudgetAreRefusedBeforeAnythingIsMade)
{
    const MeshPrimitivePtr cage = grid(10);
    setVariable(cage.get(), "uv", PrimitiveVariable::Vertex,
                v2fs(std::vector<Imath::V2f>(121, Imath::V2f(0.5f))));
    SubdivisionOptions options = atLevel(3);
    options.memoryBudget = 1000;
    CapturedMessages messages;
    std::string refused;
    EXPECT_EQ(
        entitiesCreatedBy([&] { refused = exceptionText([&] { refine(cage.get(), options); }); }),
        0u);
    const std::uint64_t estimate = estimateIn(refused);
    EXPECT_EQ(refused, memoryRefusal(3, estimate, 1000));
    // 6400 refined quads cannot be stored in less than their 12800 triangle records.
    EXPECT_GT(estimate, 12800u * sizeof(renderer::Triangle));
    EXPECT_TRUE(messages.lines().empty());

    // The estimate is what the budget is held to; the deforming entry weighs every sample.
    options.memoryBudget = estimate;
    EXPECT_EQ(refine(cage.get(), options)->get_triangle_count(), 12800u);
    const std::vector<const Vorn::Object*> samples = {cage.get(), cage.get()};
    const std::string deforming = exceptionText(
        [&] { auto_release_ptr<MeshObject>(VornAppleseed::MeshAlgo::convert(samples, options)); });
    EXPECT_EQ(deforming, memoryRefusal(3, estimateIn(deforming), estimate));
    EXPECT_GT(estimateIn(deforming), estimate);
}

TEST(Subdivision, TheEdgesOfAClosedCageKeepItsVerticesWithinTheLimit)
{
    // 8190 quads refined eight times: 536739840 quads, and, closed, as many vertices. With as
    // many edges as corners (the most a cage can have) they would be 540916740, over the limit:
    // the cage's edges are counted, and the refinement is refused for its memory only.
    SubdivisionOptions options = atLevel(8);
    options.memoryBudget = 1;
    const std::string refused = exceptionText([&] { refine(torus(90, 91).get(), options); });
    EXPECT_EQ(refused, memoryRefusal(8, estimateIn(refused), 1));
}

TEST(Subdivision, TheDefaultMemoryBudgetIsTheMachinesMemory)
{
    // 524288000 quads at level 8, within the index limits, need some 200 GB.
    std::uint64_t memory =
        std::uint64_t(sysconf(_SC_PHYS_PAGES)) * std::uint64_t(sysconf(_SC_PAGE_SIZE));
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA})
    {
        rlimit limit{};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            memory = std::min<std::uint64_t>(memory, limit.rlim_cur);
    }
    const std::string refused = exceptionText([&] { refine(polygon(32000).get(), atLevel(8)); });
    if (refused == "<no exception>" || estimateIn(refused) <= memory)
    {
        GTEST_SKIP() << "this machine has the memory to refine it";
    }
    EXPECT_EQ(refused, memoryRefusal(8, estimateIn(refused), memory));
}

TEST(Subdivision, RulesOutsideTheirEnumerationsAreRefused)
{
    const MeshPrimitivePtr cage = cube();
    SubdivisionOptions options = atLevel(1);
    options.boundary = static_cast<SubdivisionOptions::Boundary>(3);
    EXPECT_EQ(exceptionText([&] { refine(cage.get(), options); }),
              "Subdivision boundary rule 3 is unknown.");
    // Starts again from fresh options, so the bad boundary rule is gone and only the face-varying
    // rule can cause the second refusal.
    options = atLevel(1);
    options.faceVarying = static_cast<SubdivisionOptions::FaceVaryingLinear>(-1);
    EXPECT_EQ(exceptionText([&] { refine(cage.get(), options); }),
              "Subdivision face-varying rule -1 is unknown.");
}

} // namespace

#endif // VORNAPPLESEED_TEST_OPENSUBDIV
