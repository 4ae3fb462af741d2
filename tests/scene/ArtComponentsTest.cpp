// The artists' scene components: occluders that fade while they stand between the rig's camera
// and the player (the scene manager's frame step casts the ray), billboards, the run-time light
// maps of a template, and the radial blur over the main camera's image with the scripts' switch.

#include <gtest/gtest.h>

#include <string>

#include "actors/OVActorMain.h"
#include "camera/OVCameraManager.h"
#include "effects/OVEffectComponents.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Material.h"
#include "engine/assets/Shader.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "resources/OVAssetsManager.h"
#include "scene/OVAutoHideObject.h"
#include "scene/OVLightMapExporter.h"
#include "scene/OVRadiusBlur.h"
#include "scene/OVRendererLightmapSettings.h"
#include "scene/OVSceneManager.h"
#include "tests/scene/CutsceneViewFake.h"
#include "tests/support/FolderBridge.h"
#include "tests/support/ScriptTree.h"
#include "world/OVWorld.h"

namespace {

using engine::Vector3;
using ovtest::ScriptTree;

// Hooks the scene manager into the engine's frame. Without this behaviour a Step would cast no
// ray, and the occluders' hits would never change.
class SceneStep : public engine::Behaviour {
public:
    void Update() override { OVSceneManager::Instance().Update(); }
};

// The rig's camera at the origin looking along +z, the player's model 10 ahead.
class ArtFixture : public ::testing::Test {
protected:
    // The engine is reset first so that no object of an earlier test remains. The camera objects
    // exist before the camera manager's Init, and the camera is placed only after it, so Init
    // cannot undo the position the ray starts from.
    void SetUp() override {
        engine::Engine::Instance().Reset();
        tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }");
        ScriptTree::StartHost();
        ovtest::UseFolderBridge(tree.Root());
        engine::GameObject::Create("scene step")->AddComponent<SceneStep>();
        cam = engine::GameObject::Create("MainCamera")->AddComponent<engine::Camera>();
        engine::GameObject::Create("CameraAttachPoint");
        OVCameraManager::Instance().ResetForTests();
        OVCameraManager::Instance().Init();
        cam->GetTransform()->SetPosition({0, 0.5f, 0});
        player = engine::GameObject::Create("player");
        player->GetTransform()->SetPosition({0, 0, 10});
        OVActorMain::Instance().ActorObject = player;
        // The manager must know both shaders, or an occluder would find no twin to fade with.
        OVAssetsManager::Instance().AddSceneShader(base);
        OVAssetsManager::Instance().AddSceneShader(twin);
    }
    void TearDown() override {
        // Cleared before the reset destroys the objects, so that the singleton is not left
        // pointing at a dead player.
        OVActorMain::Instance().ActorObject = nullptr;
        OVCameraManager::Instance().ResetForTests();
        // Load hooks are static, so one left by a failed test would still act on later loads.
        engine::AssetBundle::ClearLoadHooks();
        engine::Engine::Instance().Reset();
    }
    void Frame(float dt = 0.1f) { engine::Engine::Instance().Step(dt); }
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }

    // A layer-8 box at (x, 0.5, 5) with a renderer drawn with the given shader.
    engine::MeshRenderer* Occluder(const std::string& name, float x, const std::string& shader) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->SetLayer(8);
        go->GetTransform()->SetPosition({x, 0.5f, 5});
        // The box reaches one unit to each side of x. At x = 0 it covers -1 to 1 and stands in the
        // line from camera to player, which crosses z = 5 at height 0.25; at x = 5 it covers 4 to
        // 6 and is clear of it.
        go->AddComponent<engine::BoxCollider>()->size = {2, 2, 0.5f};
        auto* r = go->AddComponent<engine::MeshRenderer>();
        auto mat = std::make_shared<engine::Material>("wall");
        // The base name gets the very shader object registered in SetUp. Other names get a new
        // shader the manager was never given, so no twin belongs to them.
        mat->SetShader(shader == base->GetName() ? base : std::make_shared<engine::Shader>(shader));
        r->SetSharedMaterial(mat);
        // Added last, when the collider and the renderer with its material are already in place.
        go->AddComponent<OVAutoHideObject>();
        return r;
    }
    // The opacity lives in the material, so this reads what is drawn and not the fade's own state.
    // The renderer must have a material.
    static float Alpha(engine::Renderer* r) { return r->sharedMaterial()->GetFloat("_Alpha"); }

    ScriptTree tree;
    engine::Camera* cam = nullptr;
    engine::GameObject* player = nullptr;
    std::shared_ptr<engine::Shader> base = std::make_shared<engine::Shader>("Custom/Scene/Diffuse");
    std::shared_ptr<engine::Shader> twin = std::make_shared<engine::Shader>("Custom/Scene/Diffuse_Alpha");
};

using AutoHide = ArtFixture;

TEST_F(AutoHide, AHitEndingDuringTheFadeOutFadesBackFromTheOpacityReached) {
    engine::Renderer* wall = Occluder("wall", 5, base->GetName());  // off the ray at first
    Frames(2);
    EXPECT_EQ(OVAutoHideObject::HitCount(), 0);
    EXPECT_EQ(wall->sharedMaterial()->shaderName, base->GetName());

    wall->GetTransform()->SetPosition({0, 0.5f, 5});  // now between camera and player
    Frame();
    ASSERT_EQ(OVAutoHideObject::HitCount(), 1);
    EXPECT_EQ(wall->sharedMaterial()->shaderName, twin->GetName());
    EXPECT_EQ(wall->sortingOrder, 2);
    EXPECT_NEAR(Alpha(wall), 1, 1e-5);  // the fade's first frame
    Frame();
    // One frame of 0.1 s costs 0.2 of opacity, so a full fade from 1 to 0 takes 0.5 s.
    EXPECT_NEAR(Alpha(wall), 0.8f, 1e-4);

    wall->GetTransform()->SetPosition({5, 0.5f, 5});  // the hit ends 0.2 s into the fade-out
    Frame();
    // The fade-out had run 0.2 s, which gives 1 - 0.2 * 2 = 0.6. Restarting from 0 or 1 instead
    // would make the wall jump visibly.
    EXPECT_NEAR(Alpha(wall), 0.6f, 1e-4) << "the fade-in starts where the fade-out stood";
    Frame();
    EXPECT_NEAR(Alpha(wall), 0.8f, 1e-4);
    // The way back from 0.6 to 1 takes 0.2 s at the same rate. One frame of 0.1 s has passed, so
    // this one reaches 0.199 s and the next 0.201 s, one on each side of the end.
    Frame(0.099f);
    EXPECT_EQ(wall->sharedMaterial()->shaderName, twin->GetName()) << "still fading just before 0.2 s";
    Frame(0.002f);  // 0.2 s after it began: over, back on the base shader at order 0
    EXPECT_EQ(wall->sharedMaterial()->shaderName, base->GetName());
    EXPECT_EQ(wall->sortingOrder, 0);
    EXPECT_FALSE(wall->GetGameObject()->GetComponent<OVAutoHideObject>()->Fade().IsRunning());
}

TEST_F(AutoHide, AFullFadeOutEndsInvisibleAndOtherShadersSwitchAtOnce) {
    engine::Renderer* wall = Occluder("wall", 0, base->GetName());
    engine::Renderer* glass = Occluder("glass", 0, "Custom/Other");
    // Moved behind the wall before the first frame. The wall's box ends at z = 5.25 and this one
    // begins at 5.75, so the ray meets both, and the nearer one must not shield the farther.
    glass->GetTransform()->SetPosition({0, 0.5f, 6});
    Frame();
    EXPECT_FALSE(glass->enabled) << "no alpha twin: off at once";
    // These 0.8 s exceed the 0.5 s of a full fade, so the checks also show that the end state
    // holds afterwards.
    Frames(8);
    EXPECT_FLOAT_EQ(Alpha(wall), 0);
    EXPECT_EQ(wall->sharedMaterial()->shaderName, twin->GetName()) << "stays drawn with the twin";
    EXPECT_EQ(wall->sortingOrder, 2);

    // The ray now runs along x near z = 0, far from the boxes at z = 5 and 6.
    player->GetTransform()->SetPosition({10, 0, 0});  // the ray no longer passes them
    Frame();
    EXPECT_TRUE(glass->enabled);
    // The first frame of the fade-in still shows its starting value, here 0 because the fade-out
    // had finished.
    EXPECT_NEAR(Alpha(wall), 0, 1e-5);
    // Another 0.6 s, more than the 0.5 s needed to come back from 0 to 1.
    Frames(6);
    EXPECT_EQ(wall->sharedMaterial()->shaderName, base->GetName());
    EXPECT_EQ(wall->sortingOrder, 0);
}

TEST_F(AutoHide, WithoutTargetTheLastHitsStayAndWithoutColliderNothingFades) {
    engine::Renderer* wall = Occluder("wall", 0, base->GetName());
    // Has the layer, the shader and the component of an occluder but no collider, and a physics
    // ray can only hit colliders.
    engine::GameObject* bare = engine::GameObject::Create("bare");
    bare->SetLayer(8);
    auto* bareRenderer = bare->AddComponent<engine::MeshRenderer>();
    bareRenderer->SetSharedMaterial(std::make_shared<engine::Material>("m"));
    bareRenderer->sharedMaterial()->SetShader(base);
    bare->AddComponent<OVAutoHideObject>();
    Frames(2);
    EXPECT_EQ(OVAutoHideObject::HitCount(), 1);
    engine::Object::DestroyImmediate(player);
    // The pointer is cleared before the next frame, so the scene step sees no target rather than a
    // destroyed object.
    OVActorMain::Instance().ActorObject = nullptr;
    Frames(3);
    EXPECT_EQ(OVAutoHideObject::HitCount(), 1) << "no target: the hits stay";
    EXPECT_EQ(wall->sharedMaterial()->shaderName, twin->GetName());
    EXPECT_EQ(bareRenderer->sharedMaterial()->shaderName, base->GetName()) << "no collider: nothing";
}


using BillBoard = ArtFixture;

TEST_F(BillBoard, TheForwardAxisPointsAtTheMainCameraOrTheTargetCamera) {
    engine::GameObject* board = engine::GameObject::Create("board");
    // From here the main camera at (0, 0.5, 0) lies at (-3, 0, -4), a distance of 5, which gives
    // the direction (-0.6, 0, -0.8).
    board->GetTransform()->SetPosition({3, 0.5f, 4});
    auto* bb = board->AddComponent<OVBillBoard>();
    Frame();
    const Vector3 f = board->GetTransform()->forward();
    EXPECT_NEAR(f.x, -0.6f, 1e-4);
    EXPECT_NEAR(f.y, 0, 1e-4);
    EXPECT_NEAR(f.z, -0.8f, 1e-4);

    auto* other = engine::GameObject::Create("other")->AddComponent<engine::Camera>();
    // Straight above and ahead of the board: the offset (0, 4, 3) has length 5 and gives (0, 0.8,
    // 0.6). The main camera would give a y of 0, so the two cannot be confused.
    other->GetTransform()->SetPosition({3, 4.5f, 7});
    bb->targetCamera = engine::ObjectPathRef<engine::Camera>(other);
    Frame();
    EXPECT_NEAR(board->GetTransform()->forward().y, 0.8f, 1e-4);
    EXPECT_NEAR(board->GetTransform()->forward().z, 0.6f, 1e-4);

    // Without a target camera, a playing cutscene's camera wins over the main camera.
    bb->targetCamera = engine::ObjectPathRef<engine::Camera>();
    auto* shot = engine::GameObject::Create("shot")->AddComponent<engine::Camera>();
    // The offset is (0, 0, 5), so forward z becomes 1, where the main camera would give -0.8.
    shot->GetTransform()->SetPosition({3, 0.5f, 9});
    CutsceneView view;
    view.main = cam;
    view.cutscene = shot;
    OVWorld::SetCamera(&view);
    Frame();
    // The view is a local object, so the world must let go of it before the test returns.
    OVWorld::SetCamera(nullptr);
    EXPECT_NEAR(board->GetTransform()->forward().z, 1, 1e-4);
}

// ---------------------------------------------------------------- light maps

class LightMaps : public ArtFixture {
protected:
    // The file name has to agree with what the exporter derives from its object's name, or the
    // load finds nothing. An empty texture list still writes a bundle.
    void WriteLightmaps(const std::string& name, const std::vector<std::string>& textures) {
        engine::BundleWriter w("actor/" + name + "_Lightmap.bundle");
        for (const std::string& t : textures) w.AddTexture(t, 2, 2);
        tree.dir.MakeDir("actor");
        std::string error;
        ASSERT_TRUE(w.Write(tree.dir.Join("actor/" + name + "_Lightmap.bundle"), error)) << error;
    }
    // Builds a root with one child that carries stored light map settings, the values LoadSettings
    // is to copy to the child's renderer. Each call points the renderer member at the newest
    // child, so a second template hides the first one's.
    OVLightMapExporter* Template(const std::string& name) {
        engine::GameObject* root = engine::GameObject::Create(name);
        engine::GameObject* bar = engine::GameObject::Create("bar", root);
        renderer = bar->AddComponent<engine::MeshRenderer>();
        auto* settings = bar->AddComponent<OVRendererLightmapSettings>();
        settings->lightmapIndex = 3;
        settings->lightmapScaleOffset = {0.5f, 0.25f, 0.1f, 0.2f};
        return root->AddComponent<OVLightMapExporter>();
    }
    // Returns whether the load ended within the given frames. The limit is needed because a load
    // whose bundle is missing never ends by itself.
    bool FramesWhileLoading(OVLightMapExporter* e, int max = 20) {
        for (int i = 0; i < max && e->IsLoading(); ++i) Frame();
        return !e->IsLoading();
    }
    engine::MeshRenderer* renderer = nullptr;
};

TEST_F(LightMaps, TexturesFillTheirRecordsByIndexAndKind) {
    // The number picks the record and the ending picks colour or direction. Index 9 lies beyond
    // the eight records, "other" is no known kind and "Lightmap-2" has no kind at all, so none of
    // these three may fill anything.
    WriteLightmaps("pub", {"Lightmap-3_comp_light", "Lightmap-3_comp_dir", "Lightmap-9_comp_light",
                           "Lightmap-x_comp_dir", "Lightmap-1_comp_other", "Lightmap-2"});
    // The "(Clone)" ending that instances carry is not part of the bundle's name.
    OVLightMapExporter* e = Template("pub(Clone)");
    EXPECT_EQ(e->BundleName(), "actor/pub_Lightmap.bundle");
    e->LoadSettings();
    // Checked before any frame has run: the renderers do not wait for the bundle.
    EXPECT_EQ(renderer->lightmapIndex, 3) << "the renderers' slots apply at once";
    EXPECT_EQ(renderer->lightmapScaleOffset, (std::array<float, 4>{0.5f, 0.25f, 0.1f, 0.2f}));
    EXPECT_TRUE(e->IsLoading());
    ASSERT_TRUE(FramesWhileLoading(e));

    const auto maps = e->GetLightmapData();
    // The count is fixed at eight and does not follow the textures, of which only three find a
    // place.
    ASSERT_EQ(maps.size(), 8u);
    ASSERT_NE(maps[3].lightmapColor, nullptr);
    EXPECT_EQ(maps[3].lightmapColor->GetName(), "Lightmap-3_comp_light");
    ASSERT_NE(maps[3].lightmapDir, nullptr);
    EXPECT_EQ(maps[3].lightmapDir->GetName(), "Lightmap-3_comp_dir");
    ASSERT_NE(maps[0].lightmapDir, nullptr) << "an index that is no digit counts as 0";
    EXPECT_EQ(maps[0].lightmapDir->GetName(), "Lightmap-x_comp_dir");
    EXPECT_EQ(
        tree.LogLinesWith("OVLightMapExporter.OnLightmapLoaded Cant get index from texture named: Lightmap-x_comp_dir")
            .size(),
        1u);
    // Records 1 and 2 matter most here, since textures with those numbers were in the bundle and
    // had to be dropped.
    for (int i : {1, 2, 4, 5, 6, 7}) {
        EXPECT_EQ(maps[i].lightmapColor, nullptr) << i;
        EXPECT_EQ(maps[i].lightmapDir, nullptr) << i;
    }

    // Release drops the records and unloads the bundle with its textures.
    std::weak_ptr<engine::Texture> texture = maps[3].lightmapColor;
    e->Release();
    EXPECT_TRUE(e->GetLightmapData().empty());
    EXPECT_FALSE(e->IsLoading());
    // The local copy of the records still shares ownership, so the weak pointer may well lock.
    // IsAlive is what tells that the unload destroyed the texture behind it.
    EXPECT_FALSE(texture.lock() && texture.lock()->IsAlive());
}

TEST_F(LightMaps, AnEmptyBundleGivesEightEmptyRecordsAndAMissingOneKeepsLoading) {
    WriteLightmaps("bare", {});
    OVLightMapExporter* e = Template("bare");  // no "(Clone)": the whole name
    EXPECT_EQ(e->BundleName(), "actor/bare_Lightmap.bundle");
    e->LoadSettings();
    ASSERT_TRUE(FramesWhileLoading(e));
    EXPECT_EQ(e->GetLightmapData().size(), 8u);

    OVLightMapExporter* missing = Template("nothing(Clone)");
    missing->LoadSettings();
    Frames(10);
    EXPECT_TRUE(missing->IsLoading());
    // Ten frames pass but the failure is reported once, so the load is not retried every frame.
    // Only Release ends the loading state.
    EXPECT_EQ(tree.LogLinesWith("_LoadTextureAsync Load File: ").size(), 1u);
    missing->Release();
    EXPECT_FALSE(missing->IsLoading());
}

TEST_F(LightMaps, ReleaseDuringTheLoadStopsItAndTheLateBundleIsLetGo) {
    WriteLightmaps("pub", {"Lightmap-0_comp_light"});
    const std::string path = tree.dir.Join("actor/pub_Lightmap.bundle");
    // The hook must be set before LoadSettings, as it has to hold up this very load while the
    // frames below pass.
    engine::AssetBundle::SetLoadHook(path, {1, false, false, true});
    OVLightMapExporter* e = Template("pub(Clone)");
    e->LoadSettings();
    Frames(3);
    e->Release();
    // Lifted only after Release, so that the bundle arrives when nobody waits for it any more. Its
    // texture must then not appear in the records.
    engine::AssetBundle::SetLoadHook(path, {});
    Frames(3);
    EXPECT_TRUE(e->GetLightmapData().empty());
    // The same file loads again afterwards.
    e->LoadSettings();
    // Would fail if the stopped load had left behind a state or a bundle that blocks a new request
    // for the same path.
    ASSERT_TRUE(FramesWhileLoading(e));
    ASSERT_NE(e->GetLightmapData()[0].lightmapColor, nullptr);
}

// ---------------------------------------------------------------- radial blur

using RadiusBlur = ArtFixture;

TEST_F(RadiusBlur, EachImageWritesOnlyChangedValuesThenCopiesThroughTheMaterial) {
    auto* blur = cam->GetGameObject()->AddComponent<OVRadiusBlur>();
    auto mat = std::make_shared<engine::Material>("radial");
    blur->RadiusBlurMat = mat;
    auto target = std::make_shared<engine::RenderTexture>(4, 4);
    cam->targetTexture = target;
    cam->backgroundColor = {1, 0, 0, 1};
    // The counter is shared by the whole process, so only differences from a reading taken here
    // mean anything.
    const auto before = engine::Graphics::blitCount();
    cam->Render();
    EXPECT_FALSE(mat->HasProperty("_RadiusData")) << "unchanged values are not written";
    ASSERT_EQ(engine::Graphics::blitCount(), before + 1);
    // Refers to an entry of the blit list, so it is read only before the next Render adds to that
    // list.
    const engine::BlitRecord& last = engine::Graphics::recentBlits().back();
    EXPECT_EQ(last.material.lock(), mat);
    EXPECT_EQ(last.dest.lock(), target);
    // The red background comes through unchanged, which shows that the copy carries the camera's
    // picture.
    EXPECT_EQ(target->GetPixel(1, 1).r, 1) << "the image reaches the target";

    blur->RadiusData = {0.3f, 0.4f, 0.1f, 0.2f};
    cam->Render();
    EXPECT_EQ(mat->GetVector("_RadiusData"), (engine::Material::Vector4{0.3f, 0.4f, 0.1f, 0.2f}));
    // Emptying the material makes a second write visible. The blur compares with its own cache and
    // not with the material, so it sees no change and writes nothing.
    mat->vectors.clear();
    cam->Render();
    EXPECT_FALSE(mat->HasProperty("_RadiusData")) << "written once";
    blur->IterationCount = 6;
    Frame();  // the frame's drawing runs the image step too
    EXPECT_FLOAT_EQ(mat->GetFloat("_RadiusIteration"), 6);

    // Without a material the image is copied plainly.
    blur->RadiusBlurMat = nullptr;
    // Green instead of red, so that the pixel below cannot be left over from an earlier image.
    cam->backgroundColor = {0, 1, 0, 1};
    cam->Render();
    EXPECT_FALSE(engine::Graphics::recentBlits().back().throughMaterial);
    EXPECT_EQ(target->GetPixel(2, 2).g, 1);
    // A disabled blur takes no part.
    blur->SetEnabled(false);
    // Without an active blur, rendering makes no copy at all, so the count must stand still.
    const auto off = engine::Graphics::blitCount();
    cam->Render();
    EXPECT_EQ(engine::Graphics::blitCount(), off);
}

TEST_F(RadiusBlur, TheScriptsSwitchAndSetTheMainCamerasBlur) {
    // Both calls must pass quietly while the main camera has no blur component.
    ScriptTree::Run("CS_SetRadiusBlur(false) CS_SetRadiusBlurParam(0.3, 0.4, 0.1, 0.2, 5)");  // none: nothing
    auto* blur = cam->GetGameObject()->AddComponent<OVRadiusBlur>();
    ScriptTree::Run("CS_SetRadiusBlurParam(0.3, 0.4, 0.1, 0.2, 5)");  // no material: nothing
    auto mat = std::make_shared<engine::Material>("radial");
    blur->RadiusBlurMat = mat;
    // The blur is switched off before the parameters are set, so this also shows that they reach
    // the material of a disabled blur.
    ScriptTree::Run("CS_SetRadiusBlur(false) CS_SetRadiusBlurParam(0.3, 0.4, 0.1, 0.2, 5)");
    EXPECT_FALSE(blur->IsEnabled());
    EXPECT_EQ(mat->GetVector("_RadiusData"), (engine::Material::Vector4{0.3f, 0.4f, 0.1f, 0.2f}));
    EXPECT_FLOAT_EQ(mat->GetFloat("_RadiusIteration"), 5);
    // The script call writes straight to the material and bypasses the component: the material
    // holds 5 iterations while the field keeps its 3, and the cached centre stays at (0.5, 0.5).
    EXPECT_EQ(blur->CurRadiusData(), (engine::Material::Vector4{0.5f, 0.5f, 0, 0})) << "the caches stay";
    EXPECT_FLOAT_EQ(blur->IterationCount, 3);
    ScriptTree::Run("CS_SetRadiusBlur(true)");
    EXPECT_TRUE(blur->IsEnabled());
}

}  // namespace
