#include "VornAppleseed/EntityAlgo.h"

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
#include <stdexcept>
#include <string>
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
        return renderer::DiskTexture2dFactory().create(name, renderer::ParamArray(),
                                                       foundation::SearchPaths());
    }
};

template <>
struct Make<renderer::TextureInstance>
{
    static auto_release_ptr<renderer::TextureInstance> entity(const char* name)
    {
        return renderer::TextureInstanceFactory::create(name, renderer::ParamArray(), "wood");
    }
};

struct NamingCase
{
    const char* name;
    std::vector<std::string> existing; // names already in the container
    std::vector<std::string> bases;    // base names inserted, in order
    std::vector<std::string> expected; // names returned, in order
};

const NamingCase kNamingCases[] = {
    {"empty container keeps the base name", {}, {"wood"}, {"wood"}},
    {"repeated base counts from 2", {}, {"wood", "wood", "wood"}, {"wood", "wood_2", "wood_3"}},
    {"generated-looking names leave the base free",
     {"wood_2", "wood_3"},
     {"wood", "wood"},
     {"wood", "wood_4"}},
    {"first free counter after the base", {"wood", "wood_2"}, {"wood"}, {"wood_3"}},
    {"a gap in the counters is filled first",
     {"wood", "wood_3"},
     {"wood", "wood"},
     {"wood_2", "wood_4"}},
    {"a generated-looking base gets its own counter",
     {"wood_2"},
     {"wood_2", "wood_2"},
     {"wood_2_2", "wood_2_3"}},
    {"counters go past one digit",
     {"wood", "wood_2", "wood_3", "wood_4", "wood_5", "wood_6", "wood_7", "wood_8", "wood_9",
      "wood_10"},
     {"wood"},
     {"wood_11"}},
    {"similar names are other names", {"woods", "wood_", "Wood"}, {"wood"}, {"wood"}},
    {"empty base name", {}, {"", ""}, {"", "_2"}},
    {"a lone percent sign is literal", {}, {"%", "%"}, {"%", "%_2"}},
    {"a positional directive is literal", {}, {"%1%", "%1%", "%1%"}, {"%1%", "%1%_2", "%1%_3"}},
    {"printf directives are literal", {"%s"}, {"%s", "%d%%"}, {"%s_2", "%d%%"}},
    {"a percent sign inside the name is literal", {"50%_grey"}, {"50%_grey"}, {"50%_grey_2"}},
};

template <typename T>
class EntityAlgoNaming : public ::testing::Test
{
};

typedef ::testing::Types<renderer::ColorEntity, renderer::Texture, renderer::TextureInstance>
    InsertedEntityTypes;
TYPED_TEST_SUITE(EntityAlgoNaming, InsertedEntityTypes);

TYPED_TEST(EntityAlgoNaming, PicksTheFirstFreeCandidateAndNamesTheEntityBeforeInsertion)
{
    for (const NamingCase& c : kNamingCases)
    {
        SCOPED_TRACE(c.name);
        renderer::TypedEntityVector<TypeParam> container;
        for (const std::string& name : c.existing)
            container.insert(Make<TypeParam>::entity(name.c_str()));

        for (std::size_t i = 0; i < c.bases.size(); ++i)
        {
            auto_release_ptr<TypeParam> entity = Make<TypeParam>::entity(kCreationName);
            const TypeParam* const inserted = entity.get();
            const std::string name = insertEntityWithUniqueName(container, entity, c.bases[i]);
            EXPECT_EQ(name, c.expected[i]);
            EXPECT_EQ(inserted->get_name(), c.expected[i]);
            // The container finds it under that name, so it was named before it was indexed.
            EXPECT_EQ(container.get_by_name(c.expected[i].c_str()), inserted);
        }

        EXPECT_EQ(container.size(), c.existing.size() + c.bases.size());
        for (const std::string& name : c.existing)
            EXPECT_NE(container.get_by_name(name.c_str()), nullptr) << name;
    }
}

// appleseed looks names up as C strings, so "a\0b" would be looked up as "a" (and probed without
// end once "a" is taken) and stored as "a". Such names are refused before any lookup.
TYPED_TEST(EntityAlgoNaming, RefusesANameHoldingANulAndANullEntity)
{
    using namespace std::string_literals;
    struct Case
    {
        const char* name;
        std::string base;
        bool nullEntity;
        const char* message;
    };
    const Case cases[] = {
        {"NUL inside, the part before it taken", "a\0b"s, false,
         "Entity name \"a\\0b\" contains a NUL character."},
        {"NUL at the end", "a\0"s, false, "Entity name \"a\\0\" contains a NUL character."},
        {"NUL alone", "\0"s, false, "Entity name \"\\0\" contains a NUL character."},
        {"two NULs", "\0x\0"s, false, "Entity name \"\\0x\\0\" contains a NUL character."},
        {"null entity", "wood", true, "Entity is null."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        renderer::TypedEntityVector<TypeParam> container;
        container.insert(Make<TypeParam>::entity("a"));
        auto_release_ptr<TypeParam> entity;
        if (!c.nullEntity)
            entity = Make<TypeParam>::entity(kCreationName);
        EXPECT_EQ(TestUtils::exceptionText(
                      [&] { insertEntityWithUniqueName(container, entity, c.base); }),
                  c.message);
        ASSERT_EQ(container.size(), 1u);
        EXPECT_STREQ(container.get_by_index(0)->get_name(), "a");
    }
}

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
        m_released = false;
    }

    void release() override
    {
        m_released = true;
        delete this;
    }

private:
    ~ProbeEntity() override = default;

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
    std::size_t failingLookup = 0; // 0: no lookup fails
    bool failingInsert = false;
    mutable std::vector<std::string> lookups;

    ProbeEntity* get_by_name(const char* name) const
    {
        lookups.emplace_back(name);
        if (lookups.size() == failingLookup)
            throw std::runtime_error("lookup failed");
        return renderer::TypedEntityVector<ProbeEntity>::get_by_name(name);
    }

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

const FailureCase kFailureCases[] = {
    {"lookup of the base fails", "wood", 1, false, "lookup failed"},
    {"lookup of a counted candidate fails", "wood", 3, false, "lookup failed"},
    {"insertion under a free base fails", "pine", 0, true, "insert failed"},
    {"insertion after probing fails", "wood", 0, true, "insert failed"},
};

TEST(EntityAlgo, FailedInsertionReleasesTheEntityAndLeavesTheContainerUnchanged)
{
    for (const FailureCase& c : kFailureCases)
    {
        SCOPED_TRACE(c.name);
        bool existingReleased[2];
        ScriptedContainer container;
        addWoodAndWood2(container, existingReleased);
        ProbeEntity* const wood = container.get_by_index(0);
        ProbeEntity* const wood2 = container.get_by_index(1);
        container.failingLookup = c.failingLookup;
        container.failingInsert = c.failingInsert;

        bool released = false;
        auto_release_ptr<ProbeEntity> entity(new ProbeEntity(released));
        const foundation::UniqueID uid = entity->get_uid();
        EXPECT_EQ(TestUtils::exceptionText<std::runtime_error>(
                      [&] { insertEntityWithUniqueName(container, entity, c.base); }),
                  c.what);

        EXPECT_TRUE(released);
        EXPECT_FALSE(entity);
        EXPECT_EQ(container.get_by_uid(uid), nullptr);
        ASSERT_EQ(container.size(), 2u);
        EXPECT_EQ(container.get_by_index(0), wood);
        EXPECT_EQ(container.get_by_index(1), wood2);
        EXPECT_STREQ(wood->get_name(), "wood");
        EXPECT_STREQ(wood2->get_name(), "wood_2");
        EXPECT_FALSE(existingReleased[0] || existingReleased[1]);
    }
}

} // namespace
