/*
 * Drives asset loads from the request to the callback and checks what stays in memory afterwards.
 * A test writes small bundles, asks the manager for them, steps frames until the load ends, and
 * compares the ordered call log with the expected one. A request returns a non-zero id when it
 * starts, joins or queues a load, and 0 when it is answered from memory or has no usable name.
 * Loaded objects may then stay in one of two stores, the reference-counted cache or the
 * everlasting one, and the load flags decide which, and whether the bundle stays loaded too. Held
 * loads make the limits on parallel work visible.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "resources/OVObjectNameManager.h"
#include "resources/OVShaderManager.h"
#include "resources/OVTextureManager.h"
#include "tests/support/AssetsFixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using LT = OVAssetsManager::AssetsLoadType;

// All callbacks write into one list, so its order shows the order in which they ran, across
// different loads as well.
class AssetsManagerTest : public ovtest::AssetsFixture {
protected:
    // A callback that records "<tag> <name>" and whether it had an object.
    LoadAction Record(const std::string& tag) {
        // The tag is copied into the action, which runs in a later frame when Record has long
        // returned.
        return LoadAction([this, tag](const AssetObject& obj, const std::string& name, AssetType) {
            calls.push_back(tag + " " + name + (obj ? "" : " (none)"));
        });
    }
    // Writes "<tag> failed <reason> <name>". The reason numbers seen in these tests are 1 for a
    // missing file or unusable name, 2 for a missing texture bundle and 3 for a missing shader
    // bundle.
    LoadFailedAction RecordFailure(const std::string& tag) {
        return LoadFailedAction([this, tag](LoadFailedReason reason, const std::string& name, AssetType) {
            calls.push_back(tag + " failed " + std::to_string(static_cast<int>(reason)) + " " + name);
        });
    }
    std::vector<std::string> calls;
};

// Names are lower-cased and backslashes turned into slashes before they are compared, so both
// requests land on one load and share its id. Callbacks of a running load get that normal form; an
// answer from the cache carries the name as the caller wrote it.
TEST_F(AssetsManagerTest, TwoSpellingsShareOneLoadAndACachedAnswerKeepsTheCallersSpelling) {
    WriteBundle("actor/hero.bundle");
    const std::uint32_t a = mgr().LoadModel("Actor\\Hero.bundle", Record("a"), AssetType::Actor, {});
    const std::uint32_t b = mgr().LoadModel("actor/HERO.bundle", Record("b"), AssetType::Actor, {});
    EXPECT_NE(a, 0u);
    EXPECT_EQ(a, b);
    // Even a small file is not delivered inside the call; the callbacks wait for the frames that
    // FinishLoad steps.
    EXPECT_TRUE(calls.empty());
    FinishLoad(a);
    EXPECT_THAT(calls, ElementsAre("a actor/hero.bundle", "b actor/hero.bundle"));
    EXPECT_EQ(mgr().GetCachedCount(), 1);

    calls.clear();
    // The 0 says that there is no load to wait for or to remove: the callback has already run
    // inside this call.
    EXPECT_EQ(mgr().LoadModel("ACTOR/hero.bundle", Record("c"), AssetType::Actor, {}), 0u);
    EXPECT_THAT(calls, ElementsAre("c ACTOR/hero.bundle"));
    // A cached load without AssetBundleCache keeps its objects, not its bundle.
    EXPECT_EQ(engine::AssetBundle::LoadedCount(), 0u);
    EXPECT_EQ(mgr().RunningCount(), 0);
}

// An empty name is dropped without any callback, so a caller waiting for one would wait forever.
// The name "NULL" is lowered to "null" and reported as a failure inside the call. Neither takes up
// a load slot.
TEST_F(AssetsManagerTest, NullAndEmptyNames) {
    EXPECT_EQ(mgr().LoadAssets("", Record("a"), {}, LT::Default, AssetType::UI, RecordFailure("a")), 0u);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(mgr().LoadAssets("NULL", Record("a"), {}, LT::Default, AssetType::UI, RecordFailure("a")), 0u);
    EXPECT_THAT(calls, ElementsAre("a failed 1 null"));
    EXPECT_EQ(mgr().RunningCount(), 0);
}

// A normal load starts only while fewer than four normal loads run and at most five loads run in
// all. Waiting immediate loads are taken before waiting normal ones.
TEST_F(AssetsManagerTest, AdmissionAndQueuesAtTheLimits) {
    auto name = [](int i) { return "ui/d" + std::to_string(i) + ".bundle"; };
    // All nine files are held, so the counts change only when the test releases one.
    for (int i = 0; i < 9; ++i) {
        WriteBundle(name(i));
        HoldLoad(name(i));
    }
    for (int i = 0; i < 4; ++i) mgr().LoadAssets(name(i), Record("n"), AssetType::UI);
    EXPECT_EQ(mgr().RunningNormalCount(), 4);
    // A fifth normal load waits while four normal ones run.
    const std::uint32_t queuedNormal = mgr().LoadAssets(name(4), Record("n"), AssetType::UI);
    EXPECT_NE(queuedNormal, 0u);
    // A queued load already has its id and counts as loading, so a caller can't tell it from one
    // that runs.
    EXPECT_TRUE(mgr().IsLoading(queuedNormal));
    EXPECT_EQ(mgr().QueuedNormalCount(), 1u);
    EXPECT_EQ(mgr().RunningCount(), 4);
    // Immediate-if-possible loads start while at most five run: up to six.
    mgr().LoadUI(name(5), Record("i"), AssetType::UI, {});
    // Five loads run at this point, which still lets this one start as the sixth. The next request
    // finds six and is queued.
    mgr().LoadUI(name(6), Record("i"), AssetType::UI, {});
    EXPECT_EQ(mgr().RunningCount(), 6);
    mgr().LoadUI(name(7), Record("i"), AssetType::UI, {});
    EXPECT_EQ(mgr().QueuedImmediateCount(), 1u);
    // Immediate starts regardless: seven.
    mgr().LoadEverlasting(name(8), Record("e"), AssetType::UI);
    EXPECT_EQ(mgr().RunningCount(), 7);
    // With seven running, neither queue may move, however many frames pass.
    Frames(3);
    EXPECT_EQ(mgr().QueuedImmediateCount(), 1u);
    EXPECT_EQ(mgr().QueuedNormalCount(), 1u);
    EXPECT_FALSE(mgr().IsIdle());

    // Two finish: five run (three normal); the queued immediate load starts first, making six,
    // which keeps the normal one waiting.
    ReleaseLoad(name(0));
    ReleaseLoad(name(8));
    Frames(3);
    EXPECT_EQ(mgr().QueuedImmediateCount(), 0u);
    EXPECT_EQ(mgr().RunningCount(), 6);
    // Only three normal loads run now, but the total of six holds this one back.
    EXPECT_EQ(mgr().QueuedNormalCount(), 1u);
    // One more finishes: five run, three of them normal; the normal one starts.
    ReleaseLoad(name(7));
    Frames(3);
    EXPECT_EQ(mgr().QueuedNormalCount(), 0u);
    EXPECT_EQ(mgr().RunningCount(), 6);
    EXPECT_EQ(mgr().RunningNormalCount(), 4);
    // Some of these files were released before; going over all nine saves keeping track of which
    // are still held.
    for (int i = 0; i < 9; ++i) ReleaseLoad(name(i));
    Frames(4);
    EXPECT_TRUE(mgr().IsIdle());
    // One callback per request: nothing was lost in the queues or delivered twice.
    EXPECT_EQ(calls.size(), 9u);
}

// Two requests share one id, so removal needs the id and the action together. Taking one callback
// away must leave the load running for the other.
TEST_F(AssetsManagerTest, RemoveLoadDetachesOneOfTwoCallbacks) {
    WriteBundle("effect/fire.bundle");
    // Kept in a variable so that RemoveLoad can be given the same action that was added.
    LoadAction first = Record("first");
    const std::uint32_t id = mgr().LoadModel("effect/fire.bundle", first, AssetType::Effect, {});
    mgr().LoadModel("effect/fire.bundle", Record("second"), AssetType::Effect, {});
    mgr().RemoveLoad(id, first, {}, {});
    // An action that was never attached to this load must leave the remaining one alone.
    mgr().RemoveLoad(id, Record("never added"), {}, {});
    FinishLoad(id);
    EXPECT_THAT(calls, ElementsAre("second effect/fire.bundle"));
    // A finished id changes nothing.
    mgr().RemoveLoad(id, first, {}, {});
}

// A bundle whose dependency can't be loaded counts as failed, even if its own file is fine. The
// success callback then stays silent and the failure callback gets the reason.
TEST_F(AssetsManagerTest, AMissingTextureDependencyFailsTheLoad) {
    WriteBundle("actor/hero.bundle");
    // Each line of the map names a bundle, a colon and the texture bundle it needs. The texture
    // file is deliberately never written.
    OVTextureManager::Instance().ParseMap("actor/hero.bundle:tex/missing.bundle\n");
    const std::uint32_t id = mgr().LoadModel("actor/hero.bundle", Record("ok"), AssetType::Actor, RecordFailure("f"));
    // The request itself succeeds; the missing texture comes to light only while frames run.
    EXPECT_EQ(mgr().RunningCount(), 1);
    FinishLoad(id);
    EXPECT_THAT(calls, ElementsAre("f failed 2 actor/hero.bundle"));
    EXPECT_EQ(mgr().RunningCount(), 0);
    EXPECT_TRUE(Logged("LoadAssetsAsync LoadFromFileAsync File actor/hero.bundle Failed! Error: Cant load refrence textures!"));
    EXPECT_TRUE(Logged("_LoadTextureAsync Load File: " + dir.Join("tex/missing.bundle")));

    // A missing shader bundle fails with its own reason; a missing bundle with CantFindFile.
    calls.clear();
    WriteBundle("actor/npc.bundle");
    OVShaderManager::Instance().ParseMap("actor/npc.bundle:sh/none.bundle");
    FinishLoad(mgr().LoadModel("actor/npc.bundle", Record("ok"), AssetType::Actor, RecordFailure("f")));
    FinishLoad(mgr().LoadModel("actor/nobody.bundle", Record("ok"), AssetType::Actor, RecordFailure("g")));
    EXPECT_THAT(calls, ElementsAre("f failed 3 actor/npc.bundle", "g failed 1 actor/nobody.bundle"));
    EXPECT_TRUE(Logged("Cant load refrence shaders!"));
    EXPECT_TRUE(Logged("LoadAssetsAsync Load File: " + dir.Join("actor/nobody.bundle")));

    // A load that cannot even start fails with CantFindFile and drops its shader reference.
    calls.clear();
    WriteBundle("actor/boom.bundle");
    // With this hook the start of the load throws, as the "Exception:" line in the log shows.
    engine::AssetBundle::SetLoadHook(dir.Join("actor/boom.bundle"), {1, false, true});
    const std::uint32_t boom = mgr().LoadModel("actor/boom.bundle", Record("ok"), AssetType::Actor, RecordFailure("h"));
    // The id is non-zero although the load is over when the call returns and the failure callback
    // has already run. Only IsLoading tells the two states apart.
    EXPECT_NE(boom, 0u);
    EXPECT_FALSE(mgr().IsLoading(boom));
    EXPECT_THAT(calls, ElementsAre("h failed 1 actor/boom.bundle"));
    EXPECT_TRUE(Logged("LoadAssetsAsync LoadFromFileAsync File: " + dir.Join("actor/boom.bundle") + " Exception:"));
    EXPECT_EQ(mgr().RunningCount(), 0);
}

// An entry leaves the cache when three things come together: no references, more than 5 s since it
// was let go, and a timed clean, which comes more than 10 s after the last one.
TEST_F(AssetsManagerTest, CacheReleaseWaitsForTheCountAndIdleTimeAtTheNextTimedClean) {
    WriteBundle("actor/hero.bundle");
    FinishLoad(mgr().LoadModel("actor/hero.bundle", Record("a"), AssetType::Actor, {}));
    // The reference is taken under another spelling and still counts for the same entry.
    mgr().IncAssetBundleRefCount("Actor/Hero.bundle");
    ASSERT_NE(mgr().GetCached("actor/hero.bundle"), nullptr);
    EXPECT_EQ(mgr().GetCached("actor/hero.bundle")->RefCount, 1);
    // Referenced: survives timed cleans and a scene change.
    Frames(300);
    mgr().AutoReleaseCachedAssets();
    EXPECT_NE(mgr().GetCached("actor/hero.bundle"), nullptr);

    // Let go: it goes in the first timed clean that comes more than 5 s later.
    Frames(1, 9.0f);  // a timed clean right now (more than 10 s since the last)
    // Counting from the clean just made: after 4 s the entry is too young, after 8 s it is old
    // enough but no clean is due, and after 12 s both hold and it goes.
    mgr().DecAssetBundleRefCount("actor/hero.bundle");
    // This handle outlives the cache entry. It keeps the object's memory valid but not the asset
    // alive, which the last check relies on.
    const AssetObject model = mgr().GetCached("actor/hero.bundle")->CacheObject->front();
    Frames(1, 4.0f);
    EXPECT_NE(mgr().GetCached("actor/hero.bundle"), nullptr);
    Frames(1, 4.0f);  // past the 5 s, but the last clean was less than 10 s ago
    EXPECT_NE(mgr().GetCached("actor/hero.bundle"), nullptr);
    Frames(1, 4.0f);
    EXPECT_EQ(mgr().GetCached("actor/hero.bundle"), nullptr);
    EXPECT_FALSE(model->IsAlive());
}

// A forced pass doesn't wait for the idle time: the model, loaded a moment ago and without
// references, goes at once, while the voxel entry stays.
TEST_F(AssetsManagerTest, ForcedReleaseSparesNoAutoReleaseAndPositiveCounts) {
    WriteBundle("voxel/anim.bundle");
    WriteBundle("actor/hero.bundle");
    FinishLoad(mgr().LoadVoxelAnimation("voxel/anim.bundle", Record("v"), AssetType::Other));
    FinishLoad(mgr().LoadModel("actor/hero.bundle", Record("a"), AssetType::Actor, {}));
    mgr().UpdateCachedObjects(true);
    EXPECT_NE(mgr().GetCached("voxel/anim.bundle"), nullptr);
    EXPECT_EQ(mgr().GetCached("actor/hero.bundle"), nullptr);
    // A scene change takes the NoAutoRelease entry too.
    mgr().AutoReleaseCachedAssets();
    EXPECT_EQ(mgr().GetCachedCount(), 0);
}

// An everlasting load normally keeps its bundle open. ForceUnload closes the bundle after loading
// and keeps only the objects.
TEST_F(AssetsManagerTest, EverlastingBundlesWithAndWithoutForceUnload) {
    WriteBundle("ui/font.bundle");
    WriteBundle("ui/base.bundle");
    FinishLoad(mgr().LoadEverlasting("ui/font.bundle", Record("a"), AssetType::UI));
    ASSERT_NE(mgr().GetEverlasting("ui/font.bundle"), nullptr);
    EXPECT_EQ(engine::AssetBundle::LoadedCount(), 1u);  // kept loaded for good
    FinishLoad(mgr().LoadAssets("ui/base.bundle", Record("b"), {}, LT::Everlasting | LT::Immediate | LT::ForceUnload,
                                AssetType::UI));
    // The one bundle still counted is the font's from the load before.
    EXPECT_EQ(engine::AssetBundle::LoadedCount(), 1u);  // unloaded, objects kept
    ASSERT_NE(mgr().GetEverlasting("ui/base.bundle"), nullptr);
    const AssetObject base = mgr().GetEverlasting("ui/base.bundle")->front();
    EXPECT_TRUE(base->IsAlive());
    // The object's name is recorded for as long as the asset lives and is gone after the release.
    // The handle in base keeps the pointer valid for that second look.
    EXPECT_EQ(OVObjectNameManager::GetName(base.get()), "ui/base.bundle");

    calls.clear();
    // The everlasting store answers inside the call, ignoring case, and leaves the caller's
    // spelling in the callback.
    EXPECT_EQ(mgr().LoadAssets("UI/Base.bundle", Record("c"), AssetType::UI), 0u);
    EXPECT_THAT(calls, ElementsAre("c UI/Base.bundle"));
    // Released only by its exact key.
    mgr().ReleaseEverlastingObject("UI/Base.bundle");
    EXPECT_TRUE(base->IsAlive());
    mgr().ReleaseEverlastingObject("ui/base.bundle");
    EXPECT_FALSE(base->IsAlive());
    EXPECT_EQ(OVObjectNameManager::GetName(base.get()), "");
}

// Covers how an asset reaches the everlasting store when something else asked for it first, either
// during the load or once it lies in the cache.
TEST_F(AssetsManagerTest, JoiningWithEverlastingAndPromotionFromTheCache) {
    WriteBundle("effect/a.bundle");
    const std::uint32_t id = mgr().LoadModel("effect/a.bundle", Record("a"), AssetType::Effect, {});
    // Joins the running load and adds its flag to it, so the result goes to the everlasting store
    // and not to the cache that the first request asked for.
    mgr().LoadAssets("effect/a.bundle", Record("b"), {}, LT::Everlasting, AssetType::Effect);
    FinishLoad(id);
    EXPECT_NE(mgr().GetEverlasting("effect/a.bundle"), nullptr);
    EXPECT_EQ(mgr().GetCached("effect/a.bundle"), nullptr);

    WriteBundle("effect/b.bundle");
    FinishLoad(mgr().LoadModel("effect/b.bundle", Record("c"), AssetType::Effect, {}));
    mgr().LoadAssets("effect/b.bundle", Record("d"), {}, LT::Everlasting, AssetType::Effect);
    EXPECT_NE(mgr().GetCached("effect/b.bundle"), nullptr);  // Everlasting alone does not promote
    // Both flags together move the entry: it leaves the cache and appears in the everlasting
    // store, so it is never held in both.
    mgr().LoadAssets("effect/b.bundle", Record("e"), {}, LT::Everlasting | LT::ForceUnload, AssetType::Effect);
    EXPECT_EQ(mgr().GetCached("effect/b.bundle"), nullptr);
    EXPECT_NE(mgr().GetEverlasting("effect/b.bundle"), nullptr);

    // An entry that keeps its bundle is not promoted.
    WriteBundle("effect/c.bundle");
    // LoadEffect caches the bundle along with the objects, and that keeps the entry in the cache
    // even though the next request carries both flags.
    FinishLoad(mgr().LoadEffect("effect/c.bundle", Record("f"), AssetType::Other));
    mgr().LoadAssets("effect/c.bundle", Record("g"), {}, LT::Everlasting | LT::ForceUnload, AssetType::Effect);
    EXPECT_NE(mgr().GetCached("effect/c.bundle"), nullptr);
}

// Callbacks that share a load are shielded from each other: the exception is caught, its text
// logged with the bundle's name, and the next callback still runs.
TEST_F(AssetsManagerTest, AThrowingCallbackIsLoggedAndTheNextOneRuns) {
    WriteBundle("ui/panel.bundle");
    const std::uint32_t id = mgr().LoadUI("ui/panel.bundle", LoadAction([](const AssetObject&, const std::string&, AssetType) {
                                              throw std::runtime_error("broken panel");
                                          }),
                                          AssetType::UI, {});
    mgr().LoadUI("ui/panel.bundle", Record("next"), AssetType::UI, {});
    FinishLoad(id);
    EXPECT_THAT(calls, ElementsAre("next ui/panel.bundle"));
    EXPECT_TRUE(Logged("Load Assets ui/panel.bundle DoAction Exception: broken panel"));
    // A plain load keeps nothing, and its bundle is unloaded.
    EXPECT_EQ(mgr().GetCachedCount(), 0);
    EXPECT_EQ(engine::AssetBundle::LoadedCount(), 0u);
}

// An open bundle needs an owner. LoadSound creates a cache entry that holds it; when the entry
// goes, the bundle is closed with it.
TEST_F(AssetsManagerTest, BundlesAreKeptOnlyByACacheEntry) {
    WriteBundle("audio/bgm.bundle");
    WriteBundle("ui/lonely.bundle");
    FinishLoad(mgr().LoadSound("audio/bgm.bundle", Record("s"), AssetType::Audio));
    EXPECT_EQ(engine::AssetBundle::LoadedCount(), 1u);
    EXPECT_TRUE(mgr().GetCached("audio/bgm.bundle")->Bundle);
    // AssetBundleCache without CacheObject: nothing would keep the bundle, so it goes.
    FinishLoad(mgr().LoadAssets("ui/lonely.bundle", Record("l"), {}, LT::AssetBundleCache | LT::Immediate, AssetType::UI));
    // Still one, the sound's: the second bundle was closed as soon as its load ended.
    EXPECT_EQ(engine::AssetBundle::LoadedCount(), 1u);
    mgr().UpdateCachedObjects(true);
    EXPECT_EQ(engine::AssetBundle::LoadedCount(), 0u);
    // The file can be loaded again.
    FinishLoad(mgr().LoadSound("audio/bgm.bundle", Record("s2"), AssetType::Audio));
    EXPECT_THAT(calls, ElementsAre("s audio/bgm.bundle", "l ui/lonely.bundle", "s2 audio/bgm.bundle"));
}

// LoadSync does all the work before returning, so callbacks may run while the caller is still
// waiting for the id. The id is non-zero all the same, but no load runs under it.
TEST_F(AssetsManagerTest, SynchronousLoadsAnswerInsideTheCall) {
    WriteBundle("voxel/map.bundle");
    const std::uint32_t id = mgr().LoadAssets("voxel/map.bundle", Record("s"), {}, LT::LoadSync | LT::CacheObject, AssetType::Other);
    EXPECT_NE(id, 0u);
    EXPECT_FALSE(mgr().IsLoading(id));
    EXPECT_THAT(calls, ElementsAre("s voxel/map.bundle"));
    EXPECT_EQ(mgr().RunningCount(), 0);
    // A missing file is reported inside the call as well, with the same reason as in a load spread
    // over frames.
    mgr().LoadAssets("voxel/none.bundle", Record("s"), {}, LT::LoadSync, AssetType::Other, RecordFailure("n"));
    EXPECT_THAT(calls, ElementsAre("s voxel/map.bundle", "n failed 1 voxel/none.bundle"));
    EXPECT_TRUE(Logged("LoadAssetsSync: load file " + dir.Join("voxel/none.bundle") + " failed!"));
}

// A bundle without assets is a successful load. The single-object callback gets no object, the
// callback for many gets an empty list, and neither is a failure.
TEST_F(AssetsManagerTest, EmptyBundlesGiveNoneToSingleObjectCallbacks) {
    engine::BundleWriter w;
    Write(w, "ui/empty.bundle");
    // Starts at 99 so that the 0 checked below can only have been written by the callback.
    std::size_t count = 99;
    const std::uint32_t id = mgr().LoadAssets("ui/empty.bundle", Record("one"),
                                              LoadMultiAction([&](const AssetObjects& objs, const std::string&, AssetType) {
                                                  count = objs.size();
                                              }),
                                              LT::CacheObject, AssetType::UI);
    FinishLoad(id);
    EXPECT_THAT(calls, ElementsAre("one ui/empty.bundle (none)"));
    EXPECT_EQ(count, 0u);
    // The empty result is cached too, so code that takes the first object of an entry has to check
    // the list first.
    ASSERT_NE(mgr().GetCached("ui/empty.bundle"), nullptr);
}

// Two sprites share one atlas, so the statistics have to reach the texture both directly and
// through each sprite.
TEST_F(AssetsManagerTest, StatisticsCountCachedObjectsAndSpriteTexturesOnce) {
    engine::BundleWriter w;
    w.AddTexture("atlas", 16, 16);
    w.AddSprite("a", "atlas");
    w.AddSprite("b", "atlas");
    Write(w, "sprite/icons.bundle");
    FinishLoad(mgr().LoadUIDependency("sprite/icons.bundle", Record("s"), AssetType::UI, {}));
    const std::int64_t mem = mgr().GetCachedMem();
    // The atlas takes 16 * 16 * 4 = 1024 bytes. The total has to lie above 2048 and below 3072 +
    // 4096 = 7168, which leaves room for the small cost of the other objects.
    EXPECT_GT(mem, 16 * 16 * 4 * 2);
    EXPECT_LT(mem, 16 * 16 * 4 * 3 + 4096);
    const std::string log = mgr().GetCachedTex2DLog();
    EXPECT_THAT(log, HasSubstr("-----Tex 2D "));
    // About a thousand bytes are far below a tenth of a megabyte, hence the 0.0 in the line.
    EXPECT_THAT(log, HasSubstr("0.0mb atlas \n"));
    EXPECT_THAT(log, ::testing::EndsWith("----------"));
}

}  // namespace
