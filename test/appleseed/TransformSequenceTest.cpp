/*
 * Checks how a transform sequence stores its keys and how matrices are laid out. Keys go in
 * through set_transform(), which overwrites an entry of exactly the same time and otherwise
 * appends, and are read back by index. translation() supplies transforms that are told apart by
 * their x offset.
 */
#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "renderer/api/utility.h"

#include <gtest/gtest.h>

#include <stdexcept>

using foundation::Matrix4d;
using foundation::Transformd;

namespace
{

Transformd translation(const double x)
{
    Matrix4d forward = Matrix4d::make_identity();
    forward[3] = x;
    // The transform is given both directions, so this matrix has to stay the inverse of the
    // forward one: moving by -x undoes moving by x.
    Matrix4d backward = Matrix4d::make_identity();
    backward[3] = -x;
    return Transformd(forward, backward);
}

} // namespace

TEST(TransformSequence, ReplacesAnEqualTimeAndAppendsOthers)
{
    renderer::TransformSequence sequence;
    EXPECT_TRUE(sequence.empty());
    sequence.set_transform(1.0f, translation(1.0));
    sequence.set_transform(0.5f, translation(2.0));
    sequence.set_transform(1.0f, translation(3.0));     // replaces the first key in place
    sequence.set_transform(0.50001f, translation(4.0)); // not exactly equal: appended

    // Entries stay in insertion order and are not sorted by time, so 1.0 remains ahead of 0.5.
    const float expected_times[] = {1.0f, 0.5f, 0.50001f};
    const double expected_x[] = {3.0, 2.0, 4.0};
    ASSERT_EQ(sequence.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        float time = -1.0f;
        Transformd transform;
        sequence.get_transform(i, time, transform);
        EXPECT_EQ(time, expected_times[i]) << i;
        EXPECT_EQ(transform, translation(expected_x[i])) << i;
    }

    // Copied before clear(), to show that the copy keeps its own three keys.
    const renderer::TransformSequence copy(sequence);
    sequence.clear();
    EXPECT_TRUE(sequence.empty());
    EXPECT_EQ(copy.size(), 3u);
}

TEST(TransformSequence, ReadingPastTheEndThrows)
{
    renderer::TransformSequence sequence;
    sequence.set_transform(0.0f, Transformd::identity());
    float time;
    Transformd transform;
    EXPECT_THROW(sequence.get_transform(1, time, transform), std::out_of_range);
}

TEST(Matrix, IsRowMajorWithTranslationInTheLastColumn)
{
    double values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = i;
    const Matrix4d m = Matrix4d::from_array(values);
    EXPECT_EQ(m(0, 3), 3.0);
    EXPECT_EQ(m(3, 0), 12.0);
    // Row 1, column 3 is element 1 * 4 + 3 = 7.
    EXPECT_EQ(m[7], m(1, 3));

    EXPECT_EQ(Matrix4d::identity(), Matrix4d::make_identity());
    EXPECT_EQ(m * Matrix4d::identity(), m);
    EXPECT_NE(m, Matrix4d::identity());

    // Composing translations adds them (column-vector convention).
    const Matrix4d sum =
        translation(1.0).get_local_to_parent() * translation(2.0).get_local_to_parent();
    EXPECT_EQ(sum, translation(3.0).get_local_to_parent());

    EXPECT_EQ(Transformd::identity().get_parent_to_local(), Matrix4d::identity());
    EXPECT_EQ(foundation::Transformf::make_identity(), foundation::Transformf::identity());
}
