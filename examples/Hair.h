#ifndef VORNAPPLESEED_EXAMPLES_HAIR_H
#define VORNAPPLESEED_EXAMPLES_HAIR_H

// Hairs grown over a mesh, as toolkit curves: the example's stand-in for the groomed fur a
// renderer back-end meets; and their conversion into an appleseed curve object, reported.
//
// Hair h of kHairCount grows from face (h * faces) / kHairCount, a regular pick of faces in their
// order, at a point of one triangle of the face's fan (v0, vk, vk+1) that an evenly spread
// sequence chooses, so that the same mesh always gives the same hairs. It grows along the normal
// there, of length kHairLength of the diagonal of the mesh's bound, bending sideways (a quarter of
// its length at the tip, in a direction that turns from hair to hair). The normal is the mesh's
// "N" interpolated at the root when "N" is usable (Vorn::V3fVectorData, Constant, Uniform, Vertex,
// Varying or FaceVarying, indexed or not, holding a value for every element), and where it gives a
// direction there; otherwise the face's own (Newell's, from its winding: counter-clockwise faces
// point towards the viewer). A face with fewer positions than its vertex ids need, or without a
// direction of its own where one is needed (no area), grows no hair: the count can then be below
// kHairCount, down to none.
//
// Each hair is one open B-spline curve (Vorn::CubicBasisf::bSpline()) of kHairVertices vertices
// ("P", Vertex), starting at its root: the first vertex mirrors the third about the second, which
// is the root, and a B-spline through such a start begins there. "width" (Vertex,
// Vorn::FloatVectorData) tapers from kHairRootWidth of the hair's length at the root to a tenth of
// that at the tip.

#include "VornScene/CurvesPrimitive.h"
#include "VornScene/MeshPrimitive.h"

#include "foundation/utility/autoreleaseptr.h"

#include <string>

namespace renderer
{
class CurveObject;
} // namespace renderer

namespace Hair
{

constexpr int kHairCount = 300;
constexpr int kHairVertices = 6;
// Fractions: of the mesh's bound diagonal, and of the hair's length.
constexpr float kHairLength = 0.05f;
constexpr float kHairRootWidth = 0.04f;

// The hairs of `mesh`, as described above. Needs the toolkit only.
VornScene::CurvesPrimitivePtr grow(const VornScene::MeshPrimitive& mesh);

// Grows the hairs of `mesh` (named `name` in the model), converts them with the library and
// reports both on standard output: the strands and their widths, the curve object's name, basis
// and segments, and the conversion's throughput. Exceptions of the conversion pass through.
foundation::auto_release_ptr<renderer::CurveObject>
growAndConvert(const std::string& name, const VornScene::MeshPrimitive& mesh);

} // namespace Hair

#endif // VORNAPPLESEED_EXAMPLES_HAIR_H
