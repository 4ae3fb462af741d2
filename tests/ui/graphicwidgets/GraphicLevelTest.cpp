// The graphic-level widgets and mesh effects on a dialog built by the test: outlines, shadows,
// the own outline and gradient on texts, the decoration switch, the disc and the invisible touch
// area, switched by "CS_SetUIGraphicLevel" from the scripts, and the light sweep over frames.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/assets/Material.h"
#include "engine/core/Random.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "tests/ui/uimethods/UIMethodsFixture.h"
#include "ui/widgets/OVUIFlowLight.h"
#include "ui/widgets/UICircleImage.h"
#include "ui/widgets/UIConfOutline.h"
#include "ui/widgets/UIEmptyGraphic.h"
#include "ui/widgets/UIGraphicControl.h"
#include "ui/widgets/UIShaderGradient.h"
#include "ui/widgets/UIShaderOutline.h"

namespace {

using ovtest::MethodNode;
using ovtest::SizedNode;

// Level 2 is the level these tests start at, so a widget built with this is on at first.
const nlohmann::json kMedium = {{"SelfGraphicLevel", 2}};

// Builds a text that takes no touches, so that it cannot cover the "touch" node in the raycast
// test.
engine::PrefabComponent Text(const char* text) {
    return {"Text",
            {{"text", text}, {"fontSize", 20}, {"horizontalOverflow", 1}, {"verticalOverflow", 1}, {"raycastTarget", false}}};
}

// Builds one small node per widget or effect. Most tests switch the level through the script
// function and then read the vertices that reached the CanvasRenderer.
class GraphicLevelTest : public ovtest::UIMethodsTest {
protected:
    // The order of components on a node matters for mesh effects. On "outlined" the gradient comes
    // before the outline, so the outline duplicates vertices that are already coloured.
    std::vector<engine::PrefabNode> Nodes() const override {
        return {
            MethodNode("outlined",
                       {Text("ab"), {"UIShaderGradient", kMedium}, {"UIShaderOutline", {{"SelfGraphicLevel", 2}, {"OutlineXY", 2}}}}),
            // A zero-width space between: a glyph quad of no height.
            MethodNode("gap", {Text("a\u200Bb"), {"UIShaderOutline", nlohmann::json::object()}}),
            MethodNode("high", {Text("a"), {"UIShaderOutline", {{"SelfGraphicLevel", 3}}}}),
            MethodNode("conf", {Text("a"), {"UIConfOutline", kMedium}}),
            MethodNode("shadow", {Text("a"), {"UIConfShadow", {{"SelfGraphicLevel", 2}, {"effectDistance", {3, -3}}}}}),
            MethodNode("gradient",
                       {Text("a"), {"UIShaderGradient", {{"topColor", {255, 0, 0, 255}}, {"bottomColor", {0, 0, 255, 255}}}}}),
            MethodNode("flat", {Text("\u200B"), {"UIShaderGradient", nlohmann::json::object()}}),
            MethodNode("ctrl",
                       {{"Animation", nlohmann::json::object()},
                        {"Animator", nlohmann::json::object()},
                        {"UIGraphicControl",
                         {{"SelfGraphicLevel", 2},
                          {"deactiveObjects", {"deco"}},
                          {"disableAnimators", {""}},
                          {"disableAnimations", {""}}}}},
                       {MethodNode("deco")}),
            MethodNode("ctrlhigh", {{"UIGraphicControl", {{"SelfGraphicLevel", 3}, {"deactiveObjects", {"deco"}}}}},
                       {MethodNode("deco")}),
            MethodNode("disc", {{"UICircleImage", {{"raycastTarget", false}}}}),
            MethodNode("nodisc", {{"UICircleImage", {{"segments", -1}, {"raycastTarget", false}}}}),
            MethodNode("touch", {{"UIEmptyGraphic", nlohmann::json::object()}}),
            MethodNode("flow", {{"Image", {{"raycastTarget", false}}}, {"OVUIFlowLight", {{"m_Image", ""}}}}),
        };
    }
    engine::CanvasRenderer* Renderer(const std::string& path) const {
        return Component<engine::CanvasRenderer>(path);
    }
    // Counts the vertices last handed to the renderer. After a level change a frame must pass
    // before the number reflects it.
    int Vertices(const std::string& path) const { return Renderer(path)->vertexCount(); }
};

TEST_F(GraphicLevelTest, TheLevelSwitchesOutlinesAndShadowsOfEveryTextAtOnce) {
    EXPECT_EQ(UIConfOutline::SystemGraphicLevel, EUIGraphicLevel::Level_Medium);
    EXPECT_EQ(UIShaderGradient::SystemGraphicLevel, EUIGraphicLevel::Level_Medium);
    // Two glyphs: the gradient's stream of 12, doubled by the own outline.
    EXPECT_EQ(Vertices("outlined"), 24);
    // Three glyph quads make 18 vertices. Only the two visible ones are copied, adding 12, which
    // gives 30; copying the empty one too would give 36.
    EXPECT_EQ(Vertices("gap"), 30) << "the empty glyph is neither grown nor copied";
    // An untouched glyph is a quad of 4 vertices. An active effect turns it into two triangles, 6
    // vertices, so 4 shows that nothing ran.
    EXPECT_EQ(Vertices("high"), 4) << "a High instance is off at the starting level";
    // Five times the 6 vertices of one glyph.
    EXPECT_EQ(Vertices("conf"), 30) << "four copies and the glyph";
    // One shadow copy and the glyph, 2 * 6.
    EXPECT_EQ(Vertices("shadow"), 12);

    Run("CS_SetUIGraphicLevel(1)");
    // The texts rebuild their meshes during this frame; the counts below would still be the old
    // ones without it.
    Frame();
    EXPECT_EQ(UIShaderOutline::SystemGraphicLevel, EUIGraphicLevel::Level_Low);
    EXPECT_EQ(UIConfShadow::SystemGraphicLevel, EUIGraphicLevel::Level_Low);
    // The gradient keeps a level of its own, which the script function leaves at Medium.
    EXPECT_EQ(UIShaderGradient::SystemGraphicLevel, EUIGraphicLevel::Level_Medium) << "not the script's";
    EXPECT_EQ(Vertices("outlined"), 12) << "the gradient stays on";
    // This outline was built without a level, and it still runs at level 1.
    EXPECT_EQ(Vertices("gap"), 30) << "a Low instance stays on";
    EXPECT_EQ(Vertices("conf"), 4);
    EXPECT_EQ(Vertices("shadow"), 4);

    Run("CS_SetUIGraphicLevel(3)");
    Frame();
    EXPECT_EQ(Vertices("outlined"), 24);
    // Level 3 reaches the High instance for the first time: one glyph of 6, doubled by the
    // outline.
    EXPECT_EQ(Vertices("high"), 12);
    EXPECT_EQ(Vertices("conf"), 30);
}

TEST_F(GraphicLevelTest, TheOwnOutlineGrowsEachGlyphInBlackUnderAnUnchangedCopy) {
    // "outlined" is used because it carries both effects, so the test also shows that the outline
    // works on the gradient's output.
    const auto& v = Renderer("outlined")->vertices();
    ASSERT_EQ(v.size(), 24u);
    // In place: the first glyph's six corners, moved out by 2 and black; at the end, the copies.
    const float dx[6] = {-2, 2, 2, 2, -2, -2};
    // The six entries follow the two triangles of a glyph: top left, top right, bottom right, then
    // bottom right, bottom left, top left. Entries 2 and 3 are the same corner, as are 0 and 5.
    const float dy[6] = {2, 2, -2, -2, -2, 2};
    for (int i = 0; i < 6; ++i) {
        const engine::UIVertex& moved = v[static_cast<std::size_t>(i)];
        // The grown glyphs fill the first 12 places, so the untouched copy of vertex i sits at 12
        // + i. Coming later in the stream, the copy is drawn over the black.
        const engine::UIVertex& copy = v[static_cast<std::size_t>(12 + i)];
        EXPECT_FLOAT_EQ(moved.position.x, copy.position.x + dx[i]) << i;
        EXPECT_FLOAT_EQ(moved.position.y, copy.position.y + dy[i]) << i;
        EXPECT_EQ(moved.color, (engine::Color32{0, 0, 0, 255})) << i;
        // Only the position moves; the texture coordinates stay those of the original glyph.
        EXPECT_EQ(moved.uv0, copy.uv0) << i;
        EXPECT_NE(copy.color, (engine::Color32{0, 0, 0, 0}));
    }
    // The copy keeps the gradient's colours: top white, bottom black.
    EXPECT_EQ(v[12].color, (engine::Color32{255, 255, 255, 255}));
    // 14 is 12 + 2, the bottom right corner of the first glyph's copy.
    EXPECT_EQ(v[14].color, (engine::Color32{0, 0, 0, 255}));
}

TEST_F(GraphicLevelTest, TheGradientRunsFromBottomToTopAndOneHeightTakesTheBottom) {
    const auto& v = Renderer("gradient")->vertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].color, (engine::Color32{255, 0, 0, 255})) << "top left";
    // Index 2 is the third corner of the first triangle, the one diagonally opposite index 0.
    EXPECT_EQ(v[2].color, (engine::Color32{0, 0, 255, 255})) << "bottom right";
    const auto& flat = Renderer("flat")->vertices();
    // The size is asserted first, because the loop would pass without checking anything on an
    // empty mesh.
    ASSERT_EQ(flat.size(), 6u);
    // All vertices lie at one height, so there is no span to blend over. They take the bottom
    // colour, which is black when none is set.
    for (const engine::UIVertex& x : flat) EXPECT_EQ(x.color, (engine::Color32{0, 0, 0, 255}));
}

TEST_F(GraphicLevelTest, TheControlSwitchesOnlyWhatDiffersAndFollowsTheLevel) {
    EXPECT_EQ(Eval("N('ctrl/deco'):IsActive()"), "true");
    // The node was built active. The control needs level 3 and the start is at 2, so its first
    // refresh switched it off.
    EXPECT_EQ(Eval("N('ctrlhigh/deco'):IsActive()"), "false") << "refreshed on the first frame";
    auto* animator = Component<engine::Animator>("ctrl");
    auto* animation = Component<engine::Animation>("ctrl");
    ASSERT_TRUE(animator && animation);

    // Level 1 is below the control's 2. The listed object is deactivated, while the animator and
    // the animation are only disabled as components.
    Run("CS_SetUIGraphicLevel(1)");
    EXPECT_EQ(Eval("N('ctrl/deco'):IsActive()"), "false");
    EXPECT_FALSE(animator->IsEnabled());
    EXPECT_FALSE(animation->IsEnabled());

    // Back at exactly the control's own level everything returns: reaching the level is enough, it
    // need not be exceeded.
    Run("CS_SetUIGraphicLevel(2)");
    EXPECT_EQ(Eval("N('ctrl/deco'):IsActive()"), "true");
    EXPECT_TRUE(animator->IsEnabled());
    EXPECT_TRUE(animation->IsEnabled());
    EXPECT_EQ(Eval("N('ctrlhigh/deco'):IsActive()"), "false");
    Run("CS_SetUIGraphicLevel(3)");
    EXPECT_EQ(Eval("N('ctrlhigh/deco'):IsActive()"), "true");
}

TEST_F(GraphicLevelTest, TheDiscIsAFanWhoseFirstRimPointPointsToMinusX) {
    const auto& v = Renderer("disc")->vertices();
    // 28 vertices are 7 quads of 4, so the disc has 6 segments.
    ASSERT_EQ(v.size(), 28u) << "segments + 1 quads";
    // The first quad: from the pivot to the rim point at 180 degrees, of zero area.
    EXPECT_EQ(v[0].position, (engine::Vector3{0, 0, 0}));
    // Each quad starts at the previous rim point and goes on to the new one. The first quad has no
    // previous point and starts at the pivot, which is why it has no area.
    EXPECT_NEAR(v[1].position.x, -50, 1e-4);
    EXPECT_NEAR(v[1].position.y, 0, 1e-4);
    // The texture coordinate follows from the position on a node 100 wide: -50 / 100 + 0.5 = 0.
    // For y it is 0 / 100 + 0.5 = 0.5.
    EXPECT_NEAR(v[1].uv0.x, 0, 1e-6);
    EXPECT_NEAR(v[1].uv0.y, 0.5f, 1e-6);
    EXPECT_EQ(v[2].uv0, (engine::Vector2{0.5f, 0.5f}));
    // The second: from there a sixth of a turn on.
    EXPECT_NEAR(v[4].position.x, -50, 1e-4);
    // A sixth of a turn is 60 degrees, so the next rim point lies at about (-25, -43.3).
    EXPECT_NEAR(v[5].position.x, -50 * std::cos(M_PI / 3), 1e-3);
    EXPECT_NEAR(v[5].position.y, -50 * std::sin(M_PI / 3), 1e-3);
    EXPECT_EQ(Vertices("nodisc"), 0) << "negative segments draw nothing";
}

TEST_F(GraphicLevelTest, TheEmptyGraphicDrawsNothingAndStillTakesTheTouch) {
    // With no vertices at all, the hit found below cannot come from anything drawn.
    EXPECT_EQ(Vertices("touch"), 0);
    auto* touch = Component<UIEmptyGraphic>("touch");
    ASSERT_NE(touch, nullptr);
    engine::EventSystem* events = engine::EventSystem::current();
    ASSERT_NE(events, nullptr);
    // The node's centre on screen, through the camera its canvas draws with (none for overlay).
    engine::Canvas* root = touch->canvas() ? touch->canvas()->rootCanvas() : nullptr;
    ASSERT_NE(root, nullptr);
    const engine::Camera* cam = root->renderMode == engine::RenderMode::ScreenSpaceOverlay ? nullptr : root->worldCamera();
    const engine::Vector2 screen =
        engine::RectTransformUtility::WorldToScreenPoint(cam, touch->GetTransform()->position());
    // The ray is cast directly through the event system, without a press, so only the hit test is
    // exercised.
    engine::PointerEventData data = engine::PointerEventData::At(screen);
    std::vector<engine::RaycastResult> hits;
    events->RaycastAll(data, hits);
    ASSERT_FALSE(hits.empty());
    // The other graphics on this dialog were built with raycastTarget off, so this node must come
    // first.
    EXPECT_EQ(hits.front().gameObject.Get(), touch->GetGameObject());
}

TEST_F(GraphicLevelTest, TheLightSweepsAfterItsDelayInPhasesOfTwoAndAHalfSeconds) {
    auto* flow = Component<OVUIFlowLight>("flow");
    auto* image = Component<engine::Image>("flow");
    ASSERT_TRUE(flow && image);
    auto material = std::make_shared<engine::Material>("flow");
    // The material is set before Start() runs, and the values below are read from this same
    // object.
    image->SetMaterial(material);
    // Start again from the first frame, with the image's own material.
    flow->Start();
    EXPECT_TRUE(flow->m_bStop);
    // The start delay is random between 0 and 3 seconds, so only its range can be checked; the
    // test then replaces it with a fixed one.
    EXPECT_GE(flow->m_fStartTime, 0);
    EXPECT_LE(flow->m_fStartTime, 3);
    EXPECT_FLOAT_EQ(material->floats["_FlowX"], 0.3f);
    EXPECT_FLOAT_EQ(material->floats["_Power"], 0);
    flow->m_fStartTime = 0.25f;
    // A frame lasts 0.1 s, so three of them take 0.25 down to about -0.05. Two would leave 0.05.
    Frames(3);  // the delay runs out
    EXPECT_LE(flow->m_fStartTime, 0);
    EXPECT_EQ(flow->m_fChangeTime, 0) << "not stamped while the delay ran";
    // The first frame after the delay stamps the start of the pause, and the 2.5 seconds count
    // from here.
    Frame();
    EXPECT_GT(flow->m_fChangeTime, 0);
    // 25 frames are exactly 2.5 s, and the phase changes only once more than that has passed.
    Frames(25);  // 2.5 s on: still pausing
    EXPECT_TRUE(flow->m_bStop);
    Frame();
    EXPECT_FALSE(flow->m_bStop) << "the sweep begins";
    EXPECT_FLOAT_EQ(material->floats["_Power"], 1);
    // The sweep has only just begun, so the light is still at its starting position.
    EXPECT_FLOAT_EQ(material->floats["_FlowX"], 0.3f);
    Frame();  // the phase is stamped a frame late
    // Ten frames are one second. At 0.5 a second the light moves from 0.3 to -0.2.
    Frames(10);
    EXPECT_NEAR(material->floats["_FlowX"], 0.3f - 0.5f * 1.0f, 1e-3);
    // Together with the ten before, 26 frames or 2.6 s have passed since the stamp. The sweep is
    // over, and the power drops back to 0 for the next pause.
    Frames(16);
    EXPECT_TRUE(flow->m_bStop);
    EXPECT_FLOAT_EQ(material->floats["_Power"], 0);
}

}  // namespace
