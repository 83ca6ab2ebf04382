/*
 * Checks typed data whose copies share storage until one of them is written. The address returned
 * by readable() shows whether two objects share a value, while writable() and baseWritable() first
 * give an object its own storage if the value is shared. The tests go from sharing and detaching
 * on one thread to many threads copying and writing at once. They also cover default values, the
 * view of vectors and matrices as a flat run of scalars, and the interpretation carried with
 * geometric data.
 */
#include "Vorn/GeometricTypedData.h"
#include "Vorn/TypedData.h"

#include "Threads.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace Vorn;

// Below 2^24, so each index converts to float exactly and the equality checks on ramp values need
// no tolerance.
constexpr size_t kSize = 100000;

// Element i is (i, 0, 0): elements are all different, and a non-zero y reveals a stray write.
std::vector<Imath::V3f> ramp(size_t size)
{
    std::vector<Imath::V3f> values(size);
    for (size_t i = 0; i < size; ++i)
    {
        values[i] = Imath::V3f(float(i), 0.0f, 0.0f);
    }
    return values;
}

TEST(VornTypedDataTest, DefaultValueIsValueInitialised)
{
    EXPECT_EQ(FloatDataPtr(new FloatData)->readable(), 0.0f);
    EXPECT_EQ(IntDataPtr(new IntData)->readable(), 0);
    EXPECT_FALSE(BoolDataPtr(new BoolData)->readable());
    EXPECT_EQ(V3fDataPtr(new V3fData)->readable(), Imath::V3f(0.0f));
    EXPECT_EQ(V2iDataPtr(new V2iData)->readable(), Imath::V2i(0));
    EXPECT_EQ(Color3fDataPtr(new Color3fData)->readable(), Imath::Color3f(0.0f));
    // Imath's default matrix is the identity, not zero.
    EXPECT_EQ(M44fDataPtr(new M44fData)->readable(), Imath::M44f());
    EXPECT_TRUE(StringDataPtr(new StringData)->readable().empty());
    EXPECT_EQ(SplineffDataPtr(new SplineffData)->readable().basis, CubicBasisf::catmullRom());
    EXPECT_EQ(V3fVectorDataPtr(new V3fVectorData)->getInterpretation(), GeometricData::None);
}

TEST(VornTypedDataTest, UnchangedCopiesShareStorage)
{
    V3fVectorDataPtr original = new V3fVectorData(ramp(kSize), GeometricData::Point);
    V3fVectorDataPtr copy = original->copy();
    // Called through the base class, copy() relies on the virtual doCopy(), which must keep the
    // class and share storage just as the typed copy does.
    ObjectPtr objectCopy = static_cast<const Object*>(original.get())->copy();

    EXPECT_NE(copy, original);
    EXPECT_EQ(&copy->readable(), &original->readable());
    EXPECT_EQ(&runTimeCast<V3fVectorData>(objectCopy)->readable(), &original->readable());
    EXPECT_EQ(copy->getInterpretation(), GeometricData::Point);
}

TEST(VornTypedDataTest, WritesToACopyDoNotReachTheOriginalAndBack)
{
    V3fVectorDataPtr original = new V3fVectorData(ramp(4));
    V3fVectorDataPtr copy = original->copy();

    copy->writable()[0] = Imath::V3f(-1.0f);
    EXPECT_EQ(original->readable()[0], Imath::V3f(0.0f));
    EXPECT_EQ(copy->readable()[0], Imath::V3f(-1.0f));

    // The opposite direction: the copy already has its own storage, so its element 1 must keep the
    // ramp value (1, 0, 0).
    original->writable()[1] = Imath::V3f(-2.0f);
    EXPECT_EQ(copy->readable()[1], Imath::V3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(original->readable()[1], Imath::V3f(-2.0f));
}

TEST(VornTypedDataTest, SoleOwnerWritesInPlace)
{
    FloatVectorDataPtr data = new FloatVectorData(std::vector<float>(8, 1.0f));
    const std::vector<float>* before = &data->readable();
    {
        // The copy is destroyed at the end of this block, leaving data as sole owner again. The
        // write that follows must then reuse the storage, which the unchanged address proves.
        FloatVectorDataPtr copy = data->copy();
    }
    data->writable()[0] = 2.0f;
    EXPECT_EQ(&data->readable(), before);
}

TEST(VornTypedDataConcurrency, CopiesAreReadAndWrittenSafelyOnManyThreads)
{
    const V3fVectorDataPtr original = new V3fVectorData(ramp(kSize));
    const std::vector<Imath::V3f>* originalValues = &original->readable();

    constexpr int kThreads = 8;
    // One whole element per thread: the bits of a std::vector<bool> share bytes, and writing two
    // of them on two threads at once is a data race.
    std::vector<char> ok(kThreads, false);
    const auto copyAndUse = [&](const size_t t)
    {
        // Even threads write their copy, odd ones only read: both race on the storage that all
        // copies share.
        V3fVectorDataPtr copy = original->copy();
        // A second copy lets an even thread write one object while the first still shares the
        // original's storage.
        V3fVectorDataPtr copyOfCopy = copy->copy();
        bool good = true;
        if (t % 2 == 0)
        {
            // Detaches copyOfCopy before the loop, so the writes go to memory that no other thread
            // reads.
            std::vector<Imath::V3f>& values = copyOfCopy->writable();
            for (Imath::V3f& v : values)
            {
                v.y = float(t);
            }
            // On thread 2, for example, the last element must be (99999, 2, 0).
            good = copyOfCopy->readable()[kSize - 1] == Imath::V3f(kSize - 1, float(t), 0);
        }
        // Read after the write on even threads, so a write that leaked into the shared storage
        // would show up as a non-zero y.
        const std::vector<Imath::V3f>& shared = copy->readable();
        for (size_t i = 0; i < kSize; ++i)
        {
            good = good && shared[i] == Imath::V3f(float(i), 0.0f, 0.0f);
        }
        ok[t] = good;
    };
    TestUtils::onThreadsAtOnce(kThreads, copyAndUse);
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_TRUE(ok[t]) << "thread " << t;
    }
    // The original was never written, so it must still hold the storage it had before the threads
    // ran, with its values intact.
    EXPECT_EQ(&original->readable(), originalValues);
    EXPECT_EQ(original->readable()[kSize - 1], Imath::V3f(kSize - 1, 0.0f, 0.0f));
}

TEST(VornTypedDataTest, BaseReadableExposesScalars)
{
    M44fDataPtr matrix =
        new M44fData(Imath::M44f(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16));
    // ASSERT ends the test on a wrong size, so the loop below cannot index past the scalars.
    // Element i is i + 1 because the matrix is laid out row by row.
    ASSERT_EQ(matrix->baseSize(), 16u);
    for (size_t i = 0; i < 16; ++i)
    {
        EXPECT_EQ(matrix->baseReadable()[i], float(i + 1)) << "element " << i;
    }

    V3fVectorDataPtr points = new V3fVectorData({Imath::V3f(1, 2, 3), Imath::V3f(4, 5, 6)});
    // Two V3f values flatten to six floats, and index 5 is the z of the second.
    ASSERT_EQ(points->baseSize(), 6u);
    EXPECT_EQ(points->baseReadable()[5], 6.0f);

    Color3fDataPtr colour = new Color3fData(Imath::Color3f(0.25f, 0.5f, 1.0f));
    EXPECT_EQ(colour->baseSize(), 3u);
    EXPECT_EQ(colour->baseReadable()[2], 1.0f);

    IntDataPtr scalar = new IntData(7);
    EXPECT_EQ(scalar->baseSize(), 1u);
    EXPECT_EQ(*scalar->baseReadable(), 7);

    FloatVectorDataPtr empty = new FloatVectorData;
    EXPECT_EQ(empty->baseSize(), 0u);
    // An empty vector gives a null scalar pointer, so callers must look at baseSize() before
    // dereferencing.
    EXPECT_EQ(empty->baseReadable(), nullptr);
}

TEST(VornTypedDataTest, BaseWritableOfASharedCopyDetachesIt)
{
    V3fVectorDataPtr original = new V3fVectorData({Imath::V3f(1, 2, 3)});
    V3fVectorDataPtr copy = original->copy();
    // Scalar 1 is the y of the first vector. Asking for the writable scalars must detach the copy
    // first, or the original would read 20 there too.
    copy->baseWritable()[1] = 20.0f;
    EXPECT_EQ(copy->readable()[0], Imath::V3f(1, 20, 3));
    EXPECT_EQ(original->readable()[0], Imath::V3f(1, 2, 3));
}

TEST(VornTypedDataTest, InterpretationIsCopiedAndSet)
{
    V2fVectorDataPtr uvs = new V2fVectorData({Imath::V2f(0.5f)}, GeometricData::UV);
    V2fVectorDataPtr copy = uvs->copy();
    copy->setInterpretation(GeometricData::Vector);
    EXPECT_EQ(uvs->getInterpretation(), GeometricData::UV);
    EXPECT_EQ(copy->getInterpretation(), GeometricData::Vector);
    // The values are still equal here, so the interpretation alone makes the objects differ.
    EXPECT_FALSE(*uvs == *copy);
}

} // namespace
