#ifndef VORNAPPLESEED_CURVES_ALGO_H
#define VORNAPPLESEED_CURVES_ALGO_H

#include "VornAppleseed/Export.h"

namespace VornScene
{
class CurvesPrimitive;
} // namespace VornScene

namespace renderer
{
class CurveObject;
} // namespace renderer

// Curves primitives (hair, fur, grass, fibres) to appleseed curve objects.
//
// Principles: the result is a new renderer::CurveObject named "curves", with no parameters, that
// the caller owns and destroys with release(). The curves are only read. Each segment of the
// toolkit's curves becomes one segment of the curve object, in curve order and, within a curve,
// segment order: a linear segment with its two ends, or a cubic window of four control points that
// the object itself turns into Bezier form. Every control point carries a width (the curve's full
// width there), an opacity and a colour. Only a missing or unusable "P", an unsupported basis or a
// null argument is fatal: unusable optional data ("width", "Cs", "Os") is reported with Vorn::msg
// at warning level, context "ToAppleseedCurvesConverter::doConversion", at most one warning per
// variable in the order width, Cs, Os, and replaced by its default. A failure throws
// Vorn::Exception before anything is created. No state, no locks: concurrent calls on different
// curves are independent. appleseed 2.1's curve objects have no motion, and no material slots (an
// instance uses its first material mapping).
//
// Widths: every width the library hands to appleseed is finite and 0 or more. What appleseed
// stores of a B-spline or Catmull-Rom window is its own change of basis of those widths, which
// can go below 0: a Catmull-Rom width curve overshoots between control points where the widths
// change quickly (a window of widths 1, 0, 0, 0 stores the Bezier widths 0, -1/6, 0, 0), and
// appleseed's matrices, written to five decimals, leave traces of about -5e-6 of a width where
// B-spline widths fall to 0 (the same window as a B-spline stores 1/6, -5e-6, 0, 0). Linear and
// Bezier widths are stored as pushed.
//
// Thrown:
// - "Curves primitive is null."
// - "CurvesPrimitive has an unsupported basis: step <s>, matrix [<16 numbers, row by row>]."
// - "CurvesPrimitive does not have \"P\" primitive variable of interpolation type Vertex."
// - "CurvesPrimitive \"P\" primitive variable has <k> values where the curves have <n> vertices."
// - the toolkit's accessor's own message for a Vertex "P" with an index array.
//
// Warned (<what> is what the variable would have given: widths, colours or opacities):
// - "Variable \"<name>\" has unsupported type \"<type name>\" (expected FloatVectorData or
//   FloatData)." ("width" and "Os"; "Cs" expects Color3fVectorData or Color3fData)
// - "Variable \"<name>\" has unsupported interpolation type - not generating <what>."
// - "Variable \"<name>\" has <k> values where <n> are needed - not generating <what>."
// - "Variable \"<name>\" has <k> indices where <n> are needed - not generating <what>."
// - "Variable \"<name>\" has index <i> at position <p> outside its <n> values - not generating
//   <what>."
// - "Variable \"width\" has values that are negative or not finite - <k> of <n> widths
//   stored as 0."
// - "Variable \"Os\" has values that are not within 0 to 1 - <k> of <n> opacities clamped to 0 to
//   1."

namespace VornAppleseed
{
namespace CurvesAlgo
{

// The curve object of `curves`. Its basis follows the toolkit's, which must be one of the four
// standard ones exactly: linear gives foundation::CurveBasis::Linear, one curve-1 segment per
// toolkit segment (its two vertices); bezier, bSpline and catmullRom give Bezier, BSpline and
// CatmullRom, one curve-3 window per segment (its four vertices, taken modulo the curve's vertex
// count when it is periodic, so that the last segments close the curve). The basis is pushed
// first, then the segment count, then the one reservation of that many segments, then each
// segment once. "P": Vertex three-float vector data, not indexed, at least one value per vertex
// (values past the vertex count are not read). Variables, each indexed or not, with more values
// than needed allowed:
// - "width" (float; default 1): Constant, Vertex (a width per control point), or Varying (a width
//   per segment end, running linearly along the segment);
// - "Cs" (colour; default (1, 1, 1)) and "Os" (float opacity; default 1): the same, and Uniform (a
//   value per curve) too;
// - Constant and Uniform data may also be a single value (FloatData, Color3fData).
// Varying values make windows that give that linear run from a to b: (a, b) for linear segments,
// (a, a + (b - a) / 3, a + 2 (b - a) / 3, b) for Bezier ones, and (2a - b, a, b, 2b - a) for
// B-spline and Catmull-Rom ones, whose outer widths are clamped to 0 (and to the largest float):
// where one end of such a segment is more than twice as wide as the other, its width runs wider
// than linearly near the thin end, and a B-spline segment starts there at (4a + b) / 6 in place
// of a (a Catmull-Rom segment keeps both ends). Widths that are negative or not finite become 0
// and opacities are clamped to 0 to 1 (not-a-number to 0), each with one warning that counts the
// variable's values that changed; colours are stored as given. Throws and warns the texts above;
// exceptions from appleseed or memory exhaustion pass through after the curve object has been
// released.
VORNAPPLESEED_API renderer::CurveObject* convert(const VornScene::CurvesPrimitive* curves);

} // namespace CurvesAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_CURVES_ALGO_H
