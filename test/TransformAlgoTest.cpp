/*
 * Checks how single-precision Imath matrices become appleseed transforms and transform sequences.
 * The table of cases compares both directions of a converted matrix with values written by hand,
 * and the sequence tests then build their expected keys with the same conversion, so they rest on
 * those cases. Most sequence tests start from a sequence that already holds keys, so that a key
 * left behind or wrongly cleared shows.
 */
#include "VornAppleseed/TransformAlgo.h"

#include "TestUtils.h"

#include "Vorn/Exception.h"

#include "renderer/api/utility.h"

#include <gtest/gtest.h>

#include <Imath/ImathMatrix.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Key = std::pair<float, foundation::Transformd>;

// Expected matrices are written in appleseed's layout: element [i][j] is row i, column j of the
// column-vector matrix.
void expectMatrix(const std::string& what, const foundation::Matrix4d& actual,
                  const Imath::M44d& expected)
{
    // The comparison is exact, so a value that went through float on its way fails. Zeros of
    // either sign count as equal.
    for (size_t i = 0; i < 4; ++i)
    {
        for (size_t j = 0; j < 4; ++j)
            EXPECT_EQ(actual(i, j), expected[i][j]) << what << " [" << i << "][" << j << "]";
    }
}

Imath::M44f translation(const float x, const float y = 0.0f, const float z = 0.0f)
{
    // A default Imath matrix is the identity, and setTranslation fills its bottom row, as suits
    // row vectors.
    Imath::M44f m;
    m.setTranslation(Imath::V3f(x, y, z));
    return m;
}

Imath::M44d columnTranslation(const double x, const double y, const double z)
{
    // The offsets go in the last column here, the transpose of what translation() builds, so a
    // conversion that forgot to transpose would not match.
    Imath::M44d m;
    m[0][3] = x;
    m[1][3] = y;
    m[2][3] = z;
    return m;
}

// Anything but a valid result, so that a function that leaves part of its output alone shows.
foundation::Transformd filler()
{
    // An element that is skipped keeps its 7, which cannot pass for the 0 or 1 of an identity
    // matrix.
    const foundation::Matrix4d sevens =
        foundation::Matrix4d::from_array(std::vector<double>(16, 7.0).data());
    return foundation::Transformd(sevens, sevens);
}

foundation::Transformd converted(const Imath::M44f& matrix)
{
    foundation::Transformd transform = filler();
    VornAppleseed::TransformAlgo::makeTransform(matrix, transform);
    return transform;
}

std::vector<Key> keys(const renderer::TransformSequence& sequence)
{
    // Keys are read by index and not sorted, so the tests also see the order in which the sequence
    // holds them.
    std::vector<Key> result(sequence.size());
    for (size_t i = 0; i < result.size(); ++i)
        sequence.get_transform(i, result[i].first, result[i].second);
    return result;
}

// A sequence holding keys of its own, to show what a call clears or leaves alone.
renderer::TransformSequence occupiedSequence()
{
    // No test passes the times 0.25 or 0.75 to the call it checks, so a new key cannot replace one
    // of these and hide that the sequence was not cleared.
    renderer::TransformSequence sequence;
    sequence.set_transform(0.25f, converted(translation(25.0f)));
    sequence.set_transform(0.75f, converted(translation(75.0f)));
    return sequence;
}

void expectKeys(const renderer::TransformSequence& sequence, const std::vector<Key>& expected)
{
    const std::vector<Key> actual = keys(sequence);
    // The loop below indexes both lists, so a difference in size has to end the check here.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_EQ(actual[i].first, expected[i].first) << "key " << i;
        EXPECT_TRUE(actual[i].second == expected[i].second) << "key " << i;
    }
}

using TestUtils::operator<<;

// The input is in Imath's row-vector layout, while both expected matrices are already in the
// column layout that expectMatrix reads.
struct TransformCase
{
    const char* name;
    Imath::M44f input;
    Imath::M44d localToParent;
    Imath::M44d parentToLocal;
};

std::vector<TransformCase> transformCases()
{
    const double widenedTenth = static_cast<double>(0.1f);

    Imath::M44f tenth;
    // Element [1][0] of the input must arrive at [0][1], so this case shows the transposition as
    // well as the widening.
    tenth[0][0] = 0.1f;
    tenth[1][0] = 0.1f;
    Imath::M44d tenthL;
    tenthL[0][0] = widenedTenth;
    tenthL[0][1] = widenedTenth;
    // The inverse of the widened input in double, not the widened float inverse (10.0f).
    Imath::M44d tenthP;
    // With t for the widened tenth, the upper left block is [[t, t], [0, 1]] and its inverse
    // [[1/t, -1], [0, 1]]: the first row times the second column gives -t + t = 0. 1/t is about
    // 9.99999985, which a float would round to 10.
    tenthP[0][0] = 1.0 / widenedTenth;
    tenthP[0][1] = -1.0;

    Imath::M44f flat;
    // The zero scale along y makes the determinant 0. setScale rewrites the whole matrix, so the
    // translation has to be put in after it.
    flat.setScale(Imath::V3f(2.0f, 0.0f, 3.0f));
    flat[3][0] = 5.0f;
    Imath::M44d flatL;
    flatL[0][0] = 2.0;
    flatL[1][1] = 0.0;
    flatL[2][2] = 3.0;
    flatL[0][3] = 5.0;

    // In the singular case the forward matrix is still converted as given and only the inverse
    // falls back to the identity, so the two do not undo each other there.
    return {
        {"Identity", Imath::M44f(), Imath::M44d(), Imath::M44d()},
        {"Translation", translation(1.5f, -2.0f, 4.0f), columnTranslation(1.5, -2.0, 4.0),
         columnTranslation(-1.5, 2.0, -4.0)},
        {"TenthWidenedExactly", tenth, tenthL, tenthP},
        {"SingularGivesIdentityInverse", flat, flatL, Imath::M44d()},
    };
}

class TransformAlgoMakeTransform : public testing::TestWithParam<TransformCase>
{
};

TEST_P(TransformAlgoMakeTransform, MakeTransformTransposesAndInvertsInDouble)
{
    const TransformCase& c = GetParam();
    const foundation::Transformd transform = converted(c.input);
    expectMatrix(std::string(c.name) + " local-to-parent", transform.get_local_to_parent(),
                 c.localToParent);
    expectMatrix(std::string(c.name) + " parent-to-local", transform.get_parent_to_local(),
                 c.parentToLocal);
}

INSTANTIATE_TEST_SUITE_P(Cases, TransformAlgoMakeTransform, testing::ValuesIn(transformCases()),
                         TestUtils::CaseName());

TEST(TransformAlgoTest, WideningGoesThroughNoDecimalForm)
{
    Imath::M44f m;
    m[2][1] = 0.1f;
    const double stored = converted(m).get_local_to_parent()(1, 2);
    // The literal is the exact value of 0.1f. A conversion by way of the text "0.1" would give the
    // double nearest to 0.1 instead, which the next check rules out.
    EXPECT_EQ(stored, 0.100000001490116119384765625);
    EXPECT_NE(stored, 0.1);
}

TEST(TransformAlgoTest, InverseOfAProjectiveMatrixUndoesIt)
{
    // A perspective divide in the last column takes Imath's general inversion, not its affine one.
    const float rows[4][4] = {{2.0f, 0.5f, 0.0f, 0.0f},
                              {-0.25f, 1.0f, 3.0f, 0.0f},
                              {0.0f, 1.0f, 1.0f, -1.0f},
                              {4.0f, -2.0f, 0.5f, 2.0f}};
    // The determinant is 11.3125, so a true inverse exists. Were the identity returned in its
    // place, the product would be the matrix itself and fail.
    const foundation::Transformd transform = converted(Imath::M44f(rows));
    const foundation::Matrix4d product =
        transform.get_local_to_parent() * transform.get_parent_to_local();
    for (size_t i = 0; i < 4; ++i)
    {
        // Rounding keeps the product from being exact, but an inverse computed in float would be
        // off by far more than 1e-14.
        for (size_t j = 0; j < 4; ++j)
            EXPECT_NEAR(product(i, j), i == j ? 1.0 : 0.0, 1e-14) << "[" << i << "][" << j << "]";
    }
}

TEST(TransformAlgoTest, OneMatrixSequenceHoldsOnlyTimeZero)
{
    // Both earlier keys must go, leaving the single new one.
    renderer::TransformSequence sequence = occupiedSequence();
    VornAppleseed::TransformAlgo::makeTransformSequence(translation(3.0f), sequence);
    expectKeys(sequence, {{0.0f, converted(translation(3.0f))}});
}

TEST(TransformAlgoTest, TimesAreTakenInContainerOrder)
{
    const Imath::M44f a = translation(1.0f);
    const Imath::M44f b = translation(2.0f);

    renderer::TransformSequence fromVector = occupiedSequence();
    VornAppleseed::TransformAlgo::makeTransformSequence(std::vector<float>{1.0f, 0.5f}, {a, b},
                                                        fromVector);
    // The key at 1.0 stays ahead of the one at 0.5: a vector's order is kept, not sorted by time.
    expectKeys(fromVector, {{1.0f, converted(a)}, {0.5f, converted(b)}});

    renderer::TransformSequence fromSet = occupiedSequence();
    VornAppleseed::TransformAlgo::makeTransformSequence(std::set<float>{1.0f, 0.5f}, {a, b},
                                                        fromSet);
    // The set iterates as 0.5, 1.0 however it was written, so the first matrix now belongs to 0.5.
    expectKeys(fromSet, {{0.5f, converted(a)}, {1.0f, converted(b)}});
}

TEST(TransformAlgoTest, MatricesBeyondTheTimesAreIgnored)
{
    const std::vector<Imath::M44f> matrices = {translation(1.0f), translation(2.0f),
                                               translation(3.0f), translation(4.0f)};
    // Three times take the first three matrices, and translation(4.0f) appears in no key. The set
    // below sorts to the same order as the vector, so both forms share this list.
    const std::vector<Key> expected = {{-0.5f, converted(matrices[0])},
                                       {0.0f, converted(matrices[1])},
                                       {0.5f, converted(matrices[2])}};

    renderer::TransformSequence fromVector;
    VornAppleseed::TransformAlgo::makeTransformSequence(std::vector<float>{-0.5f, 0.0f, 0.5f},
                                                        matrices, fromVector);
    expectKeys(fromVector, expected);

    renderer::TransformSequence fromSet;
    VornAppleseed::TransformAlgo::makeTransformSequence(std::set<float>{0.5f, -0.5f, 0.0f},
                                                        matrices, fromSet);
    expectKeys(fromSet, expected);
}

TEST(TransformAlgoTest, NoTimesLeaveTheSequenceEmpty)
{
    // One call has a matrix to spare and the other has none at all; either way the old keys are
    // cleared and no error is raised.
    const std::vector<Imath::M44f> oneMatrix = {translation(1.0f)};

    renderer::TransformSequence fromVector = occupiedSequence();
    VornAppleseed::TransformAlgo::makeTransformSequence(std::vector<float>(), oneMatrix,
                                                        fromVector);
    EXPECT_TRUE(fromVector.empty());

    renderer::TransformSequence fromSet = occupiedSequence();
    VornAppleseed::TransformAlgo::makeTransformSequence(std::set<float>(), {}, fromSet);
    EXPECT_TRUE(fromSet.empty());
}

// Runs a call that must be refused and checks that it left the caller's keys alone.
template <typename Call>
void expectRefused(const char* form, Call call)
{
    renderer::TransformSequence sequence = occupiedSequence();
    // The text gives both counts, and `form` tells which overload failed. An exception of another
    // type is not caught here and fails the test.
    EXPECT_EQ(TestUtils::exceptionText([&] { call(sequence); }),
              "TransformAlgo::makeTransformSequence : 3 times but only 2 matrices")
        << form;
    // The expected keys come from a fresh sequence, so a call that cleared or added anything
    // before it threw is caught.
    expectKeys(sequence, keys(occupiedSequence()));
}

TEST(TransformAlgoTest, FewerMatricesThanTimesIsRefusedBeforeTheSequenceIsTouched)
{
    const std::vector<Imath::M44f> twoMatrices = {translation(1.0f), translation(2.0f)};
    // Both overloads must refuse with the same text, whichever container holds the times.
    expectRefused("vector",
                  [&](renderer::TransformSequence& sequence)
                  {
                      VornAppleseed::TransformAlgo::makeTransformSequence(
                          std::vector<float>{0.0f, 0.5f, 1.0f}, twoMatrices, sequence);
                  });
    expectRefused("set",
                  [&](renderer::TransformSequence& sequence)
                  {
                      VornAppleseed::TransformAlgo::makeTransformSequence(
                          std::set<float>{0.0f, 0.5f, 1.0f}, twoMatrices, sequence);
                  });
}

} // namespace
