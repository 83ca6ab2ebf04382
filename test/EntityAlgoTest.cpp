/*
 * Checks how an entity is given a free name and handed to a container: the base name if it is
 * free, else the base with _2, _3 and so on. Tables of naming and refusal rows are crossed with
 * three real entity types through function pointers, so a row is written once and runs for all
 * three. Ownership and failures are tested with a probe entity that sets a flag on release, held
 * in a container that logs lookups and can throw on request. The flags belong to the tests and are
 * written when a probe dies, so they must outlive the container holding it.
 */
#include "VornAppleseed/EntityAlgo.h"

#include "RefusalCases.h"
#include "TestUtils.h"

#include "Vorn/Exception.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "renderer/api/color.h"
#include "renderer/api/entity.h"
#include "renderer/api/scene.h"
#include "renderer/api/texture.h"
#include "renderer/api/utility.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

using foundation::auto_release_ptr;
using VornAppleseed::EntityAlgo::insertEntityWithUniqueName;

namespace
{

// Every entity under test is created with this name, which insertion must overwrite.
const char* const kCreationName = "created";

// Makes an entity of each type the library inserts.
template <typename T>
struct Make;

template <>
struct Make<renderer::ColorEntity>
{
    static auto_release_ptr<renderer::ColorEntity> entity(const char* name)
    {
        const float grey = 0.5f;
        return renderer::ColorEntityFactory::create(name, renderer::ParamArray(),
                                                    renderer::ColorValueArray(1, &grey));
    }
};

template <>
struct Make<renderer::Texture>
{
    static auto_release_ptr<renderer::Texture> entity(const char* name)
    {
        // The texture is created but its image is not read, so neither a file parameter nor a
        // search path is needed.
        return renderer::DiskTexture2dFactory().create(name, renderer::ParamArray(),
                                                       foundation::SearchPaths());
    }
};

template <>
struct Make<renderer::TextureInstance>
{
    static auto_release_ptr<renderer::TextureInstance> entity(const char* name)
    {
        // This "wood" is the name of the texture the instance refers to, not the instance's own
        // name, so it plays no part in the naming checks.
        return renderer::TextureInstanceFactory::create(name, renderer::ParamArray(), "wood");
    }
};

struct NamingCase
{
    // Becomes part of the generated test name, so it may hold just letters, digits and
    // underscores.
    const char* name;
    std::vector<std::string> existing; // names already in the container
    std::vector<std::string> bases;    // base names inserted, in order
    std::vector<std::string> expected; // names returned, in order
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const NamingCase& c, std::ostream* os)
{
    *os << c.name;
}

// Rows insert in sequence, so earlier results occupy names for later ones. With wood and wood_3
// present, the first "wood" finds wood_2 free; the second then passes wood, wood_2 and wood_3 and
// gets wood_4. Rows with percent signs expect the base back unchanged, so "%d%%" keeps both of its
// last two signs.
const NamingCase kNamingCases[] = {
    {"EmptyContainerKeepsTheBaseName", {}, {"wood"}, {"wood"}},
    {"RepeatedBaseCountsFrom2", {}, {"wood", "wood", "wood"}, {"wood", "wood_2", "wood_3"}},
    {"GeneratedLookingNamesLeaveTheBaseFree",
     {"wood_2", "wood_3"},
     {"wood", "wood"},
     {"wood", "wood_4"}},
    {"FirstFreeCounterAfterTheBase", {"wood", "wood_2"}, {"wood"}, {"wood_3"}},
    {"AGapInTheCountersIsFilledFirst", {"wood", "wood_3"}, {"wood", "wood"}, {"wood_2", "wood_4"}},
    {"AGeneratedLookingBaseGetsItsOwnCounter",
     {"wood_2"},
     {"wood_2", "wood_2"},
     {"wood_2_2", "wood_2_3"}},
    {"CountersGoPastOneDigit",
     {"wood", "wood_2", "wood_3", "wood_4", "wood_5", "wood_6", "wood_7", "wood_8", "wood_9",
      "wood_10"},
     {"wood"},
     {"wood_11"}},
    {"SimilarNamesAreOtherNames", {"woods", "wood_", "Wood"}, {"wood"}, {"wood"}},
    {"EmptyBaseName", {}, {"", ""}, {"", "_2"}},
    {"ALonePercentSignIsLiteral", {}, {"%", "%"}, {"%", "%_2"}},
    {"APositionalDirectiveIsLiteral", {}, {"%1%", "%1%", "%1%"}, {"%1%", "%1%_2", "%1%_3"}},
    {"PrintfDirectivesAreLiteral", {"%s"}, {"%s", "%d%%"}, {"%s_2", "%d%%"}},
    {"APercentSignInsideTheNameIsLiteral", {"50%_grey"}, {"50%_grey"}, {"50%_grey_2"}},
};

// The insertion of each row into a container of entities of type T.
template <typename T>
void checkNaming(const NamingCase& c)
{
    renderer::TypedEntityVector<T> container;
    for (const std::string& name : c.existing)
        container.insert(Make<T>::entity(name.c_str()));

    for (std::size_t i = 0; i < c.bases.size(); ++i)
    {
        auto_release_ptr<T> entity = Make<T>::entity(kCreationName);
        // Insertion takes ownership out of the smart pointer, so the raw address is saved first to
        // identify the entity afterwards.
        const T* const inserted = entity.get();
        const std::string name = insertEntityWithUniqueName(container, entity, c.bases[i]);
        EXPECT_EQ(name, c.expected[i]);
        EXPECT_EQ(inserted->get_name(), c.expected[i]);
        // The container finds it under that name, so it was named before it was indexed.
        EXPECT_EQ(container.get_by_name(c.expected[i].c_str()), inserted);
    }

    // The sizes add up only if no insertion replaced or dropped an entity.
    EXPECT_EQ(container.size(), c.existing.size() + c.bases.size());
    for (const std::string& name : c.existing)
        EXPECT_NE(container.get_by_name(name.c_str()), nullptr) << name;
}

using RefusalCase = RefusalCases::NameRefusal;

template <typename T>
void checkRefusal(const RefusalCase& c)
{
    renderer::TypedEntityVector<T> container;
    container.insert(Make<T>::entity("a"));
    // Stays null for the rows that test a null entity; the others get a real one, so that the name
    // is what is refused.
    auto_release_ptr<T> entity;
    if (!c.nullEntity)
        entity = Make<T>::entity(kCreationName);
    EXPECT_EQ(
        TestUtils::exceptionText([&] { insertEntityWithUniqueName(container, entity, c.base); }),
        c.message);
    // Stops here on a mismatch, because the next line reads element 0.
    ASSERT_EQ(container.size(), 1u);
    EXPECT_STREQ(container.get_by_index(0)->get_name(), "a");
}

// Each type the library inserts, with the checks instantiated for it, so that every row runs
// against every type.
struct EntityType
{
    const char* name;
    // Plain function pointers hide the entity type, so instantiations for different types fit in
    // one array and can be combined with the rows.
    void (*checkNaming)(const NamingCase&);
    void (*checkRefusal)(const RefusalCase&);
};

void PrintTo(const EntityType& type, std::ostream* os)
{
    *os << type.name;
}

template <typename T>
constexpr EntityType entityType(const char* name)
{
    return {name, &checkNaming<T>, &checkRefusal<T>};
}

const EntityType kEntityTypes[] = {
    entityType<renderer::ColorEntity>("ColorEntity"),
    entityType<renderer::Texture>("Texture"),
    entityType<renderer::TextureInstance>("TextureInstance"),
};

// Names an instance of an (entity type, row) table after both.
struct TypeAndCaseName
{
    // Accepts the parameter info of both suites, since either tuple's elements have a name member.
    // Texture with the row EmptyBaseName gives "Texture_EmptyBaseName".
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    }
};

class EntityAlgoNaming : public ::testing::TestWithParam<std::tuple<EntityType, NamingCase>>
{
};

TEST_P(EntityAlgoNaming, PicksTheFirstFreeCandidateAndNamesTheEntityBeforeInsertion)
{
    const auto& [type, c] = GetParam();
    type.checkNaming(c);
}

// Three types times thirteen rows give 39 tests.
INSTANTIATE_TEST_SUITE_P(Cases, EntityAlgoNaming,
                         ::testing::Combine(::testing::ValuesIn(kEntityTypes),
                                            ::testing::ValuesIn(kNamingCases)),
                         TypeAndCaseName());

class EntityAlgoRefusal : public ::testing::TestWithParam<std::tuple<EntityType, RefusalCase>>
{
};

TEST_P(EntityAlgoRefusal, RefusesANameHoldingANulAndANullEntity)
{
    const auto& [type, c] = GetParam();
    type.checkRefusal(c);
}

INSTANTIATE_TEST_SUITE_P(Cases, EntityAlgoRefusal,
                         ::testing::Combine(::testing::ValuesIn(kEntityTypes),
                                            ::testing::ValuesIn(RefusalCases::nameRefusals())),
                         TypeAndCaseName());

// Uniqueness is per container: "wood" is taken four times without a counter, even by two
// containers of the same type.
TEST(EntityAlgo, SameBaseNameIsFreeInEachContainer)
{
    renderer::ColorContainer colours;
    renderer::ColorContainer otherColours;
    renderer::TextureContainer textures;
    renderer::TextureInstanceContainer instances;

    EXPECT_EQ(insertEntityWithUniqueName(colours, Make<renderer::ColorEntity>::entity("a"), "wood"),
              "wood");
    EXPECT_EQ(
        insertEntityWithUniqueName(otherColours, Make<renderer::ColorEntity>::entity("b"), "wood"),
        "wood");
    EXPECT_EQ(insertEntityWithUniqueName(textures, Make<renderer::Texture>::entity("c"), "wood"),
              "wood");
    EXPECT_EQ(
        insertEntityWithUniqueName(instances, Make<renderer::TextureInstance>::entity("d"), "wood"),
        "wood");
}

// An entity that reports when it is released, so tests can see who owns it.
class ProbeEntity : public renderer::Entity
{
public:
    explicit ProbeEntity(bool& released) : renderer::Entity(classUid()), m_released(released)
    {
        // Gives the flag its first value, which lets tests pass uninitialised bools.
        m_released = false;
    }

    void release() override
    {
        // The flag is reached through a member reference, so it must be set before the object
        // deletes itself.
        m_released = true;
        delete this;
    }

private:
    // Private, so a probe can't live on the stack or be deleted from outside; release() is the way
    // to destroy it.
    ~ProbeEntity() override = default;

    // Static because the constructor calls it to initialise the base class, before the probe
    // itself exists. All probes share the one id.
    static foundation::UniqueID classUid()
    {
        static const foundation::UniqueID uid = foundation::new_guid();
        return uid;
    }

    bool& m_released;
};

// A container that records the names looked up in it and fails, as appleseed may, at a chosen
// lookup (counted from 1) or at insertion. The template calls these members, as it would
// appleseed's.
class ScriptedContainer : public renderer::TypedEntityVector<ProbeEntity>
{
public:
    // Compared with the length of the lookup log, so clearing the log restarts the count.
    std::size_t failingLookup = 0; // 0: no lookup fails
    bool failingInsert = false;
    mutable std::vector<std::string> lookups;

    // Hides the base class's member, and is reached because the insertion function is templated on
    // the container's type. The log is mutable because this lookup is const.
    ProbeEntity* get_by_name(const char* name) const
    {
        // Logged before the check, so a failing lookup counts itself: with failingLookup 3, two
        // lookups succeed and the third throws.
        lookups.emplace_back(name);
        if (lookups.size() == failingLookup)
            throw std::runtime_error("lookup failed");
        return renderer::TypedEntityVector<ProbeEntity>::get_by_name(name);
    }

    // Taking the pointer by value makes this call the owner, so when it throws, the entity is
    // released as the parameter is destroyed. The base container has not been touched by then.
    std::size_t insert(auto_release_ptr<ProbeEntity> entity)
    {
        if (failingInsert)
            throw std::runtime_error("insert failed");
        return renderer::TypedEntityVector<ProbeEntity>::insert(entity);
    }
};

// Fills the container with entities named wood and wood_2, which stay alive as long as it does.
void addWoodAndWood2(ScriptedContainer& container, bool (&released)[2])
{
    // Probes are created without a name, so it is set before insertion, when the container indexes
    // it. These direct insertions log no lookups.
    auto_release_ptr<ProbeEntity> wood(new ProbeEntity(released[0]));
    wood->set_name("wood");
    container.insert(wood);
    auto_release_ptr<ProbeEntity> wood2(new ProbeEntity(released[1]));
    wood2->set_name("wood_2");
    container.insert(wood2);
}

TEST(EntityAlgo, LooksUpEachCandidateOnceAndHandsTheEntityToTheContainer)
{
    bool existingReleased[2];
    bool pineReleased = false;
    bool woodReleased = false;
    {
        // The inner scope ends the container's life while the flags still exist, so the release of
        // its entities can be observed.
        ScriptedContainer container;
        addWoodAndWood2(container, existingReleased);

        EXPECT_EQ(
            insertEntityWithUniqueName(
                container, auto_release_ptr<ProbeEntity>(new ProbeEntity(pineReleased)), "pine"),
            "pine");
        EXPECT_THAT(container.lookups, ::testing::ElementsAre("pine"));

        container.lookups.clear();
        EXPECT_EQ(
            insertEntityWithUniqueName(
                container, auto_release_ptr<ProbeEntity>(new ProbeEntity(woodReleased)), "wood"),
            "wood_3");
        // Both taken names are tried before the free one, and wood_3 is not looked up again before
        // insertion.
        EXPECT_THAT(container.lookups, ::testing::ElementsAre("wood", "wood_2", "wood_3"));
        EXPECT_FALSE(pineReleased || woodReleased);
    }
    EXPECT_TRUE(pineReleased && woodReleased);
}

struct FailureCase
{
    const char* name;
    std::string base;
    std::size_t failingLookup;
    bool failingInsert;
    const char* what;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

// The container already holds wood and wood_2. Base "wood" with failing lookup 3 therefore throws
// while testing wood_3, and the last row finds wood_3 free before the insertion throws. "pine" is
// free at once, so its insertion fails without any counting.
const FailureCase kFailureCases[] = {
    {"LookupOfTheBaseFails", "wood", 1, false, "lookup failed"},
    {"LookupOfACountedCandidateFails", "wood", 3, false, "lookup failed"},
    {"InsertionUnderAFreeBaseFails", "pine", 0, true, "insert failed"},
    {"InsertionAfterProbingFails", "wood", 0, true, "insert failed"},
};

class EntityAlgoFailedInsertion : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(EntityAlgoFailedInsertion, ReleasesTheEntityAndLeavesTheContainerUnchanged)
{
    const FailureCase& c = GetParam();
    bool existingReleased[2];
    ScriptedContainer container;
    addWoodAndWood2(container, existingReleased);
    ProbeEntity* const wood = container.get_by_index(0);
    ProbeEntity* const wood2 = container.get_by_index(1);
    // Armed after filling, since a failing insertion would otherwise hit the two existing
    // entities.
    container.failingLookup = c.failingLookup;
    container.failingInsert = c.failingInsert;

    bool released = false;
    auto_release_ptr<ProbeEntity> entity(new ProbeEntity(released));
    // Read while the entity is alive; after the failure it has been deleted and its pointer can't
    // be used.
    const foundation::UniqueID uid = entity->get_uid();
    EXPECT_EQ(TestUtils::exceptionText<std::runtime_error>(
                  [&] { insertEntityWithUniqueName(container, entity, c.base); }),
              c.what);

    EXPECT_TRUE(released);
    // The caller's pointer is empty even though the call threw, so the entity is not released a
    // second time at the end of the test.
    EXPECT_FALSE(entity);
    EXPECT_EQ(container.get_by_uid(uid), nullptr);
    // Both indices are read next, so a wrong size must end the test.
    ASSERT_EQ(container.size(), 2u);
    // Comparing addresses shows that the same two entities kept their places, before their names
    // are read through the saved pointers.
    EXPECT_EQ(container.get_by_index(0), wood);
    EXPECT_EQ(container.get_by_index(1), wood2);
    EXPECT_STREQ(wood->get_name(), "wood");
    EXPECT_STREQ(wood2->get_name(), "wood_2");
    EXPECT_FALSE(existingReleased[0] || existingReleased[1]);
}

INSTANTIATE_TEST_SUITE_P(Cases, EntityAlgoFailedInsertion, ::testing::ValuesIn(kFailureCases),
                         TestUtils::CaseName());

} // namespace
