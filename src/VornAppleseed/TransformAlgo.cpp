#include "VornAppleseed/TransformAlgo.h"

#include "MessageText.h"

#include "Vorn/Exception.h"

#include "renderer/api/utility.h"

#include <Imath/ImathMatrix.h>

#include <cstddef>

namespace
{

void doMakeTransform(const Imath::Matrix44<float>& matrix, foundation::Transform<double>& transform)
{
    // Inverting the widened input, rather than widening a float inverse, keeps the inverse as
    // accurate as double allows; false asks Imath for the identity instead of an exception when
    // the matrix is singular.
    const Imath::Matrix44<double> widened(matrix);
    const Imath::Matrix44<double> inverse = widened.inverse(false);

    foundation::Matrix4d localToParent;
    foundation::Matrix4d parentToLocal;
    for (size_t i = 0; i < 4; ++i)
    {
        for (size_t j = 0; j < 4; ++j)
        {
            localToParent(i, j) = widened[j][i];
            parentToLocal(i, j) = inverse[j][i];
        }
    }
    transform.set_local_to_parent(localToParent);
    transform.set_parent_to_local(parentToLocal);
}

// The vector and set forms differ only in the order their container walks the times.
template <typename Times>
void doMakeTransformSequence(const Times& times,
                             const std::vector<Imath::Matrix44<float>>& matrices,
                             renderer::TransformSequence& sequence)
{
    // Checked before the sequence is cleared, so a refused call leaves the caller's keys intact.
    if (matrices.size() < times.size())
    {
        throw Vorn::Exception(VornAppleseed::MessageText::compose(
            "TransformAlgo::makeTransformSequence : ", times.size(), " times but only ",
            matrices.size(), " matrices"));
    }

    sequence.clear();
    foundation::Transform<double> transform;
    size_t k = 0;
    for (const float time : times)
    {
        doMakeTransform(matrices[k++], transform);
        sequence.set_transform(time, transform);
    }
}

} // namespace

void VornAppleseed::TransformAlgo::makeTransform(const Imath::Matrix44<float>& matrix,
                                                 foundation::Transform<double>& transform)
{
    doMakeTransform(matrix, transform);
}

void VornAppleseed::TransformAlgo::makeTransformSequence(const Imath::Matrix44<float>& matrix,
                                                         renderer::TransformSequence& sequence)
{
    foundation::Transform<double> transform;
    makeTransform(matrix, transform);
    sequence.clear();
    sequence.set_transform(0.0f, transform);
}

void VornAppleseed::TransformAlgo::makeTransformSequence(
    const std::vector<float>& times, const std::vector<Imath::Matrix44<float>>& matrices,
    renderer::TransformSequence& sequence)
{
    doMakeTransformSequence(times, matrices, sequence);
}

void VornAppleseed::TransformAlgo::makeTransformSequence(
    const std::set<float>& times, const std::vector<Imath::Matrix44<float>>& matrices,
    renderer::TransformSequence& sequence)
{
    doMakeTransformSequence(times, matrices, sequence);
}
