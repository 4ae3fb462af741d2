/*
 * Tests how used game objects are kept for reuse instead of being destroyed. The first object put
 * back under a resource name waits alone; a second distinct one turns the pair into a pool, from
 * which later requests are served. Waiting objects are inactive and become active when taken. The
 * manager's own update drops what has waited too long, by real time in pools and by game time for
 * lone objects, so the tests step engine frames and the manager together. Persistent objects are
 * cloned in advance from the configuration, parked at a fixed position and exempt from that limit.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/OVInternalConfig.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "resources/OVGameObjectPoolManager.h"
#include "resources/OVObjectNameManager.h"
#include "tests/support/AssetsFixture.h"

namespace {

using Ref = engine::Ref<engine::GameObject>;

class PoolTest : public ovtest::AssetsFixture {
protected:
    OVGameObjectPoolManager& pools() { return OVGameObjectPoolManager::Instance(); }

    // Frames of exactly 0.25 s, the pool manager stepped after each as the main loop does, until
    // game time reaches the target.
    void RunUntil(float gameTime) {
        // The small tolerance keeps rounding in the game time from adding one frame too many. The
        // limits tested here lie at whole steps, so an extra 0.25 s could change a result.
        while (engine::Time::time() + 1e-4f < gameTime) {
            Frame(0.25f);
            // Frame does not step the pools, so without this call no waiting object would ever be
            // released by time.
            pools().Update();
        }
    }
    static engine::GameObject* Make(const std::string& name) { return engine::GameObject::Create(name); }
    // A dropped pool is a null pointer and counts as having no free objects.
    static std::size_t FreeCount(const OVGameObjectPool* pool) { return pool ? pool->FreeCount() : 0; }
};

TEST_F(PoolTest, FirstPutIsCachedAloneAndTheSecondDistinctObjectMakesAPoolHoldingBoth) {
    const std::string res = "audio/step.bundle";
    engine::GameObject* a = Make("a");
    engine::GameObject* b = Make("b");
    ASSERT_TRUE(pools().PutGameObject(a, res));
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_TRUE(pools().HasSingleCached(res));
    EXPECT_TRUE(pools().IsGameObjectSingleCached(a));
    EXPECT_EQ(pools().GetPool(res), nullptr);
    // Putting back the object already waiting succeeds, but it must not count as a second one;
    // otherwise the pool would hold it twice and hand it out to two users.
    EXPECT_TRUE(pools().PutGameObject(a, res));  // the same object again: still alone
    EXPECT_EQ(pools().GetPool(res), nullptr);

    ASSERT_TRUE(pools().PutGameObject(b, res));
    EXPECT_FALSE(pools().HasSingleCached(res));
    ASSERT_NE(pools().GetPool(res), nullptr);
    EXPECT_EQ(pools().GetPool(res)->Frequency, EUseFrequency::Normal);
    // Both are in the pool: the object that waited alone was moved over when the second arrived,
    // which is why the lone entry is gone.
    EXPECT_EQ(FreeCount(pools().GetPool(res)), 2u);

    // The frequency passed on taking does not matter for finding the pool; the one made above is
    // Normal, and Low and High both get an object from it.
    engine::GameObject* first = pools().GetGameObject(res, EUseFrequency::Low);
    engine::GameObject* second = pools().GetGameObject(res, EUseFrequency::High);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_TRUE(second->ActiveSelf());
    // With both taken the pool is empty and answers null; it does not create an object itself, so
    // the caller has to.
    EXPECT_EQ(pools().GetGameObject(res), nullptr);
    EXPECT_EQ(pools().GetGameObject("audio/other.bundle"), nullptr);
}

TEST_F(PoolTest, ASingleCachedObjectIsTakenBackActiveUnlessDestroyedMeanwhile) {
    engine::GameObject* a = Make("a");
    ASSERT_TRUE(pools().PutGameObject(a, "x"));
    EXPECT_EQ(pools().GetGameObject("x"), a);
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_FALSE(pools().HasSingleCached("x"));

    engine::GameObject* b = Make("b");
    ASSERT_TRUE(pools().PutGameObject(b, "y"));
    // Destroys the object behind the manager's back, so the entry now refers to a dead object.
    engine::Object::DestroyImmediate(b);
    // The dead object is not handed out, and the request clears its entry as well.
    EXPECT_EQ(pools().GetGameObject("y"), nullptr);
    EXPECT_FALSE(pools().HasSingleCached("y"));
    EXPECT_FALSE(pools().PutGameObject(nullptr, "y"));
}

TEST_F(PoolTest, TheEleventhDistinctFreeObjectIsRefused) {
    const std::string res = "effect/spark.bundle";
    std::vector<engine::GameObject*> objects;
    for (int i = 0; i < 11; ++i) objects.push_back(Make("o" + std::to_string(i)));
    // The first goes in alone, the second makes the pool with two, and the other eight fill it up
    // to its limit of ten.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(pools().PutGameObject(objects[i], res)) << i;
    EXPECT_EQ(FreeCount(pools().GetPool(res)), 10u);
    // A refusal leaves ownership with the caller, who has to destroy the object or keep it.
    EXPECT_FALSE(pools().PutGameObject(objects[10], res));
    EXPECT_TRUE(objects[10]->ActiveSelf());               // left with the caller as it was
    EXPECT_TRUE(pools().PutGameObject(objects[3], res));  // already waiting: refreshed, not refused
    EXPECT_EQ(FreeCount(pools().GetPool(res)), 10u);
    // Taking one leaves nine waiting, so the object refused before now fits.
    ASSERT_NE(pools().GetGameObject(res), nullptr);
    EXPECT_TRUE(pools().PutGameObject(objects[10], res));
}

TEST_F(PoolTest, FreeObjectsGoAfterMoreThanFifteenSecondsOfRealTime) {
    const std::string res = "effect/smoke.bundle";
    // The half second of offset puts the first two objects between the manager's one second steps,
    // so their waiting time is 15.5 s at one step, clearly past the limit.
    RunUntil(0.5f);
    // The second put makes the pool; both enter it now.
    Ref early(Make("early"));
    Ref early2(Make("early2"));
    ASSERT_TRUE(pools().PutGameObject(early.Get(), res));
    ASSERT_TRUE(pools().PutGameObject(early2.Get(), res));
    RunUntil(1.0f);
    Ref late(Make("late"));
    ASSERT_TRUE(pools().PutGameObject(late.Get(), res));
    ASSERT_EQ(FreeCount(pools().GetPool(res)), 3u);

    // Steps come once a second of game time: at 16 the early ones have waited 15.5 s, "late"
    // exactly 15 s, which is not more than its life time.
    RunUntil(15.75f);
    EXPECT_EQ(FreeCount(pools().GetPool(res)), 3u);
    RunUntil(16.0f);
    // The two early objects leave the free list in this step, although the engine destroys them a
    // frame later.
    EXPECT_EQ(FreeCount(pools().GetPool(res)), 1u);
    Frame(0.25f);  // the destroy is carried out at the end of a frame
    EXPECT_FALSE(early);
    EXPECT_FALSE(early2);
    EXPECT_TRUE(late);
    // The last object has now waited 16 s. Its removal empties the pool, and the same step drops
    // the pool too.
    RunUntil(17.0f);
    EXPECT_EQ(pools().GetPool(res), nullptr);  // empty pools are dropped by the step
    Frame(0.25f);
    EXPECT_FALSE(late);
}

TEST_F(PoolTest, FreeObjectsWaitByRealTimeWhateverTheTimeScale) {
    const std::string res = "effect/smoke.bundle";
    // At double scale a real frame of 0.25 s advances game time by 0.5 s, so the two clocks can be
    // told apart.
    engine::Time::SetTimeScale(2.0f);
    Ref a(Make("a"));
    Ref b(Make("b"));
    ASSERT_TRUE(pools().PutGameObject(a.Get(), res));
    ASSERT_TRUE(pools().PutGameObject(b.Get(), res));
    RunUntil(30.0f);  // 15 s of real time
    // Exactly 15 s of real time is not more than the limit. By game time, at 30 s, both would have
    // been released long ago.
    EXPECT_EQ(FreeCount(pools().GetPool(res)), 2u);
    // One more second of game time is half a second of real time: 15.5 s, which is over the limit.
    RunUntil(31.0f);
    EXPECT_EQ(pools().GetPool(res), nullptr);
    // The scale is engine-wide and would speed up game time for the tests that follow.
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(PoolTest, ASingleCachedObjectWaitsTwentySecondsOfGameTimeFromItsLastPut) {
    RunUntil(0.5f);
    Ref kept(Make("kept"));
    Ref dropped(Make("dropped"));
    ASSERT_TRUE(pools().PutGameObject(kept.Get(), "kept"));
    ASSERT_TRUE(pools().PutGameObject(dropped.Get(), "dropped"));
    RunUntil(10.0f);
    // Putting the waiting object back again renews its time, while the other one keeps its start
    // at 0.5 s.
    ASSERT_TRUE(pools().PutGameObject(kept.Get(), "kept"));  // starts its 20 s anew
    RunUntil(20.0f);
    // 19.5 s have passed since the put, just under the limit.
    EXPECT_TRUE(pools().HasSingleCached("dropped"));
    RunUntil(21.0f);
    // At 21 s this object has waited 20.5 s and goes, while the other has waited 11 s since its
    // renewal.
    EXPECT_FALSE(pools().HasSingleCached("dropped"));
    EXPECT_TRUE(pools().HasSingleCached("kept"));
    Frame(0.25f);
    EXPECT_FALSE(dropped);
    // 21 s after the renewal at 10 s, so the second object is over the limit as well.
    RunUntil(31.0f);
    EXPECT_FALSE(pools().HasSingleCached("kept"));
}

TEST_F(PoolTest, PersistentObjectsAreClonedParkedAndReturnToTheirPlace) {
    WriteBundle("actor/pet.bundle");
    dir.WriteFile(OVInternalConfig::InternalCfgFile,
                  "<internal><Persistent>"
                  "<Item name=\"Actor/Pet.bundle\" count=\"2\"/>"
                  "<Item name=\"old/actor/pet.bundle\" count=\"1\"/>"  // holds the loaded name: not the same
                  "<Item name=\"actor/none.bundle\" count=\"0\"/>"
                  "</Persistent></internal>");
    // The configuration must be read before the pools are set up, because Init takes its list of
    // persistent items from it.
    ASSERT_TRUE(OVInternalConfig::Instance().Init());
    pools().Init();
    // One pending load per item, not per object: the item with a count of 2 needs a single load
    // and is cloned from it.
    EXPECT_EQ(pools().PendingPersistentLoads(), 3u);
    // The loads are asynchronous, so frames are stepped until the pool exists, at most ten so that
    // a failure cannot hang the test.
    for (int i = 0; i < 10 && pools().GetPool("Actor/Pet.bundle") == nullptr; ++i) Frame();

    const OVGameObjectPool* pool = pools().GetPool("Actor/Pet.bundle");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->Frequency, EUseFrequency::High);
    EXPECT_EQ(pool->PersistentCount(), 2u);
    EXPECT_EQ(pools().GetPool("old/actor/pet.bundle"), nullptr);
    EXPECT_EQ(pools().GetPool("actor/none.bundle"), nullptr);
    EXPECT_EQ(pools().PendingPersistentLoads(), 2u);  // the two whose bundles never arrive

    engine::GameObject* taken = pools().GetGameObject("Actor/Pet.bundle");
    engine::GameObject* other = pools().GetGameObject("Actor/Pet.bundle");
    ASSERT_NE(taken, nullptr);
    ASSERT_NE(other, nullptr);
    const Ref takenRef(taken);
    EXPECT_TRUE(taken->ActiveSelf());
    // The object is active but still at the parking position; whoever takes it has to place it.
    EXPECT_EQ(taken->GetTransform()->position(), OVGameObjectPoolManager::UnvisiblePos);
    // The object is registered under the lower-case resource name, while its pool is found by the
    // name as written in the configuration.
    EXPECT_EQ(OVObjectNameManager::GetName(taken), "actor/pet.bundle");
    EXPECT_EQ(pools().GetGameObject("Actor/Pet.bundle"), nullptr);

    // Both in use: the pool is not empty and survives its steps.
    RunUntil(engine::Time::time() + 3.0f);
    ASSERT_EQ(pools().GetPool("Actor/Pet.bundle"), pool);

    taken->GetTransform()->SetPosition({3, 0, 4});
    // The object was moved to a visible place first, so the check below shows that returning it
    // parks it again.
    ASSERT_TRUE(pools().PutGameObject(taken, "Actor/Pet.bundle"));
    EXPECT_FALSE(taken->ActiveSelf());
    EXPECT_EQ(taken->GetTransform()->position(), OVGameObjectPoolManager::UnvisiblePos);
    EXPECT_EQ(pool->FreeCount(), 0u);  // persistent objects are not counted among the free ones

    // An ordinary object put back keeps its place.
    engine::GameObject* plain = Make("plain");
    plain->GetTransform()->SetPosition({1, 2, 3});
    ASSERT_TRUE(pools().PutGameObject(plain, "Actor/Pet.bundle"));
    EXPECT_EQ(plain->GetTransform()->position(), (engine::Vector3{1, 2, 3}));

    // Persistent objects are never released by time.
    RunUntil(engine::Time::time() + 20.0f);
    EXPECT_TRUE(takenRef);
    // The other clone was not put back, so the returned object has to be this one.
    EXPECT_EQ(pools().GetGameObject("Actor/Pet.bundle"), taken);

    // Releasing the manager does end persistent objects; the frame after it carries out the
    // destroy. It also forgets the two loads that were still pending.
    pools().Release();
    Frame();
    EXPECT_FALSE(takenRef);
    EXPECT_EQ(pools().PendingPersistentLoads(), 0u);
}

}  // namespace
