/*
 * Checks the rules that objects share: type ids and names, the chain of base classes behind
 * isInstanceOf and runTimeCast, reference counting, copying and equality. Two tables drive the
 * checks for the data types, one row per type or pair. Probe, a small class defined here, shows
 * that a class declared outside the library with the macro gets the same behaviour. Ids matter
 * most, since casts and type tests depend on them being distinct.
 */
#include "Vorn/GeometricTypedData.h"
#include "Vorn/Object.h"
#include "Vorn/TypedData.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

using namespace Vorn;

using TestUtils::operator<<;

struct TypeCase
{
    const char* name;
    // Taken from the class, while the test reads the instance's id through a base pointer; the two
    // must agree.
    TypeId staticId;
    ObjectPtr instance;
    unsigned expectedId;
    std::string staticName;
};

// Builds a row from the type itself. The name serves twice, as the label of the test case and as
// the expected type name, so it must be spelled exactly like the class.
template <typename T>
TypeCase typeCase(const char* name, unsigned expectedId)
{
    return {name, T::staticTypeId(), new T, expectedId, T::staticTypeName()};
}

// Rows with a literal number fail if that id is ever changed. Rows with a named constant check
// only that the class uses its own constant, and leave the value free.
std::vector<TypeCase> typeCases()
{
    // The ids fixed by other libraries come first; the others only need to be distinct.
    return {
        typeCase<FloatVectorData>("FloatVectorData", 3),
        typeCase<IntVectorData>("IntVectorData", 5),
        typeCase<V2fVectorData>("V2fVectorData", 9),
        typeCase<FloatData>("FloatData", 22),
        typeCase<IntData>("IntData", 24),
        typeCase<StringData>("StringData", 29),
        typeCase<V3fData>("V3fData", 33),
        typeCase<M44fData>("M44fData", 40),
        typeCase<Color3fData>("Color3fData", 44),
        typeCase<BoolData>("BoolData", 60),
        typeCase<V2iData>("V2iData", 66),
        typeCase<SplineffData>("SplineffData", 232),
        typeCase<SplinefColor3fData>("SplinefColor3fData", 234),
        typeCase<DoubleData>("DoubleData", DoubleDataTypeId),
        typeCase<V2fData>("V2fData", V2fDataTypeId),
        typeCase<M33fData>("M33fData", M33fDataTypeId),
        typeCase<DoubleVectorData>("DoubleVectorData", DoubleVectorDataTypeId),
        typeCase<Color3fVectorData>("Color3fVectorData", Color3fVectorDataTypeId),
        typeCase<StringVectorData>("StringVectorData", StringVectorDataTypeId),
        typeCase<V3fVectorData>("V3fVectorData", V3fVectorDataTypeId),
    };
}

class VornObjectType : public testing::TestWithParam<TypeCase>
{
};

TEST_P(VornObjectType, TypeIdsAndNames)
{
    const TypeCase& c = GetParam();
    EXPECT_EQ(c.staticId, c.expectedId);
    EXPECT_EQ(c.instance->typeId(), c.expectedId);
    EXPECT_EQ(c.staticName, c.name);
    EXPECT_STREQ(c.instance->typeName(), c.name);
    EXPECT_TRUE(c.instance->isInstanceOf(c.staticId));
    // The chain runs from the class through Data to Object, and a question about a base must be
    // answered as well as one about the class itself.
    EXPECT_TRUE(c.instance->isInstanceOf(DataTypeId));
    EXPECT_TRUE(c.instance->isInstanceOf(ObjectTypeId));
    // The invalid id belongs to no chain, so a failed lookup can never pass as a match.
    EXPECT_FALSE(c.instance->isInstanceOf(InvalidTypeId));
}

INSTANTIATE_TEST_SUITE_P(Cases, VornObjectType, testing::ValuesIn(typeCases()),
                         TestUtils::CaseName());

// A new type id has to be added to this list by hand to be covered.
TEST(VornObjectTest, EveryTypeIdIsDistinct)
{
    const std::vector<TypeId> ids = {InvalidTypeId,
                                     ObjectTypeId,
                                     DataTypeId,
                                     FloatVectorDataTypeId,
                                     DoubleVectorDataTypeId,
                                     IntVectorDataTypeId,
                                     StringVectorDataTypeId,
                                     V2fVectorDataTypeId,
                                     V3fVectorDataTypeId,
                                     Color3fVectorDataTypeId,
                                     FloatDataTypeId,
                                     DoubleDataTypeId,
                                     IntDataTypeId,
                                     StringDataTypeId,
                                     V2fDataTypeId,
                                     V3fDataTypeId,
                                     M33fDataTypeId,
                                     M44fDataTypeId,
                                     Color3fDataTypeId,
                                     BoolDataTypeId,
                                     V2iDataTypeId,
                                     SplineffDataTypeId,
                                     SplinefColor3fDataTypeId,
                                     PrimitiveTypeId,
                                     MeshPrimitiveTypeId,
                                     CameraTypeId,
                                     ShaderTypeId,
                                     ShaderNetworkTypeId};
    // A set drops duplicates: if two of the ids were equal, it would be smaller than the list.
    EXPECT_EQ(std::set<TypeId>(ids.begin(), ids.end()).size(), ids.size());
    // The scene types' ids are fixed numbers too, so they are written out here instead of being
    // compared with themselves.
    EXPECT_EQ(PrimitiveTypeId, 108001u);
    EXPECT_EQ(MeshPrimitiveTypeId, 108003u);
    EXPECT_EQ(CameraTypeId, 108004u);
    EXPECT_EQ(ShaderTypeId, 108005u);
    EXPECT_EQ(ShaderNetworkTypeId, 108006u);
}

// FloatData shares its bases with IntData and FloatVectorData, so a test that stopped at a common
// base would wrongly say yes.
TEST(VornObjectTest, IsInstanceOfDoesNotConfuseSiblings)
{
    ObjectPtr floatData = new FloatData(1.0f);
    EXPECT_FALSE(floatData->isInstanceOf(IntDataTypeId));
    EXPECT_FALSE(floatData->isInstanceOf(FloatVectorDataTypeId));
    EXPECT_FALSE(floatData->isInstanceOf(MeshPrimitiveTypeId));
}

// A class outside the data hierarchy, declared the way client libraries declare theirs.
class Probe : public Object
{
public:
    // Takes the class, its base and its id. The id must differ from those of other types, or casts
    // would confuse them.
    VORN_DECLARE_OBJECT(Probe, Object, 900001);

    // The default of null gives a Probe that reports nothing when it is destroyed.
    explicit Probe(bool* destroyed = nullptr) : m_destroyed(destroyed) {}

protected:
    // Not public, so a Probe cannot live on the stack or be deleted directly; it goes when its
    // last reference does.
    ~Probe() override
    {
        if (m_destroyed)
        {
            *m_destroyed = true;
        }
    }
    // Has to return the most derived type, or a copy made through an Object pointer would lose it.
    // The copy constructor takes the flag's address along.
    ObjectPtr doCopy() const override { return new Probe(*this); }

private:
    // Not owned, and may be null. The bool must outlive the Probe and its copies, which write to
    // the same one.
    bool* m_destroyed;
};

TEST(VornObjectTest, DeclaredClassesReportTheirTypeAndCopyAsThemselves)
{
    boost::intrusive_ptr<Probe> probe = new Probe;
    EXPECT_EQ(probe->typeId(), TypeId(900001));
    EXPECT_STREQ(probe->typeName(), "Probe");
    EXPECT_TRUE(probe->isInstanceOf(ObjectTypeId));
    EXPECT_FALSE(probe->isInstanceOf(DataTypeId));

    // Compiles without a cast, since copy() on a Probe returns a Probe pointer.
    boost::intrusive_ptr<Probe> typedCopy = probe->copy();
    // The same call through the base returns an ObjectPtr, yet the object behind it is still a
    // Probe.
    ObjectPtr objectCopy = static_cast<const Object*>(probe.get())->copy();
    EXPECT_NE(typedCopy, probe);
    EXPECT_EQ(objectCopy->typeId(), TypeId(900001));
    EXPECT_TRUE(*typedCopy == *probe);
}

// Counts are kept in the object itself, so pointers made from one another share them. The inner
// block ends the pointers' lives before the flag is read.
TEST(VornObjectTest, ReferenceCountingDeletesWithTheLastPointerAndCopiesStartUnreferenced)
{
    bool destroyed = false;
    {
        ObjectPtr first = new Probe(&destroyed);
        ObjectPtr second = first;
        EXPECT_EQ(first->refCount(), 2u);
        // Gives up one of two references, so the object must survive.
        first.reset();
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(second->refCount(), 1u);

        ObjectPtr copy = second->copy();
        // The count is not copied with the rest: the new object has just the one pointer held
        // here.
        EXPECT_EQ(copy->refCount(), 1u);
    }
    EXPECT_TRUE(destroyed);
}

// The cast goes by type id and comes in two forms: a raw pointer gives a raw pointer, a smart
// pointer gives a smart pointer. Success returns the same object, also when asked for a base such
// as Data.
TEST(VornObjectTest, RunTimeCast)
{
    ObjectPtr object = new V3fVectorData;
    ConstObjectPtr constObject = object;

    EXPECT_EQ(runTimeCast<V3fVectorData>(object.get()), object.get());
    EXPECT_EQ(runTimeCast<Data>(object.get()), object.get());
    // From a const pointer, the target type has to be const as well.
    EXPECT_EQ(runTimeCast<const V3fVectorData>(constObject.get()), object.get());
    EXPECT_EQ(runTimeCast<V3fVectorData>(object), object);
    EXPECT_EQ(runTimeCast<const V3fVectorData>(constObject), object);

    // A type outside the object's chain gives null, not an exception, so callers must test the
    // result. Null goes in and comes out as null.
    EXPECT_EQ(runTimeCast<FloatVectorData>(object.get()), nullptr);
    EXPECT_EQ(runTimeCast<V2fVectorData>(object), nullptr);
    EXPECT_EQ(runTimeCast<FloatData>(static_cast<Object*>(nullptr)), nullptr);
    EXPECT_EQ(runTimeCast<FloatData>(ObjectPtr()), nullptr);
}

struct EqualityCase
{
    const char* name;
    ObjectPtr a;
    ObjectPtr b;
    bool equal;
};

// Equality needs the same type first: IntData(1) and FloatData(1.0f) differ. After that the rest
// of the contents counts, not just the numbers: equal points marked Point and Normal differ, and
// so do equal spline points on a linear and a B-spline basis.
std::vector<EqualityCase> equalityCases()
{
    return {
        {"SameFloat", new FloatData(1.5f), new FloatData(1.5f), true},
        {"OtherFloat", new FloatData(1.5f), new FloatData(2.5f), false},
        {"SameNumberOtherType", new IntData(1), new FloatData(1.0f), false},
        {"SameString", new StringData("a b"), new StringData("a b"), true},
        {"OtherMatrix", new M44fData(Imath::M44f()), new M44fData(Imath::M44f(2.0f)), false},
        {"SameVector", new FloatVectorData({1, 2}), new FloatVectorData({1, 2}), true},
        {"OtherVectorLength", new FloatVectorData({1, 2}), new FloatVectorData({1}), false},
        {"SamePointsAndInterpretation", new V3fVectorData({Imath::V3f(1)}, GeometricData::Point),
         new V3fVectorData({Imath::V3f(1)}, GeometricData::Point), true},
        {"SamePointsOtherInterpretation", new V3fVectorData({Imath::V3f(1)}, GeometricData::Point),
         new V3fVectorData({Imath::V3f(1)}, GeometricData::Normal), false},
        {"SameSpline", new SplineffData(Splineff(CubicBasisf::linear(), {{0.0f, 1.0f}})),
         new SplineffData(Splineff(CubicBasisf::linear(), {{0.0f, 1.0f}})), true},
        {"OtherSplineBasis", new SplineffData(Splineff(CubicBasisf::linear(), {{0.0f, 1.0f}})),
         new SplineffData(Splineff(CubicBasisf::bSpline(), {{0.0f, 1.0f}})), false},
    };
}

class VornObjectEquality : public testing::TestWithParam<EqualityCase>
{
};

TEST_P(VornObjectEquality, Equality)
{
    const EqualityCase& c = GetParam();
    EXPECT_EQ(c.a->isEqualTo(c.b.get()), c.equal);
    // Asked from both sides, because each object's own type decides how it compares and the
    // answers must match.
    EXPECT_EQ(c.b->isEqualTo(c.a.get()), c.equal);
    // The operators take references, so both sides must exist; isEqualTo takes a pointer and
    // answers false for null.
    EXPECT_EQ(*c.a == *c.b, c.equal);
    EXPECT_EQ(*c.a != *c.b, !c.equal);
    // A copy is a separate object, so this holds only if contents are compared and not addresses.
    EXPECT_TRUE(c.a->isEqualTo(c.a->copy().get()));
    EXPECT_FALSE(c.a->isEqualTo(nullptr));
}

INSTANTIATE_TEST_SUITE_P(Cases, VornObjectEquality, testing::ValuesIn(equalityCases()),
                         TestUtils::CaseName());

} // namespace
