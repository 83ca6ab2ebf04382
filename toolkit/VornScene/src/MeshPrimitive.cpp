#include "VornScene/MeshPrimitive.h"

#include "Vorn/Exception.h"

#include <boost/format.hpp>

#include <algorithm>
#include <limits>

namespace VornScene
{

MeshPrimitive::MeshPrimitive(Vorn::ConstIntVectorDataPtr verticesPerFace,
                             Vorn::ConstIntVectorDataPtr vertexIds,
                             const std::string& interpolation, Vorn::V3fVectorDataPtr p)
    : m_interpolation(interpolation), m_numVertices(0), m_minVerticesPerFace(0),
      m_maxVerticesPerFace(0)
{
    if (!verticesPerFace || !vertexIds)
    {
        throw Vorn::Exception("MeshPrimitive: verticesPerFace and vertexIds must not be null");
    }

    const std::vector<int>& sizes = verticesPerFace->readable();
    const std::vector<int>& ids = vertexIds->readable();
    size_t numIds = 0;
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
    if (numIds != ids.size())
    {
        throw Vorn::Exception(
            boost::format(
                "MeshPrimitive: the face sizes add up to %1% vertex ids but %2% are given") %
            numIds % ids.size());
    }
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

bool MeshPrimitive::isEqualTo(const Vorn::Object* other) const
{
    if (!Primitive::isEqualTo(other))
    {
        return false;
    }
    const MeshPrimitive* mesh = static_cast<const MeshPrimitive*>(other);
    return m_interpolation == mesh->m_interpolation &&
           m_verticesPerFace->isEqualTo(mesh->m_verticesPerFace.get()) &&
           m_vertexIds->isEqualTo(mesh->m_vertexIds.get());
}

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

MeshPrimitivePtr MeshPrimitive::createPlane(const Imath::Box2f& bound, const Imath::V2i& divisions)
{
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
            const int corner = row * columns + column;
            ids.insert(ids.end(), {corner, corner + 1, corner + columns + 1, corner + columns});
        }
    }
    return new MeshPrimitive(verticesPerFace, vertexIds, "linear", p);
}

Vorn::ObjectPtr MeshPrimitive::doCopy() const
{
    return new MeshPrimitive(*this);
}

} // namespace VornScene
