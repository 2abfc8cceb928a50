/*
 * Checks the object pool: spawned copies are fresh, or reused once a pool exists for their prefab,
 * and recycling either keeps a copy or destroys it. What decides is whether the pool still has the
 * copy on record as spawned; CreatePool has to come before the spawn for that, and Recycle and
 * Clear end the record. Free copies wait inactive under a holder object. The tests watch this
 * through a small component that notes its activations, and through host::Ref, which turns false
 * when its object is destroyed.
 */
#include "WorldFixture.h"
#include "world/ObjectPoolExtensions.h"

#include <vector>

namespace {

// A spawnable thing that counts its activations and remembers where it was on each.
class Thing : public host::Behaviour<Thing> {
public:
    int value = 0;
    int enables = 0;
    std::vector<glm::vec3> seenAt;
    std::vector<host::GameObject*> parentAtDisable;
    void OnEnable() override {
        ++enables;
        seenAt.push_back(transform().position());
    }
    void OnDisable() override { parentAtDisable.push_back(gameObject()->parent()); }
};

class ObjectPoolTest : public worldtest::WorldFixture {
protected:
    // The base SetUp must run first, because it provides the runtime the template is created in.
    // The value 7 lets a test tell a copy of the prefab from one that was altered.
    void SetUp() override {
        WorldFixture::SetUp();
        host::GameObject* t = rt->CreateTemplate("Thing");
        prefab = t->AddComponent<Thing>();
        prefab->value = 7;
    }
    Thing* prefab = nullptr;
};

TEST_F(ObjectPoolTest, WithoutPoolEverySpawnIsFreshAndRecycleDestroys) {
    Thing* a = ObjectPool::Spawn(prefab, {1, 2, 3});
    a->value = 99;  // must not leak into the next copy
    Thing* b = ObjectPool::Spawn(prefab, {4, 5, 6});
    ASSERT_NE(a, b);
    EXPECT_EQ(b->value, 7);
    EXPECT_EQ(a->transform().position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(b->transform().position(), glm::vec3(4, 5, 6));
    EXPECT_EQ(a->gameObject()->parent(), nullptr);

    host::Ref<Thing> ra(a), rb(b);
    ObjectPool::Recycle(a);
    // Without a pool the copy is destroyed within the call, with no frame needed.
    EXPECT_FALSE(ra);
    EXPECT_TRUE(rb);
    EXPECT_EQ(ObjectPool::Count(prefab), 0);
    // the holder exists, named as the game names it, and holds nothing
    host::GameObject* holder = rt->Find(ObjectPool::kHolderName);
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->children().empty());
}

TEST_F(ObjectPoolTest, PooledCopiesAreReusedFirstInFirstOut) {
    ObjectPool::CreatePool(prefab);
    Thing* a = ObjectPool::Spawn(prefab, {1, 0, 0});
    Thing* b = ObjectPool::Spawn(prefab, {2, 0, 0});
    ObjectPool::Recycle(a);
    ObjectPool::Recycle(b);
    EXPECT_EQ(ObjectPool::Count(prefab), 2);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    // inactive under the holder already when its deactivation handlers run
    ASSERT_EQ(a->parentAtDisable.size(), 1u);
    EXPECT_EQ(a->parentAtDisable[0], ObjectPool::instance().gameObject());

    // The copies come back in the order they were recycled, a before b. A last-in, first-out pool
    // would hand out b here.
    Thing* first = ObjectPool::Spawn(prefab, {10, 0, 0});
    Thing* second = ObjectPool::Spawn(prefab, {20, 0, 5});
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, b);
    EXPECT_EQ(ObjectPool::Count(prefab), 0);
    for (Thing* t : {first, second}) {
        EXPECT_TRUE(t->gameObject()->activeInHierarchy());
        EXPECT_EQ(t->gameObject()->parent(), nullptr);
        // Once when the copy was made and once on reuse, so a reused copy gets its activation
        // handler again.
        EXPECT_EQ(t->enables, 2);
    }
    // placed before activation: the handler saw the new place
    EXPECT_EQ(first->seenAt.back(), glm::vec3(10, 0, 0));
    EXPECT_EQ(second->seenAt.back(), glm::vec3(20, 0, 5));
    // re-entered in the origin map: recycling again pools, not destroys
    host::Ref<Thing> ra(first);
    ObjectPool::Recycle(first);
    EXPECT_TRUE(ra);
    EXPECT_EQ(ObjectPool::Count(prefab), 1);
}

TEST_F(ObjectPoolTest, DestroyedFreeCopiesAreSkipped) {
    ObjectPool::CreatePool(prefab);
    Thing* a = ObjectPool::Spawn(prefab);
    Thing* b = ObjectPool::Spawn(prefab);
    ObjectPool::Recycle(a);
    ObjectPool::Recycle(b);
    rt->DestroyImmediate(a->gameObject());
    rt->DestroyImmediate(b->gameObject());
    EXPECT_EQ(ObjectPool::Count(prefab), 2);  // stale entries until a spawn drops them
    // The spawn throws away both dead entries and, finding no live copy, makes a new one; the
    // count drops from 2 to 0.
    Thing* c = ObjectPool::Spawn(prefab, {3, 0, 0});
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->gameObject()->activeInHierarchy());
    EXPECT_EQ(c->transform().position(), glm::vec3(3, 0, 0));
    EXPECT_EQ(ObjectPool::Count(prefab), 0);
    // the new copy is in the origin map
    ObjectPool::Recycle(c);
    EXPECT_EQ(ObjectPool::Count(prefab), 1);
}

TEST_F(ObjectPoolTest, ClearForgetsCopiesSoTheyAreDestroyedOnRecycle) {
    ObjectPool::CreatePool(prefab);
    Thing* live = ObjectPool::Spawn(prefab);
    Thing* spare = ObjectPool::Spawn(prefab);
    ObjectPool::Recycle(spare);
    ObjectPool::Clear();
    EXPECT_EQ(ObjectPool::Count(prefab), 0);
    host::Ref<Thing> rl(live), rs(spare);
    EXPECT_TRUE(rs);  // Clear destroys nothing
    EXPECT_FALSE(spare->gameObject()->activeSelf());
    // Clear dropped the record of the live copy too, so recycling it no longer pools it but
    // destroys it.
    ObjectPool::Recycle(live);
    EXPECT_FALSE(rl);
}

TEST_F(ObjectPoolTest, RecyclingTwiceDestroysAndTheStaleEntryIsDropped) {
    ObjectPool::CreatePool(prefab);
    Thing* a = ObjectPool::Spawn(prefab);
    ObjectPool::Recycle(a);
    host::Ref<Thing> ra(a);
    // The first call ended the copy's record as spawned, so this one destroys it while its entry
    // still waits in the pool. The next spawn has to pass over that entry and return a usable
    // object.
    ObjectPool::Recycle(a);
    EXPECT_FALSE(ra);
    Thing* b = ObjectPool::Spawn(prefab, {1, 1, 1});
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->gameObject()->activeInHierarchy());
}

TEST_F(ObjectPoolTest, ExtensionFormsPlaceRotateAndParent) {
    host::GameObject* parent = rt->CreateObject("Parent");
    parent->transform().localPosition = {100, 0, 0};
    const glm::quat turn = host::Transform::Euler({0, 90, 0});

    Thing* plain = ObjectPoolExtensions::Spawn(prefab);
    EXPECT_EQ(plain->transform().position(), glm::vec3(0));
    Thing* rotated = ObjectPoolExtensions::Spawn(prefab, glm::vec3(1, 2, 3), turn);
    EXPECT_NEAR(rotated->transform().eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(rotated->gameObject()->parent(), nullptr);

    // a reused copy goes under the parent, at the position relative to it
    ObjectPoolExtensions::CreatePool(prefab);
    Thing* a = ObjectPoolExtensions::Spawn(prefab, glm::vec3(0));
    ObjectPoolExtensions::Recycle(a);
    EXPECT_EQ(ObjectPoolExtensions::Count(prefab), 1);
    // The position counts from the parent: 5 under a parent at x = 100 gives 105 in the world.
    Thing* again = ObjectPoolExtensions::Spawn(prefab, glm::vec3(5, 0, 0), parent);
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->gameObject()->parent(), parent);
    EXPECT_EQ(again->transform().localPosition, glm::vec3(5, 0, 0));
    EXPECT_EQ(again->transform().position(), glm::vec3(105, 0, 0));
}

TEST_F(ObjectPoolTest, HolderIsRecreatedAfterItsObjectIsDestroyed) {
    ObjectPool& first = ObjectPool::instance();
    host::GameObject* holder = first.gameObject();
    rt->DestroyImmediate(holder);
    // Asking for the instance again builds a new holder. The reference named first went with the
    // old object and must not be used any more.
    ObjectPool& second = ObjectPool::instance();
    ASSERT_NE(second.gameObject(), nullptr);
    EXPECT_EQ(second.gameObject()->name, ObjectPool::kHolderName);
    EXPECT_EQ(ObjectPool::Count(prefab), 0);
}

}  // namespace
