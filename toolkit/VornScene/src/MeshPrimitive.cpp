/*
 * Stores polygon faces as a list of sizes and a flat list of vertex ids, with optional sharp
 * creases and corners that refer to the same ids. The constructor validates the faces and derives
 * the vertex count and the smallest and largest face size, which stay fixed afterwards. Creases
 * and corners are set later and checked against that vertex count, so their ids can only name
 * vertices the faces already span. Each setter validates everything before storing, so a refused
 * call leaves the previous values in place.
 */
#include "VornScene/MeshPrimitive.h"

#include "Vorn/Exception.h"

#include <boost/format.hpp>

#include <algorithm>
#include <limits>

namespace VornScene
{

namespace
{

// One empty array, created on first use and shared by every mesh without creases or corners.
// Thanks to it those members are not null, and the accessors and comparisons can dereference them
// without a test.
const Vorn::ConstIntVectorDataPtr& noInts()
{
    static const Vorn::ConstIntVectorDataPtr empty = new Vorn::IntVectorData();
    return empty;
}

const Vorn::ConstFloatVectorDataPtr& noFloats()
{
    static const Vorn::ConstFloatVectorDataPtr empty = new Vorn::FloatVectorData();
    return empty;
}

// Throws unless every id is a vertex of a mesh of `vertexCount` vertices.
void checkVertexIds(const char* function, const std::vector<int>& ids, size_t vertexCount)
{
    for (size_t i = 0; i < ids.size(); ++i)
    {
        // The limit is the largest id used by a face plus one, so an id that no face uses still
        // passes if it is below that: faces using ids 0, 1 and 5 make 6 vertices, and 3 is
        // accepted.
        if (ids[i] < 0 || size_t(ids[i]) >= vertexCount)
        {
            throw Vorn::Exception(boost::format("MeshPrimitive::%1%: vertex id %2% at position %3% "
                                                "is outside the mesh's %4% vertices") %
                                  function % ids[i] % i % vertexCount);
        }
    }
}

// Throws unless every sharpness is 0 or more (so not a number is refused too).
void checkSharpnesses(const char* function, const std::vector<float>& sharpnesses)
{
    for (size_t i = 0; i < sharpnesses.size(); ++i)
    {
        // Written as a negated >= because a comparison with not a number is false; a plain < 0
        // test would let it through. Infinity is accepted.
        if (!(sharpnesses[i] >= 0.0f))
        {
            throw Vorn::Exception(
                boost::format(
                    "MeshPrimitive::%1%: sharpness %2% at position %3% must be 0 or more") %
                function % sharpnesses[i] % i);
        }
    }
}

} // namespace

MeshPrimitive::MeshPrimitive(Vorn::ConstIntVectorDataPtr verticesPerFace,
                             Vorn::ConstIntVectorDataPtr vertexIds,
                             const std::string& interpolation, Vorn::V3fVectorDataPtr p)
    : m_interpolation(interpolation), m_creaseLengths(noInts()), m_creaseIds(noInts()),
      m_creaseSharpnesses(noFloats()), m_cornerIds(noInts()), m_cornerSharpnesses(noFloats()),
      m_numVertices(0), m_minVerticesPerFace(0), m_maxVerticesPerFace(0)
{
    if (!verticesPerFace || !vertexIds)
    {
        throw Vorn::Exception("MeshPrimitive: verticesPerFace and vertexIds must not be null");
    }

    const std::vector<int>& sizes = verticesPerFace->readable();
    const std::vector<int>& ids = vertexIds->readable();
    size_t numIds = 0;
    // Only a mesh with faces starts from the largest int, so that the first face lowers it; a mesh
    // without faces keeps 0 for both its minimum and its maximum.
    if (!sizes.empty())
    {
        m_minVerticesPerFace = std::numeric_limits<int>::max();
    }
    for (size_t face = 0; face < sizes.size(); ++face)
    {
        const int size = sizes[face];
        if (size < 3)
        {
            throw Vorn::Exception(
                boost::format("MeshPrimitive: face %1% has %2% vertices; faces need at least 3") %
                face % size);
        }
        numIds += size_t(size);
        m_minVerticesPerFace = std::min(m_minVerticesPerFace, size);
        m_maxVerticesPerFace = std::max(m_maxVerticesPerFace, size);
    }
    // Sizes 4 and 3 need exactly 7 ids. Code that steps through the ids face by face, as
    // triangulate does, depends on this match and checks no bounds itself.
    if (numIds != ids.size())
    {
        throw Vorn::Exception(
            boost::format(
                "MeshPrimitive: the face sizes add up to %1% vertex ids but %2% are given") %
            numIds % ids.size());
    }
    // The vertex count comes from the ids and not from the points: ids 0, 1, 2, 7 give 8 vertices,
    // the unused 3 to 6 included. Without ids it stays 0.
    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (ids[i] < 0)
        {
            throw Vorn::Exception(
                boost::format("MeshPrimitive: vertex id %1% at position %2% is negative") % ids[i] %
                i);
        }
        // Counted in size_t: the largest int id plus one does not fit an int.
        m_numVertices = std::max(m_numVertices, size_t(ids[i]) + 1);
    }

    // Copies are kept so that later edits to the caller's arrays cannot put them out of step with
    // the counts derived above.
    m_verticesPerFace = verticesPerFace->copy();
    m_vertexIds = vertexIds->copy();
    if (p)
    {
        variables["P"] = PrimitiveVariable(PrimitiveVariable::Vertex, std::move(p));
    }
}

MeshPrimitive::~MeshPrimitive() = default;

const Vorn::IntVectorData* MeshPrimitive::verticesPerFace() const
{
    return m_verticesPerFace.get();
}

const Vorn::IntVectorData* MeshPrimitive::vertexIds() const
{
    return m_vertexIds.get();
}

const std::string& MeshPrimitive::interpolation() const
{
    return m_interpolation;
}

const Vorn::IntVectorData* MeshPrimitive::creaseLengths() const
{
    return m_creaseLengths.get();
}

const Vorn::IntVectorData* MeshPrimitive::creaseIds() const
{
    return m_creaseIds.get();
}

const Vorn::FloatVectorData* MeshPrimitive::creaseSharpnesses() const
{
    return m_creaseSharpnesses.get();
}

// Creases of 3 and 2 vertices hold 5 ids, and 5 - 2 gives 3 edges: two in the first and one in the
// second.
size_t MeshPrimitive::numCreaseEdges() const
{
    // The lengths add up to the number of ids, each crease having one edge fewer than ids.
    return m_creaseIds->readable().size() - m_creaseLengths->readable().size();
}

// `edge` counts through all creases, not within one. For creases of 3 and 2 vertices, the second
// crease's edge is edge 2: with 2 sharpnesses it reads entry 1 (its crease), with 3 it reads entry
// 2. If every crease has a single edge both numberings agree, so the choice does not matter.
// Neither index is checked; the caller must stay within the stored creases.
float MeshPrimitive::creaseEdgeSharpness(size_t crease, size_t edge) const
{
    const std::vector<float>& sharpnesses = m_creaseSharpnesses->readable();
    return sharpnesses[sharpnesses.size() == m_creaseLengths->readable().size() ? crease : edge];
}

// Replaces all creases at once. Empty arrays are accepted and leave the mesh without creases.
void MeshPrimitive::setCreases(Vorn::ConstIntVectorDataPtr lengths, Vorn::ConstIntVectorDataPtr ids,
                               Vorn::ConstFloatVectorDataPtr sharpnesses)
{
    if (!lengths || !ids || !sharpnesses)
    {
        throw Vorn::Exception("MeshPrimitive::setCreases: lengths, ids and sharpnesses must not be "
                              "null");
    }
    const std::vector<int>& sizes = lengths->readable();
    size_t numIds = 0;
    for (size_t crease = 0; crease < sizes.size(); ++crease)
    {
        // Two vertices make one edge. The minimum also keeps the edge count below, ids less
        // creases, from going under zero.
        if (sizes[crease] < 2)
        {
            throw Vorn::Exception(boost::format("MeshPrimitive::setCreases: crease %1% has %2% "
                                                "vertices; creases need at least 2") %
                                  crease % sizes[crease]);
        }
        numIds += size_t(sizes[crease]);
    }
    if (numIds != ids->readable().size())
    {
        throw Vorn::Exception(boost::format("MeshPrimitive::setCreases: the crease lengths add up "
                                            "to %1% vertex ids but %2% are given") %
                              numIds % ids->readable().size());
    }
    checkVertexIds("setCreases", ids->readable(), m_numVertices);
    const size_t edges = numIds - sizes.size();
    const size_t count = sharpnesses->readable().size();
    // Creases of 3 and 2 vertices take either 2 sharpnesses or 3. The form used is not stored:
    // creaseEdgeSharpness() tells it again from the array's size.
    if (count != sizes.size() && count != edges)
    {
        throw Vorn::Exception(boost::format("MeshPrimitive::setCreases: %1% sharpnesses for %2% "
                                            "creases of %3% edges; give one per crease or one per "
                                            "edge") %
                              count % sizes.size() % edges);
    }
    checkSharpnesses("setCreases", sharpnesses->readable());
    m_creaseLengths = lengths->copy();
    m_creaseIds = ids->copy();
    m_creaseSharpnesses = sharpnesses->copy();
}

// The three arrays are reset together because the edge count and the sharpness lookup compare
// their sizes with one another.
void MeshPrimitive::removeCreases()
{
    m_creaseLengths = noInts();
    m_creaseIds = noInts();
    m_creaseSharpnesses = noFloats();
}

const Vorn::IntVectorData* MeshPrimitive::cornerIds() const
{
    return m_cornerIds.get();
}

const Vorn::FloatVectorData* MeshPrimitive::cornerSharpnesses() const
{
    return m_cornerSharpnesses.get();
}

// Corners pair ids and sharpnesses by position, so the two arrays must have equal length; there is
// no shared-value form as there is for creases.
void MeshPrimitive::setCorners(Vorn::ConstIntVectorDataPtr ids,
                               Vorn::ConstFloatVectorDataPtr sharpnesses)
{
    if (!ids || !sharpnesses)
    {
        throw Vorn::Exception("MeshPrimitive::setCorners: ids and sharpnesses must not be null");
    }
    if (ids->readable().size() != sharpnesses->readable().size())
    {
        throw Vorn::Exception(
            boost::format("MeshPrimitive::setCorners: %1% ids but %2% sharpnesses are given") %
            ids->readable().size() % sharpnesses->readable().size());
    }
    checkVertexIds("setCorners", ids->readable(), m_numVertices);
    checkSharpnesses("setCorners", sharpnesses->readable());
    m_cornerIds = ids->copy();
    m_cornerSharpnesses = sharpnesses->copy();
}

void MeshPrimitive::removeCorners()
{
    m_cornerIds = noInts();
    m_cornerSharpnesses = noFloats();
}

size_t MeshPrimitive::numFaces() const
{
    return m_verticesPerFace->readable().size();
}

int MeshPrimitive::minVerticesPerFace() const
{
    return m_minVerticesPerFace;
}

int MeshPrimitive::maxVerticesPerFace() const
{
    return m_maxVerticesPerFace;
}

// A plane of 2 x 1 quads has 2 Uniform values, 6 Vertex or Varying values and 8 FaceVarying ones,
// one for each entry of the id list. Invalid gives 0.
size_t MeshPrimitive::variableSize(PrimitiveVariable::Interpolation interpolation) const
{
    switch (interpolation)
    {
    case PrimitiveVariable::Constant:
        return 1;
    case PrimitiveVariable::Uniform:
        return numFaces();
    case PrimitiveVariable::Vertex:
    case PrimitiveVariable::Varying:
        return m_numVertices;
    case PrimitiveVariable::FaceVarying:
        return m_vertexIds->readable().size();
    case PrimitiveVariable::Invalid:
        break;
    }
    return 0;
}

// The vertex count and face size limits are left out because they follow from the sizes and ids.
// Creases are compared as stored: one sharpness per crease does not equal the same value written
// out per edge.
bool MeshPrimitive::isEqualTo(const Vorn::Object* other) const
{
    if (!Primitive::isEqualTo(other))
    {
        return false;
    }
    const MeshPrimitive* mesh = static_cast<const MeshPrimitive*>(other);
    return m_interpolation == mesh->m_interpolation &&
           m_verticesPerFace->isEqualTo(mesh->m_verticesPerFace.get()) &&
           m_vertexIds->isEqualTo(mesh->m_vertexIds.get()) &&
           m_creaseLengths->isEqualTo(mesh->m_creaseLengths.get()) &&
           m_creaseIds->isEqualTo(mesh->m_creaseIds.get()) &&
           m_creaseSharpnesses->isEqualTo(mesh->m_creaseSharpnesses.get()) &&
           m_cornerIds->isEqualTo(mesh->m_cornerIds.get()) &&
           m_cornerSharpnesses->isEqualTo(mesh->m_cornerSharpnesses.get());
}

// Only the faces must match, since they decide how values pair up. Meshes that differ in
// interpolation, creases or corners still blend; a different type or different faces give null.
Vorn::ObjectPtr MeshPrimitive::linearInterpolate(const Vorn::Object* other, double x) const
{
    const MeshPrimitive* mesh = Vorn::runTimeCast<MeshPrimitive>(other);
    if (!mesh || !m_verticesPerFace->isEqualTo(mesh->m_verticesPerFace.get()) ||
        !m_vertexIds->isEqualTo(mesh->m_vertexIds.get()))
    {
        return nullptr;
    }
    return blendedCopy(mesh, x);
}

// Builds a grid of quads in the plane z = 0. Divisions (2, 1) give 3 columns and 2 rows of points,
// numbered 0 1 2 and 3 4 5, and the faces 0 1 4 3 and 1 2 5 4.
MeshPrimitivePtr MeshPrimitive::createPlane(const Imath::Box2f& bound, const Imath::V2i& divisions)
{
    // The point loops divide by both numbers, and a negative one would become a huge count when
    // converted to size_t.
    if (divisions.x < 1 || divisions.y < 1)
    {
        throw Vorn::Exception(
            boost::format("MeshPrimitive::createPlane: divisions (%1%, %2%) must be at least 1") %
            divisions.x % divisions.y);
    }
    const int columns = divisions.x + 1;
    Vorn::IntVectorDataPtr verticesPerFace = new Vorn::IntVectorData();
    Vorn::IntVectorDataPtr vertexIds = new Vorn::IntVectorData();
    Vorn::V3fVectorDataPtr p =
        new Vorn::V3fVectorData(std::vector<Imath::V3f>(), Vorn::GeometricData::Point);
    std::vector<int>& sizes = verticesPerFace->writable();
    std::vector<int>& ids = vertexIds->writable();
    std::vector<Imath::V3f>& points = p->writable();
    sizes.assign(size_t(divisions.x) * size_t(divisions.y), 4);
    ids.reserve(sizes.size() * 4);
    points.reserve(size_t(columns) * size_t(divisions.y + 1));

    const Imath::V2f size = bound.size();
    // Points are laid out row by row with x running fastest, the order the face loop relies on.
    // Each is computed from the minimum instead of by adding steps, so rounding does not build up
    // across the grid.
    for (int row = 0; row <= divisions.y; ++row)
    {
        const float y = bound.min.y + size.y * float(row) / float(divisions.y);
        for (int column = 0; column < columns; ++column)
        {
            points.emplace_back(bound.min.x + size.x * float(column) / float(divisions.x), y, 0.0f);
        }
    }
    // Counter-clockwise seen from +z, so the faces point up.
    for (int row = 0; row < divisions.y; ++row)
    {
        for (int column = 0; column < divisions.x; ++column)
        {
            // The face's lower-left point; adding `columns` moves one row up.
            const int corner = row * columns + column;
            ids.insert(ids.end(), {corner, corner + 1, corner + columns + 1, corner + columns});
        }
    }
    // The last face uses the last point, so the vertex count the constructor derives equals the
    // number of points.
    return new MeshPrimitive(verticesPerFace, vertexIds, "linear", p);
}

Vorn::ObjectPtr MeshPrimitive::doCopy() const
{
    return new MeshPrimitive(*this);
}

} // namespace VornScene
