#ifndef VORNAPPLESEED_OPENSUBDIV_REFINEMENT_H
#define VORNAPPLESEED_OPENSUBDIV_REFINEMENT_H

// Private to the library, built with OpenSubdiv only: the refinement of Catmull-Clark cages into
// the polygon meshes that the conversion then reads. The cage's topology goes to OpenSubdiv and
// its refined faces come back through OpenSubdivTopology.h, the variables' values are refined on
// them through OpenSubdivValues.h; this is the plan of what becomes of each variable, and the
// motion samples refined through one topology refiner. Its own warnings and refusals:
// - "Variable \"<name>\" has <k> values where <n> are needed - not generating <what>." and the
//   other coverage warnings of VariableChecks.h, for a variable of the first sample left out
// - "MeshPrimitive \"P\" primitive variable has different number of values than first
//   deformation sample."
// - "MeshPrimitive \"<name>\" primitive variable has different interpolation than first
//   deformation sample."
// - "Variable \"P\"[ of motion sample <i>] has values that are not finite - <k> of <n> cage
//   points, which reach <m> of <r> refined points."
// - "Subdivision level <n> would make <k> faces, more than the <limit> that can be indexed."
// - "Subdivision level <n> would make <k> vertices, more than the <limit> that can be indexed."
// - "Subdivision level <n> would need about <k> bytes of memory at its peak, more than the budget
//   of <b> bytes." (RefinementCost.h)
// - the topology's warnings and refusals (OpenSubdivTopology.h), and the conversion's refusals of a
//   mesh without a usable "P" or with a vertex id beyond it (MeshConversion.h)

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
// id outside it, a key that does not fit the first sample), when the refined mesh would have
// more faces or vertices than can be indexed, and when the refinement would take more memory
// than the options' budget. Preconditions: `samples` is not empty, and holds mesh primitives.
std::vector<Vorn::ObjectPtr>
refineWithOpenSubdiv(const std::vector<const VornScene::MeshPrimitive*>& samples,
                     const SubdivisionOptions& options);

} // namespace Detail
} // namespace MeshAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_OPENSUBDIV_REFINEMENT_H
