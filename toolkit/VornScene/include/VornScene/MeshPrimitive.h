#ifndef VORNSCENE_MESHPRIMITIVE_H
#define VORNSCENE_MESHPRIMITIVE_H

#include "VornScene/Primitive.h"

#include "Vorn/GeometricTypedData.h"
#include "Vorn/TypedData.h"

#include <Imath/ImathBox.h>
#include <Imath/ImathVec.h>

#include <string>

namespace VornScene
{

class MeshPrimitive;
VORN_DECLARE_PTR(MeshPrimitive)

// A polygon mesh: faces given by their vertex counts, and the vertex ids of all faces one after
// the other. The topology is checked once, by the constructor, and cannot change afterwards, so
// every reader may rely on it: each face has at least 3 vertices, the counts add up to the number
// of ids, and no id is negative. Variables are not checked against it.
class MeshPrimitive : public Primitive
{
public:
    VORN_DECLARE_OBJECT(MeshPrimitive, Primitive, Vorn::MeshPrimitiveTypeId);

    // A mesh of `verticesPerFace` faces over `vertexIds`; the two arrays are copied (cheaply: the
    // storage is copy-on-write), so later writes by the caller do not reach the mesh.
    // `interpolation` names the surface scheme ("linear" for polygons) and is kept as given. When
    // `p` is given it is stored as the Vertex variable "P", shared with the caller. Throws
    // Vorn::Exception when an array is null, a face has fewer than 3 vertices, an id is negative or
    // the face sizes do not add up to the number of ids.
    MeshPrimitive(Vorn::ConstIntVectorDataPtr verticesPerFace,
                  Vorn::ConstIntVectorDataPtr vertexIds,
                  const std::string& interpolation = "linear", Vorn::V3fVectorDataPtr p = nullptr);
    MeshPrimitive(const MeshPrimitive& other) = default;

    const Vorn::IntVectorData* verticesPerFace() const;
    const Vorn::IntVectorData* vertexIds() const;
    const std::string& interpolation() const;

    size_t numFaces() const;
    // The smallest and largest face sizes; 0 for a mesh without faces.
    int minVerticesPerFace() const;
    int maxVerticesPerFace() const;

    // Constant 1, Uniform the face count, Vertex and Varying the largest vertex id + 1 (0 without
    // faces), FaceVarying the number of vertex ids, Invalid 0.
    size_t variableSize(PrimitiveVariable::Interpolation interpolation) const override;

    // Same topology, interpolation and variables.
    bool isEqualTo(const Vorn::Object* other) const override;

    // The blend at `x` of this mesh (x = 0) and `other` (x = 1): a copy of this mesh whose
    // variables are blended variable by variable with Vorn::linearObjectInterpolation where `other`
    // has a variable of the same name and interpolation, the same index array (or none) and data
    // that can be blended; every other variable is this mesh's. Null when `other` is not a mesh,
    // when the vertex counts per face or the vertex ids differ, or when a pair of variables of the
    // same name and interpolation holds vector data of different lengths.
    Vorn::ObjectPtr linearInterpolate(const Vorn::Object* other, double x) const override;

    // A flat mesh in the z = 0 plane covering `bound`, with `divisions` quads along x and y (at
    // least 1 each), and "P" (interpretation Point) in rows of increasing y. Throws Vorn::Exception
    // for divisions below 1.
    static MeshPrimitivePtr createPlane(const Imath::Box2f& bound,
                                        const Imath::V2i& divisions = Imath::V2i(1));

protected:
    ~MeshPrimitive() override;
    Vorn::ObjectPtr doCopy() const override;

private:
    Vorn::ConstIntVectorDataPtr m_verticesPerFace;
    Vorn::ConstIntVectorDataPtr m_vertexIds;
    std::string m_interpolation;
    size_t m_numVertices;
    int m_minVerticesPerFace;
    int m_maxVerticesPerFace;
};

} // namespace VornScene

#endif // VORNSCENE_MESHPRIMITIVE_H
