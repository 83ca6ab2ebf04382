/*
 * Checks a container that owns its entities and finds them by name, unique id and index. Entities
 * go in through auto_release_ptr, insert() takes them over and returns their position, and the
 * container later disposes of them through release(), which the test entity counts in an integer
 * owned by the test. A fixture with three entities serves the small cases. A parameterised test
 * then varies how many insertions precede the first lookup, since that decides when the
 * container's indices come into being.
 */
#include "renderer/api/entity.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using foundation::auto_release_ptr;
using renderer::Entity;

namespace
{

// A minimal concrete entity that counts its releases.
class TestEntity : public Entity
{
public:
    // The counter is held by reference and written on release, so it has to outlive the entity.
    TestEntity(const char* name, int& releases) : Entity(class_uid()), m_releases(releases)
    {
        set_name(name);
    }

    static foundation::UniqueID class_uid()
    {
        // A function-local static is initialised once, so all test entities share one class id
        // while each has its own uid.
        static const foundation::UniqueID uid = foundation::new_guid();
        return uid;
    }

    // Counts first and deletes last, because no member may be touched once the object is gone.
    // Instances must therefore come from new.
    void release() override
    {
        ++m_releases;
        delete this;
    }

private:
    int& m_releases;
};

typedef renderer::TypedEntityVector<TestEntity> TestContainer;

// A container holding "a", "b", "c" in that order, with `parent` as parent.
class EntityVectorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"a", "b", "c"})
        {
            auto_release_ptr<TestEntity> entity(new TestEntity(name, m_releases));
            // insert() takes over ownership, so the uid is read while the smart pointer still
            // holds the entity.
            m_uids.push_back(entity->get_uid());
            m_indices.push_back(m_container->insert(entity));
        }
    }

    // Declaration order matters here: the parent's initialiser takes a reference to its counter,
    // and the container's initialiser takes the parent. The separate counter keeps the parent's
    // release apart from those of the contents.
    int m_releases = 0;
    int m_parent_releases = 0;
    TestEntity* m_parent = new TestEntity("parent", m_parent_releases);
    TestContainer* m_container = new TestContainer(m_parent);
    std::vector<foundation::UniqueID> m_uids;
    std::vector<size_t> m_indices;

    void TearDown() override
    {
        // The container goes first, since its entities point to the parent. It doesn't own the
        // parent, which is released by hand. Deleting a null pointer is fine, which the test that
        // destroys the container itself relies on.
        delete m_container;
        m_parent->release();
    }
};

} // namespace

TEST_F(EntityVectorTest, InsertReturnsIndicesAndSetsTheParent)
{
    EXPECT_EQ(m_indices, (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(m_container->size(), 3u);
    for (const TestEntity& entity : *m_container)
        EXPECT_EQ(entity.get_parent(), m_parent) << entity.get_name();
}

TEST_F(EntityVectorTest, LooksUpByNameIndexAndUid)
{
    const char* names[] = {"a", "b", "c"};
    for (size_t i = 0; i < 3; ++i)
    {
        TestEntity* by_index = m_container->get_by_index(i);
        ASSERT_NE(by_index, nullptr);
        EXPECT_STREQ(by_index->get_name(), names[i]);
        EXPECT_EQ(m_container->get_by_name(names[i]), by_index) << names[i];
        EXPECT_EQ(m_container->get_by_uid(m_uids[i]), by_index) << names[i];
        EXPECT_EQ(m_container->get_index(names[i]), i) << names[i];
    }
    EXPECT_EQ(m_container->get_by_name("d"), nullptr);
    EXPECT_EQ(m_container->get_by_name(""), nullptr);
    // The parent has a valid uid but was never inserted, so it must not be found.
    EXPECT_EQ(m_container->get_by_uid(m_parent->get_uid()), nullptr);
    // Index 0 is a real position, so a failed lookup returns the largest size_t instead.
    EXPECT_EQ(m_container->get_index("d"), ~size_t(0));
}

TEST_F(EntityVectorTest, IteratesInInsertionOrderBothWays)
{
    std::string forward;
    for (const TestEntity& entity : *static_cast<const TestContainer*>(m_container))
        forward += entity.get_name();
    EXPECT_EQ(forward, "abc");

    std::string backward;
    // Steps back before reading, because end() can't be dereferenced. The loop stops once the
    // first element has been read.
    for (auto it = m_container->end(); it != m_container->begin();)
        backward += (--it)->get_name();
    EXPECT_EQ(backward, "cba");

    std::string untyped;
    // The untyped base yields Entity references and must visit the same elements in the same order
    // as the typed container.
    for (Entity& entity : static_cast<renderer::EntityVector&>(*m_container))
        untyped += entity.get_name();
    EXPECT_EQ(untyped, "abc");
}

TEST_F(EntityVectorTest, DuplicateNamesFindTheFirstEntity)
{
    auto_release_ptr<TestEntity> duplicate(new TestEntity("b", m_releases));
    // insert() takes the smart pointer's entity, so a plain pointer is kept for the comparison.
    const TestEntity* const raw = duplicate.get();
    // A duplicate name isn't rejected: the entity gets position 3. Looking up "b" still gives
    // position 1, so the newcomer is reached through its uid.
    EXPECT_EQ(m_container->insert(duplicate), 3u);
    EXPECT_EQ(m_container->get_index("b"), 1u);
    EXPECT_EQ(m_container->get_by_uid(raw->get_uid()), raw);
}

TEST_F(EntityVectorTest, ClearAndDestructionReleaseEveryEntity)
{
    m_container->clear();
    EXPECT_EQ(m_releases, 3);
    EXPECT_TRUE(m_container->empty());
    EXPECT_EQ(m_container->get_by_name("a"), nullptr);

    m_container->insert(auto_release_ptr<TestEntity>(new TestEntity("d", m_releases)));
    delete m_container;
    // TearDown() deletes m_container again, so it has to be null by then.
    m_container = nullptr;
    // Three releases came from clear() and one from the destructor. The parent isn't owned, so its
    // counter stays at 0.
    EXPECT_EQ(m_releases, 4);
    EXPECT_EQ(m_parent_releases, 0);
}

TEST_F(EntityVectorTest, NullEntitiesAreIgnored)
{
    // A null entity takes no position, and insert() answers with the same value as a failed index
    // lookup.
    EXPECT_EQ(m_container->insert(auto_release_ptr<TestEntity>()), ~size_t(0));
    EXPECT_EQ(m_container->size(), 3u);
}

TEST_F(EntityVectorTest, RenamingAfterInsertionKeepsTheIndexedName)
{
    // No lookup has run yet, so this also shows that the name is recorded at insertion: indices
    // built later from the current names would find "z" and not "b".
    m_container->get_by_index(1)->set_name("z");
    EXPECT_EQ(m_container->get_index("b"), 1u);
    EXPECT_EQ(m_container->get_by_name("z"), nullptr);
}

// Enough entities for the indices to grow many times over: every one is still found by name, by
// unique id and by index, and of equal names the first inserted wins across every growth.
TEST_F(EntityVectorTest, LargeContainersFindEveryEntity)
{
    const size_t count = 20000;
    std::vector<foundation::UniqueID> uids;
    std::vector<size_t> duplicates;
    for (size_t i = 0; i < count; ++i)
    {
        // Every thousandth entity is named like the fixture's "b".
        const std::string name = i % 1000 == 7 ? "b" : "e" + std::to_string(i);
        auto_release_ptr<TestEntity> entity(new TestEntity(name.c_str(), m_releases));
        uids.push_back(entity->get_uid());
        const size_t index = m_container->insert(entity);
        if (name == "b")
            duplicates.push_back(index);
    }
    // The fixture's three entities come first, so entity i of this test sits at position i + 3.
    ASSERT_EQ(m_container->size(), count + 3);
    for (size_t i = 0; i < count; ++i)
    {
        const TestEntity* entity = m_container->get_by_index(i + 3);
        ASSERT_EQ(m_container->get_by_uid(uids[i]), entity) << i;
        // The entities named "b" are skipped, as their name leads to position 1.
        if (i % 1000 != 7)
        {
            ASSERT_EQ(m_container->get_index(("e" + std::to_string(i)).c_str()), i + 3) << i;
        }
    }
    // The duplicates are i = 7, 1007, and so on up to 19007, which makes 20.
    EXPECT_EQ(duplicates.size(), 20u);
    EXPECT_EQ(m_container->get_index("b"), 1u);
    EXPECT_EQ(m_container->get_by_name("e20000"), nullptr);
    EXPECT_EQ(m_container->get_by_uid(m_parent->get_uid()), nullptr);
}

namespace
{

// A first lookup after `first` insertions, then lookups after every insertion up to `count`.
struct IndexCase
{
    const char* name;
    // Values 0 and 1 both mean that lookups begin with the very first insertion.
    size_t first;
    size_t count;
};

using TestUtils::operator<<;

class EntityVectorIndices : public testing::TestWithParam<IndexCase>
{
};

} // namespace

// Lookups build the indices at the first of them and insertions keep them up to date. The
// container is filled twice, the second time after clear(), which must leave no index behind.
TEST_P(EntityVectorIndices, EveryEntityIsFoundAfterEveryInsertionFromTheFirstLookupOn)
{
    const IndexCase& row = GetParam();
    int releases = 0;
    // Declared after the counter and so destroyed before it, as its entities write to the counter
    // when released.
    TestContainer container;
    for (int fill = 0; fill < 2; ++fill)
    {
        SCOPED_TRACE(fill == 0 ? "first fill" : "fill after clear()");
        std::vector<foundation::UniqueID> uids;
        for (size_t i = 0; i < row.count; ++i)
        {
            // Every seventh entity repeats the name of the first: the first inserted keeps it.
            // The second fill names them apart from the first.
            const std::string name =
                (i % 7 == 6 ? "e0" : "e" + std::to_string(i)) + (fill == 0 ? "" : "/2");
            auto_release_ptr<TestEntity> entity(new TestEntity(name.c_str(), releases));
            uids.push_back(entity->get_uid());
            ASSERT_EQ(container.insert(entity), i);
            // With `first` at 9, the rounds i = 0 to 7 only insert, and lookups begin at i = 8,
            // when nine entities are in.
            if (i + 1 < row.first)
                continue;
            // The newest entity and, at the first lookup and now and then, all of them.
            const size_t from = i % 50 == 0 || i + 1 == row.first ? 0 : i;
            for (size_t j = from; j <= i; ++j)
            {
                const TestEntity* entity_j = container.get_by_index(j);
                ASSERT_EQ(container.get_by_uid(uids[j]), entity_j) << i << " " << j;
                // Entity 6 is named like entity 0, so its name leads to position 0, while entity 7
                // leads to itself.
                ASSERT_EQ(container.get_index(entity_j->get_name()), j % 7 == 6 ? 0 : j)
                    << i << " " << j;
            }
            ASSERT_EQ(container.get_by_name("absent"), nullptr) << i;
            // The name belongs to the other fill: not inserted yet during the first one, already
            // cleared during the second.
            ASSERT_EQ(container.get_by_name(fill == 0 ? "e1/2" : "e1"), nullptr) << i;
        }
        container.clear();
        // The counter runs on over both fills: with 300 entities it is 300 after the first and 600
        // after the second.
        EXPECT_EQ(releases, int((fill + 1) * row.count));
        EXPECT_EQ(container.get_by_name(fill == 0 ? "e0" : "e0/2"), nullptr);
        EXPECT_EQ(container.get_by_uid(uids[0]), nullptr);
    }
}

// The first two numbers set how many insertions the indices have to catch up with. "Late" inserts
// 2000 entities before any lookup, then looks up in 101 rounds, from i = 1999 to 2099.
INSTANTIATE_TEST_SUITE_P(Cases, EntityVectorIndices,
                         testing::Values(IndexCase{"FromTheFirst", 0, 300},
                                         IndexCase{"WhileScanned", 5, 300},
                                         IndexCase{"JustPastTheScan", 9, 300},
                                         IndexCase{"AfterGrowth", 40, 300},
                                         IndexCase{"Late", 2000, 2100}),
                         TestUtils::CaseName());
