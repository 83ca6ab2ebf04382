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
//
// The surface scheme, interpolation(), says how a renderer reads the faces: "linear" as the
// polygons themselves, "catmullClark" as the cage of a Catmull-Clark subdivision surface. For
// subdivision the mesh also keeps creases (chains of edges made sharper, each chain given by its
// vertex ids in order, with one sharpness for the whole chain or one per edge) and corners
// (vertices made sharper, each with its sharpness); a sharpness of 0 is smooth, 10 and above is
// infinitely sharp. Their setters check them against the topology, so every reader may rely on them
// too; they are empty until set.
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

    // Creases: creaseLengths()[c] vertex ids of creaseIds() in order make crease c, its edges the
    // pairs of successive ids; creaseSharpnesses() holds one value per crease or one per crease
    // edge, in the same order. Never null; empty without creases.
    const Vorn::IntVectorData* creaseLengths() const;
    const Vorn::IntVectorData* creaseIds() const;
    const Vorn::FloatVectorData* creaseSharpnesses() const;
    // The number of crease edges: the sum of (length - 1) over the creases.
    size_t numCreaseEdges() const;
    // The sharpness of crease edge `edge` (counted over all creases in order), an edge of crease
    // `crease`, whichever way the sharpnesses are given. Precondition: both in range and matching.
    float creaseEdgeSharpness(size_t crease, size_t edge) const;

    // Replaces the creases (the arrays are copied cheaply, as the topology's). Throws
    // Vorn::Exception, keeping the creases it had, when an array is null, a length is below 2, the
    // lengths do not add up to the number of ids, an id is negative or not below the mesh's vertex
    // count (variableSize(Vertex)), there is neither one sharpness per crease nor one per crease
    // edge, or a sharpness is below 0 or not a number.
    void setCreases(Vorn::ConstIntVectorDataPtr lengths, Vorn::ConstIntVectorDataPtr ids,
                    Vorn::ConstFloatVectorDataPtr sharpnesses);
    void removeCreases();

    // Corners: vertex cornerIds()[i] with sharpness cornerSharpnesses()[i]. Never null; empty
    // without corners.
    const Vorn::IntVectorData* cornerIds() const;
    const Vorn::FloatVectorData* cornerSharpnesses() const;

    // Replaces the corners. Throws Vorn::Exception, keeping the corners it had, when an array is
    // null, the arrays differ in length, an id is negative or not below the mesh's vertex count, or
    // a sharpness is below 0 or not a number.
    void setCorners(Vorn::ConstIntVectorDataPtr ids, Vorn::ConstFloatVectorDataPtr sharpnesses);
    void removeCorners();

    size_t numFaces() const;
    // The smallest and largest face sizes; 0 for a mesh without faces.
    int minVerticesPerFace() const;
    int maxVerticesPerFace() const;

    // Constant 1, Uniform the face count, Vertex and Varying the largest vertex id + 1 (0 without
    // faces), FaceVarying the number of vertex ids, Invalid 0.
    size_t variableSize(PrimitiveVariable::Interpolation interpolation) const override;

    // Same topology, interpolation, creases, corners and variables.
    bool isEqualTo(const Vorn::Object* other) const override;

    // The blend at `x` of this mesh (x = 0) and `other` (x = 1): a copy of this mesh (its scheme,
    // creases and corners included) whose variables are blended variable by variable with
    // Vorn::linearObjectInterpolation where `other` has a variable of the same name and
    // interpolation, the same index array (or none) and data that can be blended; every other
    // variable is this mesh's. Null when `other` is not a mesh,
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
    Vorn::ConstIntVectorDataPtr m_creaseLengths;
    Vorn::ConstIntVectorDataPtr m_creaseIds;
    Vorn::ConstFloatVectorDataPtr m_creaseSharpnesses;
    Vorn::ConstIntVectorDataPtr m_cornerIds;
    Vorn::ConstFloatVectorDataPtr m_cornerSharpnesses;
    size_t m_numVertices;
    int m_minVerticesPerFace;
    int m_maxVerticesPerFace;
};

} // namespace VornScene

#endif // VORNSCENE_MESHPRIMITIVE_H
