/*
 * Takes one box from invalid through insertion, growth and back to invalid, each step building on
 * the last.
 */
#include "foundation/math/aabb.h"

#include "foundation/math/vector.h"

#include <gtest/gtest.h>

using foundation::AABB3f;
using foundation::Vector3f;

TEST(AABBTest, InsertsPointsAndBoxesFromTheInvalidBox)
{
    AABB3f box = AABB3f::invalid();
    EXPECT_FALSE(box.is_valid());
    box.insert(AABB3f::invalid());
    EXPECT_FALSE(box.is_valid());
    box.insert(Vector3f(1, -2, 3));
    EXPECT_TRUE(box.is_valid());
    EXPECT_EQ(box, AABB3f(Vector3f(1, -2, 3), Vector3f(1, -2, 3)));
    box.insert(AABB3f(Vector3f(0, 0, 0), Vector3f(2, 2, 2)));
    EXPECT_EQ(box.min, Vector3f(0, -2, 0));
    EXPECT_EQ(box.max, Vector3f(2, 2, 3));
    EXPECT_EQ(box.extent(), Vector3f(2, 4, 3));
    EXPECT_EQ(box.center(), Vector3f(1, 0, 1.5f));
    // Growing moves both corners outwards, so x goes from 0..2 to -1..3 and the extent gains twice
    // the amount.
    box.grow(Vector3f(1, 0, 0.5f));
    EXPECT_EQ(box, AABB3f(Vector3f(-1, -2, -0.5f), Vector3f(3, 2, 3.5f)));
    box.invalidate();
    EXPECT_FALSE(box.is_valid());
}
