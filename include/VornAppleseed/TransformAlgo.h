#ifndef VORNAPPLESEED_TRANSFORM_ALGO_H
#define VORNAPPLESEED_TRANSFORM_ALGO_H

#include "VornAppleseed/Export.h"

#include "foundation/math/transform.h"

#include <Imath/ImathForward.h>

#include <set>
#include <vector>

namespace renderer
{
class TransformSequence;
} // namespace renderer

// Toolkit matrices to appleseed transforms.
//
// Principles: the toolkit's single-precision matrices are row-vector (p * M, translation in row 3);
// appleseed's transforms are double-precision pairs (local-to-parent, parent-to-local) in the
// column-vector convention. Each conversion writes the transpose of the input widened exactly to
// double, and the inverse computed in double from that widened input (not a widened
// single-precision inverse). A singular matrix is no error: its inverse is the identity. Times are
// passed to appleseed unchanged. Nothing is logged; no state is kept, so every function is safe to
// call from several threads on distinct outputs. Every argument is a reference, so there is no null
// to refuse ("<Argument> is null." is the library's rule for pointers).
//
// Thrown (the only message of the library that starts with its function's name; it stays so, as
// callers may match it):
// - "TransformAlgo::makeTransformSequence : <n> times but only <m> matrices"

namespace VornAppleseed
{
namespace TransformAlgo
{

// Overwrites both matrices of `transform` with the conversion of `matrix`. Never throws.
VORNAPPLESEED_API void makeTransform(const Imath::Matrix44<float>& matrix,
                                     foundation::Transform<double>& transform);

// Leaves `sequence` holding exactly one key: `matrix` converted, at time 0. Never throws.
VORNAPPLESEED_API void makeTransformSequence(const Imath::Matrix44<float>& matrix,
                                             renderer::TransformSequence& sequence);

// Leaves `sequence` holding one key per time, in index order: times[i] with matrices[i] converted.
// Matrices beyond the number of times are ignored; empty times leave the sequence empty. Repeated
// times are handed to appleseed as they come (it replaces the key of an equal time).
// Throws Vorn::Exception when there are fewer matrices than times, leaving `sequence` untouched.
VORNAPPLESEED_API void makeTransformSequence(const std::vector<float>& times,
                                             const std::vector<Imath::Matrix44<float>>& matrices,
                                             renderer::TransformSequence& sequence);

// As the vector form, with the times in ascending order: the k-th smallest time gets matrices[k].
// Throws Vorn::Exception when there are fewer matrices than times, leaving `sequence` untouched.
VORNAPPLESEED_API void makeTransformSequence(const std::set<float>& times,
                                             const std::vector<Imath::Matrix44<float>>& matrices,
                                             renderer::TransformSequence& sequence);

} // namespace TransformAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_TRANSFORM_ALGO_H
