/*
 * Drives the asset manager's start-up: Init requests the shader bundle, its arrival fills the
 * scene shader tables and the named slots, and then the configured preloads are requested and
 * StartUI is called. If that bundle fails, neither the preloads nor the UI follow. The tests write
 * bundles and configuration before Init, step frames until the loads settle, and read the
 * manager's tables, counters and log. PreInit is covered separately with the font bundle.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/OVInternalConfig.h"
#include "resources/OVShaderManager.h"
#include "resources/OVTextureManager.h"
#include "tests/support/AssetsFixture.h"

namespace {

using ::testing::HasSubstr;
using LT = OVAssetsManager::AssetsLoadType;

class StartupLoadsTest : public ovtest::AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        // The callback captures the fixture, so it must not be called once the fixture is gone.
        mgr().StartUI = [this] { ++uiStarts; };
    }

    void WriteShaderBundle(const std::vector<std::string>& shaders) {
        engine::BundleWriter w(OVAssetsManager::ShaderBundle);
        // Not a shader, though named like a slot: must fill nothing.
        w.AddTexture("Custom/Silhouette", 1, 1);
        for (const std::string& s : shaders) w.AddShader(s);
        Write(w, OVAssetsManager::ShaderBundle);
    }
    // Wraps the body in the root element and reloads the configuration singleton, so an empty body
    // still gives a well-formed file without preloads.
    void WriteConfig(const std::string& body) {
        dir.WriteFile(OVInternalConfig::InternalCfgFile, "<internal>" + body + "</internal>");
        ASSERT_TRUE(OVInternalConfig::Instance().Init());
    }
    // Frames until no load runs or waits; a task counts as ended before its objects arrive, so a
    // few frames more.
    void Settle() {
        // Both conditions matter, as a normal load may still wait in the queue. The limit of 30
        // frames keeps a load that never ends from hanging the test.
        for (int i = 0; i < 30 && !(mgr().IsIdle() && mgr().QueuedNormalCount() == 0); ++i) Frame();
        Frames(3);
    }
    // Turns a missing shader into text, so absent and present shaders can share one table and a
    // failure prints names.
    static std::string NameOf(const OVAssetsManager::ShaderPtr& s) { return s ? s->GetName() : "(none)"; }

    int uiStarts = 0;
};

TEST_F(StartupLoadsTest, SceneShadersPairWithTheirAlphaTwinsAndSlotsFillByName) {
    // Covers a full pair, a base without a twin, a twin without a base, three slot shaders and one
    // name that belongs nowhere.
    WriteShaderBundle({"Custom/Scene/Diffuse", "Custom/Scene/Diffuse_Alpha", "Custom/Scene/SimpleBlend",
                       "Custom/Scene/AlphaTest_VertexLit_Alpha", "Custom/Diffuse", "Custom/Actor/Kestrin_DyeColor",
                       "Custom/Actor/Kestrin_DyeColor_Role", "Custom/Unlisted"});
    WriteConfig("");
    mgr().Init();
    // The callback comes with the bundle, in a later frame.
    EXPECT_EQ(uiStarts, 0);
    EXPECT_TRUE(mgr().SceneShaders().empty());
    Settle();
    ASSERT_EQ(uiStarts, 1);

    // Diffuse and SimpleBlend are the bases; Diffuse_Alpha and AlphaTest_VertexLit_Alpha are the
    // twins. A shader is entered even when its partner is missing.
    EXPECT_EQ(mgr().SceneShaders().size(), 2u);
    EXPECT_EQ(mgr().SceneAlphaShaders().size(), 2u);
    struct Case {
        const char* name;
        const char* related;
    } cases[] = {
        {"Custom/Scene/Diffuse", "Custom/Scene/Diffuse_Alpha"},
        {"Custom/Scene/Diffuse_Alpha", "Custom/Scene/Diffuse"},
        {"Custom/Scene/SimpleBlend", "(none)"},                // no twin in the bundle
        {"Custom/Scene/AlphaTest_VertexLit_Alpha", "(none)"},  // a twin without its scene shader
        {"Custom/Diffuse", "(none)"},                          // not a scene shader
        {"Custom/Scene/Unknown", "(none)"},
        {"", "(none)"},
    };
    for (const Case& c : cases) EXPECT_EQ(NameOf(mgr().GetRalateShader(c.name)), c.related) << c.name;

    // Membership does not depend on a partner: SimpleBlend has no twin here and still counts.
    EXPECT_TRUE(mgr().IsSceneChangeShader("Custom/Scene/SimpleBlend"));
    EXPECT_TRUE(mgr().IsSceneChangeShader("Custom/Scene/Diffuse_Alpha"));
    EXPECT_FALSE(mgr().IsSceneChangeShader("Custom/Diffuse"));
    EXPECT_FALSE(mgr().IsSceneChangeShader(""));

    EXPECT_EQ(NameOf(mgr().ShaderDiffuse), "Custom/Diffuse");
    EXPECT_EQ(NameOf(mgr().ActorShader), "Custom/Actor/Kestrin_DyeColor");
    EXPECT_EQ(NameOf(mgr().ActorRoleShader), "Custom/Actor/Kestrin_DyeColor_Role");
    EXPECT_EQ(NameOf(mgr().ShaderSilhouette), "(none)");  // the texture of that name is not a shader
    EXPECT_EQ(NameOf(mgr().ActorTransparentShader), "(none)");
    EXPECT_NE(mgr().GetEverlasting(OVAssetsManager::ShaderBundle), nullptr);
}

TEST_F(StartupLoadsTest, AddSceneShaderRefusesOtherShaders) {
    EXPECT_FALSE(mgr().AddSceneShader(nullptr));
    // Names must match exactly: a lower-case suffix and a doubled suffix are both refused, while
    // SimpleBlend_Alpha is accepted below although its base was never added.
    EXPECT_FALSE(mgr().AddSceneShader(std::make_shared<engine::Shader>("Custom/Scene/Diffuse_alpha")));
    EXPECT_FALSE(mgr().AddSceneShader(std::make_shared<engine::Shader>("Custom/Scene/Diffuse_Alpha_Alpha")));
    EXPECT_TRUE(mgr().AddSceneShader(std::make_shared<engine::Shader>("Custom/Scene/SimpleBlend_Alpha")));
    EXPECT_TRUE(mgr().SceneAlphaShaders().contains("Custom/Scene/SimpleBlend_Alpha"));
}

TEST_F(StartupLoadsTest, PreloadsAreRequestedWithTheirFlagsPlusEverlastingAfterTheShadersThenTheUIStarts) {
    WriteShaderBundle({"Custom/Diffuse"});
    std::string preloads;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "effect/p" + std::to_string(i) + ".bundle";
        WriteBundle(name);
        // A held load keeps running until it is released, so the counters below cannot shift while
        // frames pass.
        HoldLoad(name);
        preloads += "<Item name=\"" + name + "\" loadtype=\"0\"/>";
    }
    WriteBundle("effect/now.bundle");
    HoldLoad("effect/now.bundle");
    // The capitals in the configuration must still lead to the bundle stored as
    // "effect/now.bundle".
    preloads += "<Item name=\"Effect/Now.bundle\" loadtype=\"32\"/>";
    WriteConfig("<Preload>" + preloads + "</Preload>");

    mgr().Init();
    EXPECT_EQ(mgr().RunningCount(), 1);  // only the shader bundle
    for (int i = 0; i < 20 && uiStarts == 0; ++i) Frame();
    ASSERT_EQ(uiStarts, 1);
    // Value 0: normal loads, four run and the fifth waits; value 32 starts regardless.
    EXPECT_EQ(mgr().RunningNormalCount(), 4);
    EXPECT_EQ(mgr().QueuedNormalCount(), 1u);
    // Four normal loads plus the one with value 32; the queued fifth is not counted as running.
    EXPECT_EQ(mgr().RunningCount(), 5);

    for (int i = 0; i < 5; ++i) ReleaseLoad("effect/p" + std::to_string(i) + ".bundle");
    ReleaseLoad("effect/now.bundle");
    Settle();
    // Value 0 sets no flag at all, so start-up itself must have added the everlasting one. The
    // fifth bundle also shows that the queue moves on once running loads end.
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(mgr().GetEverlasting("effect/p" + std::to_string(i) + ".bundle"), nullptr) << i;
    EXPECT_NE(mgr().GetEverlasting("effect/now.bundle"), nullptr);
}

TEST_F(StartupLoadsTest, MissingShaderBundleSaysSoAndTheUIDoesNotStart) {
    WriteConfig("<Preload><Item name=\"effect/p.bundle\" loadtype=\"0\"/></Preload>");
    // The preload's bundle does exist, so its absence at the end means it was never requested, not
    // that its load failed.
    WriteBundle("effect/p.bundle");
    mgr().Init();
    Settle();
    EXPECT_EQ(uiStarts, 0);
    EXPECT_TRUE(mgr().SceneShaders().empty());
    EXPECT_EQ(mgr().ShaderDiffuse, nullptr);
    EXPECT_EQ(mgr().GetEverlasting("effect/p.bundle"), nullptr);  // no preload either
    EXPECT_TRUE(Logged("OVAssetsManager.Init shader bundle shader/shader.bundle failed to load"));
    EXPECT_TRUE(Logged("the UI cannot start without it (boot state 0)"));
}

TEST_F(StartupLoadsTest, InitReadsBothDependencyMapsAtOnce) {
    dir.WriteFile("gameconfig/restotex.map", "actor/hero.bundle:tex/hero.bundle\n");
    dir.WriteFile("gameconfig/restoshader.map", "actor/hero.bundle:shader/hero.bundle\n");
    mgr().Init();
    // No frame runs between Init and these checks, so both maps have to be read within the call
    // itself.
    EXPECT_NE(OVTextureManager::Instance().GetMapped("actor/hero.bundle"), nullptr);
    EXPECT_NE(OVShaderManager::Instance().GetMapped("actor/hero.bundle"), nullptr);
}

TEST_F(StartupLoadsTest, PreInitKeepsTheFontBundleForGood) {
    engine::BundleWriter w("ui/uifont.bundle");
    w.AddFont("font");
    Write(w, "ui/uifont.bundle");
    mgr().PreInit();
    Settle();
    const AssetObjects* objects = mgr().GetEverlasting("ui/uifont.bundle");
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(objects->size(), 1u);
    mgr().UpdateCachedObjects(true);
    // Looked up afresh, because the pointer taken before the cache update need not be valid after
    // it.
    EXPECT_NE(mgr().GetEverlasting("ui/uifont.bundle"), nullptr);
}

}  // namespace
