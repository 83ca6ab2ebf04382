#ifndef VORNAPPLESEED_OPENSUBDIV_REFINEMENT_H
#define VORNAPPLESEED_OPENSUBDIV_REFINEMENT_H

// Private to the library, built with OpenSubdiv only: the refinement of Catmull-Clark cages into
// the polygon meshes that the conversion then reads.

#include "Vorn/Object.h"

#include <vector>

namespace VornScene
{
class MeshPrimitive;
} // namespace VornScene

namespace VornAppleseed
{

struct SubdivisionOptions;

namespace MeshAlgo
{
namespace Detail
{

// The samples of one mesh refined `options.level` times (1 to 8) with one OpenSubdiv topology
// refiner, made of the first sample's faces, creases and corners: new "linear" meshes with the
// refined faces, "P", and the "uv", "N" and "uTangent" that the conversion reads (the first
// sample's "uv" only, as keys have none), in sample order. Empty, after a warning, when the cage
// cannot be refined and is to be converted as it is; empty too, without a word, when it has no
// faces. Throws Vorn::Exception where the conversion of the cage would (no usable "P", a vertex
// id outside it, a key that does not fit the first sample), and when the refined mesh would have
// more faces than can be indexed. Preconditions: `samples` is not empty, and holds mesh
// primitives.
std::vector<Vorn::ObjectPtr>
refineWithOpenSubdiv(const std::vector<const VornScene::MeshPrimitive*>& samples,
                     const SubdivisionOptions& options);

} // namespace Detail
} // namespace MeshAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_OPENSUBDIV_REFINEMENT_H
