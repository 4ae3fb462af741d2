/*
 * Exercises the two managers that keep the texture and shader bundles other resources depend on. A
 * map text ties a resource to its bundles; a first request starts loading them, later requests
 * count references, and removals count them down. Stepping frames completes loads and lets the
 * managers forget bundles idle for long enough. Textures and shaders share this course but differ
 * in how many known bundles start the check and how long an idle one is kept.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "resources/OVShaderManager.h"
#include "resources/OVTextureManager.h"
#include "tests/support/AssetsFixture.h"

namespace {

using ::testing::ElementsAre;

// The managers are singletons reached through short accessors. KnowIdle takes the load and remove
// methods as member pointers, so one helper serves both kinds.
class DependTest : public ovtest::AssetsFixture {
protected:
    OVTextureManager& tex() { return OVTextureManager::Instance(); }
    OVShaderManager& sh() { return OVShaderManager::Instance(); }

    // n bundles known, each loaded, referenced once and let go again.
    template <class M, class Load, class Remove>
    void KnowIdle(M& m, const std::string& prefix, int n, Load load, Remove remove) {
        // The first pass only gets the bundles loaded. The second pass, after the frames, takes a
        // reference and drops it, since a first request does not count as one and a bundle that
        // was never referenced is not released as idle.
        for (int i = 0; i < n; ++i) {
            const std::string b = prefix + std::to_string(i) + ".bundle";
            WriteDependBundle(b);
            (m.*load)(b);
        }
        Frames(2);
        for (int i = 0; i < n; ++i) {
            const std::string b = prefix + std::to_string(i) + ".bundle";
            (m.*load)(b);
            (m.*remove)(b);
        }
    }
};

TEST_F(DependTest, MapReaderRules) {
    dir.WriteFile("gameconfig/restotex.map",
                  "actor/a.bundle:t/1.bundle;;t/2.bundle;\r\n"
                  "no colon here\r\n"
                  "actor/b.bundle:t/x.bundle\n"
                  "actor/b.bundle:t/y.bundle\n"
                  "actor/c.bundle:t/z:odd.bundle\n"
                  "Actor/A.bundle:t/upper.bundle\n"
                  "actor/d.bundle:\n");
    EXPECT_TRUE(tex().LoadMapTexture());
    // The empty entry between the two semicolons is skipped and the carriage return does not end
    // up in the last name.
    EXPECT_THAT(*tex().GetMapped("actor/a.bundle"), ElementsAre("t/1.bundle", "t/2.bundle"));
    // A resource listed twice keeps the later line; the lists are not merged.
    EXPECT_THAT(*tex().GetMapped("actor/b.bundle"), ElementsAre("t/y.bundle"));
    // The line is split at its first colon, so a further colon belongs to the bundle name.
    EXPECT_THAT(*tex().GetMapped("actor/c.bundle"), ElementsAre("t/z:odd.bundle"));
    EXPECT_THAT(*tex().GetMapped("Actor/A.bundle"), ElementsAre("t/upper.bundle"));
    // Nothing after the colon still makes an entry: the list is empty, not null as for an unknown
    // resource.
    EXPECT_TRUE(tex().GetMapped("actor/d.bundle")->empty());
    EXPECT_TRUE(Logged("LoadMapTexture error line: no colon here"));
    EXPECT_FALSE(Logged("LoadMapTexture error line: \r"));
    // Reading again starts from an empty map; a missing file leaves it empty.
    dir.WriteFile("gameconfig/restoshader.map", "x\n");
    EXPECT_TRUE(sh().LoadMapShader());
    EXPECT_TRUE(Logged("LoadMapShader error line: x"));
    std::remove(dir.Join("gameconfig/restotex.map").c_str());
    EXPECT_TRUE(tex().LoadMapTexture());
    EXPECT_EQ(tex().GetMapped("actor/a.bundle"), nullptr);
    // A resource without an entry depends on nothing, so it counts as ready and not as failed;
    // otherwise anything waiting on it would be stuck.
    EXPECT_TRUE(tex().IsTextureReady("actor/a.bundle"));
    EXPECT_FALSE(tex().IsTextureLoadFailed("actor/a.bundle"));
}

TEST_F(DependTest, FirstRequestOnlyLoadsAndReadinessNeedsEveryBundle) {
    WriteDependBundle("t/1.bundle");
    WriteDependBundle("t/2.bundle");
    // Holding one of the two loads creates the state in between, where one bundle is loaded and
    // the resource as a whole is not ready.
    HoldLoad("t/2.bundle");
    tex().ParseMap("actor/a.bundle:t/1.bundle;t/2.bundle");
    tex().LoadTextureByRes("actor/a.bundle");
    EXPECT_FALSE(tex().IsTextureReady("actor/a.bundle"));
    Frames(2);
    EXPECT_TRUE(tex().GetRef("t/1.bundle")->IsLoaded);
    EXPECT_FALSE(tex().IsTextureReady("actor/a.bundle"));
    ReleaseLoad("t/2.bundle");
    Frames(2);
    EXPECT_TRUE(tex().IsTextureReady("actor/a.bundle"));
    for (const char* b : {"t/1.bundle", "t/2.bundle"}) {
        // The request that started the load added no reference, so both counts are still zero
        // although the bundles are loaded.
        EXPECT_EQ(tex().GetRef(b)->Count, 0u);
        EXPECT_FALSE(tex().GetRef(b)->IsRealRefed);
    }
    tex().IncTextureRef("actor/a.bundle");
    EXPECT_EQ(tex().GetRef("t/1.bundle")->Count, 1u);
    tex().RemoveTextureByRes("actor/a.bundle");
    // One removal more than there were references; the count has to stop at zero instead of
    // wrapping around.
    tex().RemoveTextureByRes("actor/a.bundle");
    EXPECT_EQ(tex().GetRef("t/1.bundle")->Count, 0u);
}

TEST_F(DependTest, IdleTextureBundlesGoByCountAndTime) {
    KnowIdle(tex(), "t/b", 19, &OVTextureManager::_LoadTexture, &OVTextureManager::_RemoveTexture);
    Frames(100);  // 10 s: with 19 known nothing is checked
    EXPECT_EQ(tex().KnownCount(), 19u);
    EXPECT_EQ(engine::AssetBundle::LoadedCount(), 19u);

    WriteDependBundle("t/b19.bundle");
    // The twentieth known bundle makes the manager start checking. The 19 idle ones have waited
    // far more than 5 s and all go, leaving this one.
    tex()._LoadTexture("t/b19.bundle");  // known, loading, never referenced: stays
    Frames(2);
    EXPECT_EQ(tex().KnownCount(), 1u);
    EXPECT_EQ(engine::AssetBundle::LoadedCount(), 1u);
    EXPECT_TRUE(tex().GetRef("t/b19.bundle")->IsLoaded);

    // A referenced-once bundle goes about 5 s after its last reference or readiness test.
    tex()._LoadTexture("t/b19.bundle");
    tex()._RemoveTexture("t/b19.bundle");
    // 40 frames are 4 s, still short of the 5 s, so the bundle is kept. That it has been
    // referenced now makes it eligible later.
    Frames(40);
    EXPECT_EQ(tex().KnownCount(), 1u);
}

TEST_F(DependTest, IdleShaderBundlesStaySixtySeconds) {
    KnowIdle(sh(), "s/b", 10, &OVShaderManager::_LoadShader, &OVShaderManager::_RemoveShader);
    sh()._IsShaderLoaded("s/b0.bundle");  // a readiness test refreshes the time
    // 55 s is below the limit and nothing goes; six more make 61 s and all ten are dropped. Ten
    // known shader bundles are enough for the check, while 19 textures were not.
    Frames(55, 1.0f);
    EXPECT_EQ(sh().KnownCount(), 10u);
    Frames(6, 1.0f);
    EXPECT_EQ(sh().KnownCount(), 0u);
    EXPECT_EQ(engine::AssetBundle::LoadedCount(), 0u);
}

TEST_F(DependTest, ALoadFinishingAfterItsRecordWentUnloadsItsBundle) {
    WriteDependBundle("t/late.bundle");
    // The held load lets the record be released while the load is still under way.
    HoldLoad("t/late.bundle");
    tex()._LoadTexture("t/late.bundle");
    tex().Release();  // count 0: forgotten while still loading
    EXPECT_EQ(tex().GetRef("t/late.bundle"), nullptr);
    ReleaseLoad("t/late.bundle");
    Frames(2);
    EXPECT_EQ(tex().GetRef("t/late.bundle"), nullptr);
    // The finished load found no record to belong to, so its bundle must have been unloaded;
    // otherwise it would stay in memory with nobody to release it.
    EXPECT_EQ(engine::AssetBundle::LoadedCount(), 0u);
    // A new request loads it anew.
    tex()._LoadTexture("t/late.bundle");
    Frames(2);
    EXPECT_TRUE(tex().GetRef("t/late.bundle")->IsLoaded);
}

TEST_F(DependTest, DumpRefShaders) {
    WriteDependBundle("s/x.bundle");
    sh()._LoadShader("s/x.bundle");
    Frames(2);
    sh().DumpRefShaders();
    EXPECT_TRUE(Logged("Dump current reference shaders !"));
    // The bundle is shown by its last path part, and the count is 0 because the single request
    // only loaded it.
    EXPECT_TRUE(Logged("Shader: s/x.bundle, Bundle: x.bundle, Count: 0"));
}

}  // namespace
