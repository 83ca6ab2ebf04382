/*
 * Turns a mesh into B-spline strands, then into an appleseed curve object, and reports both steps
 * on standard output. For each hair, growing picks a face and a root on it, takes a direction from
 * the mesh's normals or else from the face's shape, and builds the vertices in a local array. Only
 * a hair that passes every check is appended, so the vertex counts, positions and widths stay in
 * step. Converting grows the hairs first, then times the library's conversion alone. The normal
 * lookup borrows the mesh's arrays, so the mesh must outlive it.
 */
#include "Hair.h"

#include "Throughput.h"

#include "VornAppleseed/CurvesAlgo.h"

#include "Vorn/CubicBasis.h"
#include "Vorn/GeometricTypedData.h"
#include "Vorn/TypedData.h"
#include "VornScene/PrimitiveVariable.h"

#include "foundation/curve/curvebasis.h"
#include "renderer/api/object.h"

#include <Imath/ImathBox.h>
#include <Imath/ImathVec.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <vector>

namespace
{

using VornScene::PrimitiveVariable;

// "N" read at face corners, when the mesh's "N" is usable (see Hair.h); unusable otherwise.
class NormalLookup
{
public:
    // Validates everything up front, because at() checks nothing. Each early return leaves
    // m_values null, which is what marks the lookup as unusable.
    explicit NormalLookup(const VornScene::MeshPrimitive& mesh)
    {
        const auto it = mesh.variables.find("N");
        if (it == mesh.variables.end())
        {
            return;
        }
        const PrimitiveVariable& variable = it->second;
        const auto* data = Vorn::runTimeCast<const Vorn::V3fVectorData>(variable.data.get());
        // Lets only the interpolations that at() can map to an element reach the size check below.
        switch (variable.interpolation)
        {
        case PrimitiveVariable::Constant:
        case PrimitiveVariable::Uniform:
        case PrimitiveVariable::Vertex:
        case PrimitiveVariable::Varying:
        case PrimitiveVariable::FaceVarying:
            break;
        default:
            return;
        }
        if (!data)
        {
            return;
        }
        // The element count the interpolation calls for: on two quads with eight vertices, 2 for
        // Uniform and 8 for Vertex or FaceVarying. With indices, it is their number that must
        // match, and the values may be fewer.
        const size_t size = mesh.variableSize(variable.interpolation);
        if (variable.indices)
        {
            const std::vector<int>& indices = variable.indices->readable();
            if (indices.size() != size)
            {
                return;
            }
            // One bad index rejects the whole variable, even if no hair would read it.
            for (const int index : indices)
            {
                if (index < 0 || size_t(index) >= data->readable().size())
                {
                    return;
                }
            }
            m_indices = &indices;
        }
        else if (data->readable().size() != size)
        {
            return;
        }
        m_values = &data->readable();
        m_interpolation = variable.interpolation;
    }

    bool usable() const { return m_values != nullptr; }

    // The value at corner `corner` (its position among all face corners) of face `face`, whose
    // vertex id is `vertexId`. Only for a usable "N".
    const Imath::V3f& at(size_t face, size_t corner, int vertexId) const
    {
        // Constant falls to the default case and keeps element 0.
        size_t element = 0;
        switch (m_interpolation)
        {
        case PrimitiveVariable::Uniform:
            element = face;
            break;
        case PrimitiveVariable::Vertex:
        case PrimitiveVariable::Varying:
            element = size_t(vertexId);
            break;
        case PrimitiveVariable::FaceVarying:
            element = corner;
            break;
        default:
            break;
        }
        return (*m_values)[m_indices ? size_t((*m_indices)[element]) : element];
    }

private:
    // Borrowed from the mesh's variable and set last, once all checks have passed; null means
    // unusable.
    const std::vector<Imath::V3f>* m_values = nullptr;
    // Null when the values are not indexed, so that at() reads them directly.
    const std::vector<int>* m_indices = nullptr;
    PrimitiveVariable::Interpolation m_interpolation = PrimitiveVariable::Invalid;
};

// `v` at unit length; false when it has no finite, non-zero length.
bool normalise(Imath::V3f& v)
{
    // On failure `v` keeps its value. A NaN or infinite component gives a length that is not
    // finite and so fails here too.
    const float length = v.length();
    if (!std::isfinite(length) || length == 0.0f)
    {
        return false;
    }
    v /= length;
    return true;
}

// Newell's normal of the face whose corners are `ids`, at unit length; false when it has none.
bool faceNormal(const std::vector<Imath::V3f>& points, const int* ids, size_t count,
                Imath::V3f& normal)
{
    // Summed over the edges in double, with the last corner wrapping to the first. For the
    // counter-clockwise unit quad (0,0), (1,0), (1,1), (0,1) only the edge from (1,1) to (0,1)
    // adds to z, 1 * 2 = 2, so the normal is +z; the reverse winding gives -2. The ids must
    // already be known to lie within `points`.
    Imath::V3d sum(0.0);
    for (size_t i = 0; i < count; ++i)
    {
        const Imath::V3d a(points[size_t(ids[i])]);
        const Imath::V3d b(points[size_t(ids[(i + 1) % count])]);
        sum += Imath::V3d((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x),
                          (a.x - b.x) * (a.y + b.y));
    }
    normal = Imath::V3f(sum);
    return normalise(normal);
}

// Two unit directions perpendicular to the unit `normal` and to each other.
std::array<Imath::V3f, 2> tangents(const Imath::V3f& normal)
{
    // Crossing with the axis of the smallest component keeps the product well away from zero
    // length. For the normal (0,0,1) the tie goes to x, giving (0,1,0) and then (-1,0,0).
    const Imath::V3f magnitude(std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z));
    Imath::V3f axis(0.0f);
    if (magnitude.x <= magnitude.y && magnitude.x <= magnitude.z)
    {
        axis.x = 1.0f;
    }
    else if (magnitude.y <= magnitude.z)
    {
        axis.y = 1.0f;
    }
    else
    {
        axis.z = 1.0f;
    }
    const Imath::V3f first = normal.cross(axis).normalized();
    return {first, normal.cross(first)};
}

// The diagonal of the bound of the finite points.
float boundDiagonal(const std::vector<Imath::V3f>& points)
{
    Imath::Box3f bound;
    for (const Imath::V3f& point : points)
    {
        // A single infinite position would otherwise make the diagonal, and with it every hair's
        // length, infinite.
        if (std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z))
        {
            bound.extendBy(point);
        }
    }
    return bound.isEmpty() ? 0.0f : bound.size().length();
}

// The fractional part of `x`, for x >= 0.
double fraction(double x)
{
    return x - std::floor(x);
}

// The basis by the names appleseed gives them. Its library keeps get_curve_basis_name() to itself
// (the function is not exported), so a program that links it names the bases on its own.
const char* basisName(const foundation::CurveBasis basis)
{
    switch (basis)
    {
    case foundation::CurveBasis::Linear:
        return "linear";
    case foundation::CurveBasis::Bezier:
        return "bezier";
    case foundation::CurveBasis::BSpline:
        return "b-spline";
    case foundation::CurveBasis::CatmullRom:
        return "catmull-rom";
    }
    return "unknown";
}

} // namespace

VornScene::CurvesPrimitivePtr Hair::grow(const VornScene::MeshPrimitive& mesh)
{
    static_assert(kHairVertices >= 4, "a B-spline segment needs four vertices");
    Vorn::IntVectorDataPtr verticesPerCurve = new Vorn::IntVectorData();
    Vorn::V3fVectorDataPtr p = new Vorn::V3fVectorData({}, Vorn::GeometricData::Point);
    Vorn::FloatVectorDataPtr widths = new Vorn::FloatVectorData();

    // Static, so that `points` has something to refer to when the mesh has no usable "P"; every
    // face then fails the position check and no hair grows.
    static const std::vector<Imath::V3f> kNoPoints;
    const auto* pData = mesh.variableData<Vorn::V3fVectorData>("P");
    const std::vector<Imath::V3f>& points = pData ? pData->readable() : kNoPoints;
    const std::vector<int>& sizes = mesh.verticesPerFace()->readable();
    const std::vector<int>& ids = mesh.vertexIds()->readable();
    const NormalLookup normals(mesh);
    const float length = kHairLength * boundDiagonal(points);
    const float rootWidth = kHairRootWidth * length;

    // Where each face's corners begin among all corners.
    std::vector<size_t> firstCorners(sizes.size());
    // A running sum: face sizes 4, 3, 3 give first corners 0, 4, 7.
    for (size_t f = 1; f < sizes.size(); ++f)
    {
        firstCorners[f] = firstCorners[f - 1] + size_t(sizes[f - 1]);
    }

    // The plastic constant's sequence spreads points evenly over the unit square.
    const double plastic = 1.32471795724474602596;
    const double goldenAngle = 2.39996322972865332;
    const double fullTurn = 6.28318530717958648;
    std::array<Imath::V3f, kHairVertices> hair;
    for (int h = 0; h < kHairCount && !sizes.empty(); ++h)
    {
        // Multiplies before dividing, so the hairs spread over all faces: with 300 hairs on 2
        // faces, hair 149 gives 298 / 300 = 0 and hair 150 gives 1. As h stays below kHairCount,
        // the result stays below the face count.
        const size_t face = size_t(h) * sizes.size() / size_t(kHairCount);
        const size_t count = size_t(sizes[face]);
        const int* faceIds = ids.data() + firstCorners[face];
        bool positioned = true;
        for (size_t c = 0; c < count; ++c)
        {
            // The cast turns a negative id into a huge value, so one comparison covers both ends
            // of the range.
            positioned = positioned && size_t(faceIds[c]) < points.size();
        }
        if (!positioned)
        {
            continue;
        }

        // A point of the fan triangle (v0, vk, vk+1), by its barycentric weights.
        const size_t k = 1 + size_t(h) % (count - 2);
        float u = float(fraction(0.5 + double(h) / plastic));
        float v = float(fraction(0.5 + double(h) / (plastic * plastic)));
        // Folds the half of the square outside the triangle back into it, keeping every weight
        // non-negative. Hair 4 draws about 0.52 and 0.78, which become 0.48 and 0.22 and leave
        // 0.30 for v0.
        if (u + v > 1.0f)
        {
            u = 1.0f - u;
            v = 1.0f - v;
        }
        const std::array<size_t, 3> corners = {0, k, k + 1};
        const std::array<float, 3> weights = {1.0f - u - v, u, v};
        Imath::V3f root(0.0f);
        Imath::V3f normal(0.0f);
        for (size_t i = 0; i < 3; ++i)
        {
            const int id = faceIds[corners[i]];
            root += points[size_t(id)] * weights[i];
            if (normals.usable())
            {
                normal += normals.at(face, firstCorners[face] + corners[i], id) * weights[i];
            }
        }
        // Without a usable "N" the sum is still zero, so the first test fails and the face's own
        // normal replaces it. The same happens where interpolated normals cancel out.
        if (!normalise(normal) && !faceNormal(points, faceIds, count, normal))
        {
            continue;
        }

        // Along the normal, bending sideways with the square of the distance from the root.
        const std::array<Imath::V3f, 2> frame = tangents(normal);
        // Reduced to one turn in double before narrowing, so that float precision does not suffer
        // as h grows.
        const float angle = float(std::fmod(double(h) * goldenAngle, fullTurn));
        const Imath::V3f side = frame[0] * std::cos(angle) + frame[1] * std::sin(angle);
        bool finite = true;
        for (size_t i = 1; i < hair.size(); ++i)
        {
            // With six vertices, s runs 0, 0.25, 0.5, 0.75, 1 from vertex 1 to the tip; halfway
            // up, the sideways shift is 0.25 * 0.25 = 0.0625 of the length.
            const float s = float(i - 1) / float(hair.size() - 2);
            hair[i] = root + normal * (length * s) + side * (0.25f * length * s * s);
            finite = finite && std::isfinite(hair[i].x) && std::isfinite(hair[i].y) &&
                     std::isfinite(hair[i].z);
        }
        // Must follow the loop, as it needs vertices 1 and 2. In (P0 + 4 P1 + P2) / 6 it cancels
        // P2 and leaves exactly P1, the root.
        hair[0] = 2.0f * hair[1] - hair[2];
        if (!finite || !std::isfinite(hair[0].x + hair[0].y + hair[0].z))
        {
            continue;
        }

        verticesPerCurve->writable().push_back(kHairVertices);
        for (size_t i = 0; i < hair.size(); ++i)
        {
            p->writable().push_back(hair[i]);
            // Vertex 0 is handled apart because i - 1 would wrap around in size_t. The factors on
            // rootWidth are 1, 1, 0.775, 0.55, 0.325 and 0.1.
            const float s = i == 0 ? 0.0f : float(i - 1) / float(hair.size() - 2);
            widths->writable().push_back(rootWidth * (1.0f - 0.9f * s));
        }
    }

    VornScene::CurvesPrimitivePtr curves =
        new VornScene::CurvesPrimitive(verticesPerCurve, Vorn::CubicBasisf::bSpline(), false, p);
    curves->variables["width"] = PrimitiveVariable(PrimitiveVariable::Vertex, widths);
    return curves;
}

foundation::auto_release_ptr<renderer::CurveObject>
Hair::growAndConvert(const std::string& name, const VornScene::MeshPrimitive& mesh)
{
    const VornScene::CurvesPrimitivePtr hair = grow(mesh);
    // Refers into `hair`, which therefore has to stay alive while the widths are read.
    const std::vector<float>& widths =
        hair->variableData<Vorn::FloatVectorData>("width", PrimitiveVariable::Vertex)->readable();
    std::cout << "Hair over mesh \"" << name << "\": " << hair->numCurves()
              << " B-spline strands of " << kHairVertices << " vertices";
    // With no hairs, minmax_element would return end iterators, which must not be dereferenced.
    if (!widths.empty())
    {
        const auto [thinnest, widest] = std::minmax_element(widths.begin(), widths.end());
        std::cout << ", widths " << *widest << " to " << *thinnest << " (root to tip)";
    }
    std::cout << "\n";

    // The clock starts after growing and printing, so the throughput covers the conversion only.
    const auto start = std::chrono::steady_clock::now();
    foundation::auto_release_ptr<renderer::CurveObject> curves(
        VornAppleseed::CurvesAlgo::convert(hair.get()));
    const auto time = std::chrono::steady_clock::now() - start;
    // Adds linear and cubic segments, whichever the object stores. A strand of 6 vertices has 6 -
    // 3 = 3 cubic windows, so 300 strands make 900 segments.
    const size_t segments = curves->get_curve1_count() + curves->get_curve3_count();
    std::cout << "  curve object \"" << curves->get_name() << "\": basis "
              << basisName(curves->get_basis()) << ", " << segments << " segments";
    // The object turns every B-spline window into Bezier form as it stores it.
    if (curves->get_curve3_count() > 0)
    {
        std::cout << ", stored as cubic Bezier curves";
    }
    std::cout << "\nHair conversion: " << Throughput::text(segments, "segments", time) << "\n";
    return curves;
}
