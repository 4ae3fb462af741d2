// The text widgets driven the way a game drives them: scripts set texts through the node
// methods, clicks come from the event system, and frames of the engine run the widgets' steps and
// the canvas update that builds their meshes. Rich text links, boxes, underlines and pictures;
// the typewriter and the marquee; the font rebuild tracker; the pop text; line balancing and the
// font shrinking.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransformUtility.h"
#include "tests/ui/uimethods/UIMethodsFixture.h"
#include "ui/widgets/UIDynamicFontTextureRebuildTracker.h"
#include "ui/widgets/UIFrameAnimation.h"
#include "ui/widgets/UIRichText.h"
#include "ui/widgets/UIWidgetKinds.h"
#include "ui/widgets/textsizemodifyer.h"

namespace {

using ovtest::MethodNode;
using ovtest::SizedNode;
using ovtest::TextOf;

// The name holds the atlas and the sprite, split at the colon, as the picture test confirms. Size
// 32 with width 1 reserves a square of 32 by 32.
const char* const kPicture = "<quad name=emoji:smile size=32 width=1 />";

nlohmann::json Rich(const char* text, bool raycast = false, bool ignoreQuadSize = false) {
    return {{"text", text},
            {"fontSize", 20},
            {"raycastTarget", raycast},
            {"verticalOverflow", 1},
            {"ignoreQuadSize", ignoreQuadSize}};
}

class TextWidgets : public ovtest::UIMethodsTest {
protected:
    // The emoji bundle is written before the base fixture starts, so it is in place when the first
    // picture asks for it.
    void SetUp() override {
        engine::BundleWriter emoji("emoji");
        emoji.AddTexture("emojitex", 8, 8);
        // Two sprites form the animation "smile"; "cry_1" shares the atlas and must not turn up
        // among its frames.
        for (const char* name : {"smile_1", "smile_2", "cry_1"}) emoji.AddSprite(name, "emojitex", {0, 0, 4, 4});
        WriteBundle(emoji, "ui/emoji.bundle");
        UIMethodsTest::SetUp();
    }
    void TearDown() override {
        // As the player quits: the pictures' frame animations give their bundles back while the
        // asset manager is still there.
        engine::Engine::Instance().SendApplicationQuit();
        UIMethodsTest::TearDown();
    }
    // Widths are chosen to give round numbers of letters: "wrap" holds ten of 10, "bal3" four and
    // "bal2" five. Changing a size changes the line breaks and the vertex numbers the tests
    // expect.
    std::vector<engine::PrefabNode> Nodes() const override {
        const auto empty = nlohmann::json::object();
        return {
            SizedNode("wrap", {100, 100}, {{"UIRichText", Rich("")}}),
            SizedNode("lead", {400, 100}, {{"UIRichText", Rich("")}}),
            SizedNode("pic", {200, 100}, {{"UIRichText", Rich("")}}),
            SizedNode("ignore", {200, 100}, {{"UIRichText", Rich("", false, true)}}),
            SizedNode("typer", {100, 100}, {TextOf("UIDynamicText", "", 1)}),
            SizedNode("typer2", {100, 100}, {TextOf("UIDynamicText", "", 1)}),
            SizedNode("marquee", {200, 50},
                      {{"UIScrollText", {{"fontSize", 40}, {"MoveSpeed", 50}, {"raycastTarget", false}}}}),
            SizedNode("still", {200, 50},
                      {{"UIScrollText", {{"fontSize", 40}, {"MoveSpeed", 50}, {"raycastTarget", false}}}}),
            SizedNode("moving", {200, 50},
                      {{"UIScrollText", {{"fontSize", 40}, {"MoveSpeed", 50}, {"raycastTarget", false}}}}),
            MethodNode("pop", {{"UIPopText", {{"text", "p"}, {"m_fontsize", 32}}}}),
            SizedNode("bal3", {40, 100}, {TextOf("Text", "", 1), {"UITextAutoChangeLine", empty}}),
            SizedNode("bal2", {50, 100}, {TextOf("Text", "", 1), {"UITextAutoChangeLine", empty}}),
            SizedNode("shrink30", {100, 40},
                      {{"Text", {{"fontSize", 30}, {"raycastTarget", false}}}, {"textsizemodifyer", empty}}),
            SizedNode("shrink24", {100, 40},
                      {{"Text", {{"fontSize", 24}, {"raycastTarget", false}}}, {"textsizemodifyer", empty}}),
            SizedNode("count", {1000, 40},
                      {{"Text", {{"fontSize", 30}, {"raycastTarget", false}}},
                       {"textsizemodifyer", {{"auto", false}, {"manual_maxlen", 3}}}}),
            // Last: the one graphic taking hits, drawn over the others.
            SizedNode("rich", {400, 100}, {{"UIRichText", Rich("", true)}}),
        };
    }
    // Clicks are reported in two ways, to this global link function and to a listener on the node.
    // Both write to one table, so a test can check their order as well as their arguments.
    std::string ExtraScript() const override {
        return "clicks = {}\nOVLinkManager = {}\n"
               "function OVLinkManager.onTextLinkClick(link, path) clicks[#clicks + 1] = 'link ' .. link .. ' ' .. "
               "path end\n";
    }
    engine::CanvasRenderer* Renderer(const std::string& path) const { return Component<engine::CanvasRenderer>(path); }
    // The screen point of a point in the node's local space.
    engine::Vector2 ScreenOf(const std::string& path, engine::Vector2 local) const {
        // The point goes from local to world space and then through the canvas's event camera, so
        // the tests can name click points in the same coordinates as the link boxes.
        engine::GameObject* go = Object(path);
        const engine::Vector3 world = go->GetTransform()->TransformPoint({local.x, local.y, 0});
        engine::Canvas* canvas = engine::Canvas::Find(go);
        return engine::RectTransformUtility::WorldToScreenPoint(canvas ? canvas->eventCamera() : nullptr, world);
    }
};

TEST_F(TextWidgets, ALinkShowsItsContentAndAClickReachesTheLinkFunctionAndTheNode) {
    // The listener adds "node " before the link's name, which tells its entries apart from those
    // of the global function.
    Run("N('rich'):RegListener(26, function(node, link) clicks[#clicks + 1] = 'node ' .. link end)");
    Run("N('rich'):SetText('Hello <a href=item_12>[Sword]</a>!')");
    // The frame builds the mesh, and the boxes, the underline and the vertex numbers below are
    // read after it.
    Frame();
    auto* rich = Component<UIRichText>("rich");
    // The output text is what is left without the link tags; its 14 characters at 10 each give the
    // preferred width of 140.
    EXPECT_EQ(rich->outputText(), "Hello [Sword]!");
    ASSERT_EQ(rich->hrefInfos().size(), 1u);
    const UIRichText::HrefInfo& link = rich->hrefInfos()[0];
    EXPECT_EQ(link.name, "item_12");
    // The indices count vertices, four to a glyph: glyph 5 starts at 5 × 4 = 20, and glyph 11 ends
    // at 11 × 4 + 3 = 47.
    EXPECT_EQ(link.startIndex, 20);  // glyphs 5 to 11: the space makes none
    EXPECT_EQ(link.endIndex, 47);
    // One box over "[Sword]" on the first line (the rectangle's top is at 50, a letter 10 wide),
    // and its underline appended after the 13 glyphs.
    ASSERT_EQ(link.boxes.size(), 1u);
    // The left edge is at -200 and six characters, the space included, stand before the link: -200
    // + 60 = -140. The seven characters of "[Sword]" make the width of 70.
    EXPECT_FLOAT_EQ(link.boxes[0].x, -140);
    EXPECT_FLOAT_EQ(link.boxes[0].width, 70);
    EXPECT_FLOAT_EQ(link.boxes[0].y, 30);
    EXPECT_EQ(Renderer("rich")->vertexCount(), 13 * 4 + 4);
    EXPECT_EQ(rich->preferredWidth(), 140);

    // The first point lies inside the box, which runs from -140 to -70 and from 30 to 50. The
    // second hits "Hello": the global function is not called for it, but the node's listener is,
    // with an empty link.
    ASSERT_TRUE(engine::EventSystem::current()->Click(ScreenOf("rich", {-100, 40})));
    ASSERT_TRUE(engine::EventSystem::current()->Click(ScreenOf("rich", {-180, 40})));
    EXPECT_EQ(Eval("table.concat(clicks, ';')"), "link item_12 uimethods/rich;node item_12;node ");
}

TEST_F(TextWidgets, AHandlerMaySetANewTextDuringTheClick) {
    // The global function runs first and replaces the text, link included; the node's listener
    // runs after it and replaces the text again.
    Run("N('rich'):RegListener(26, function(node, link) clicks[#clicks + 1] = link "
        "node:SetText('plain') end)");
    Run("function OVLinkManager.onTextLinkClick(link) N('rich'):SetText('<a href=other>x</a>') end");
    Run("N('rich'):SetText('<a href=first>abcdef</a>')");
    Frame();
    ASSERT_TRUE(engine::EventSystem::current()->Click(ScreenOf("rich", {-180, 40})));
    // The listener still gets "first", although the text already held the link "other" by then.
    // The clicked name has to outlive a change of text made in the middle of the click.
    EXPECT_EQ(Eval("table.concat(clicks, ';')"), "first");
    EXPECT_EQ(Component<UIRichText>("rich")->text(), "plain");
}

TEST_F(TextWidgets, AWrappedLinkGetsABoxAndAnUnderlinePerLine) {
    // Ten letters fit a line, so "ab cdefgh" fills the first and "ijklmn" goes to the second.
    Run("N('wrap'):SetText('ab <a href=x>cdefgh ijklmn</a>')");
    Frame();
    auto* rich = Component<UIRichText>("wrap");
    ASSERT_EQ(rich->hrefInfos().size(), 1u);
    const auto& boxes = rich->hrefInfos()[0].boxes;
    ASSERT_EQ(boxes.size(), 2u);
    // Three characters stand before the link, so the box starts at -50 + 30 = -20. The second
    // starts at the left edge, one line of 20 lower.
    EXPECT_EQ(boxes[0], (engine::Rect{-20, 30, 60, 20}));
    EXPECT_EQ(boxes[1], (engine::Rect{-50, 10, 60, 20}));
    engine::CanvasRenderer* cr = Renderer("wrap");
    // The two spaces make no glyphs, so 14 letters give 56 vertices and the underlines follow as
    // vertices 56 to 63.
    ASSERT_EQ(cr->vertexCount(), 14 * 4 + 2 * 4);
    // The underline's thickness follows the font size: 20 × 0.0667 is about 1.33.
    const float t = 20 * 0.0667f;
    // An underline hangs from the bottom edge of its box. Its corners run top left, top right,
    // bottom right, bottom left, so vertices 56 and 57 lie at 30 and vertices 58 and 59 one
    // thickness lower.
    const struct {
        int vertex;
        float x, y;
    } corners[] = {{56, -20, 30}, {57, 40, 30}, {58, 40, 30 - t}, {59, -20, 30 - t}, {60, -50, 10}, {62, 10, 10 - t}};
    for (const auto& c : corners) {
        EXPECT_FLOAT_EQ(cr->vertices()[c.vertex].position.x, c.x) << c.vertex;
        EXPECT_FLOAT_EQ(cr->vertices()[c.vertex].position.y, c.y) << c.vertex;
    }
    // The underline takes the colour of the link's last glyph.
    Run("N('wrap'):SetText('<a href=y><color=#00FF00>go</color></a>')");
    Frame();
    // "go" takes vertices 0 to 7, so vertex 8 is the first of the underline.
    EXPECT_EQ(cr->vertices()[8].color, (engine::Color32{0, 255, 0, 255}));
}

TEST_F(TextWidgets, TheLeadingWhiteSpaceCountsOnlyWithAnIdeographicSpace) {
    // start is the expected vertex index of the link's first glyph. In the first case two
    // ideographic spaces, "H" and "i" make four glyphs, so 16; with plain spaces only "H" and "i"
    // count, so 8. A picture counts as one glyph. -1 marks a text that yields no link.
    const struct {
        const char* text;
        int start;
    } cases[] = {
        {"\xE3\x80\x80\xE3\x80\x80Hi <a href=x>ab</a>", 16},  // two U+3000 lead
        {"  Hi <a href=x>ab</a>", 8},                         // plain spaces do not
        {"\xE4\xBD\xA0\xE5\xA5\xBD<a href=x>ab</a>", 8},      // code points, not bytes
        {"a<quad name=e:s size=10 width=1 /> <a href=x>b</a>", 8},
        {"<a href=bad value>ab</a>", -1},  // no match: the tag stays as written
    };
    for (const auto& c : cases) {
        // The text is set inside single quotes in the script, so a case must not contain one. No
        // frame is run: links and output text can be read right after the text is set.
        Run(std::string("N('lead'):SetPureText('") + c.text + "')");
        auto* rich = Component<UIRichText>("lead");
        if (c.start < 0) {
            EXPECT_TRUE(rich->hrefInfos().empty()) << c.text;
            EXPECT_EQ(rich->outputText(), c.text);
            continue;
        }
        ASSERT_EQ(rich->hrefInfos().size(), 1u) << c.text;
        EXPECT_EQ(rich->hrefInfos()[0].startIndex, c.start) << c.text;
    }
}

TEST_F(TextWidgets, APictureShowsItsSpritesOverItsReservedGlyph) {
    Run(std::string("N('pic'):SetText('a") + kPicture + "b')");
    auto* rich = Component<UIRichText>("pic");
    // The sprites arrive some frames after the text. The size is tested first because the pool may
    // still be empty when the loop begins.
    for (int i = 0; i < 20 && !(rich->imagesPool().size() == 1 && rich->imagesPool()[0]->loaded()); ++i) Frame();
    Frames(2);
    ASSERT_EQ(rich->imagesPool().size(), 1u);
    UIFrameAnimation* anim = rich->imagesPool()[0].Get();
    ASSERT_NE(anim, nullptr);
    engine::GameObject* image = anim->GetGameObject();
    EXPECT_TRUE(image->ActiveSelf());
    EXPECT_EQ(image->GetTransform()->parent(), Object("pic")->GetTransform());
    EXPECT_EQ(anim->AtlasName, "emoji");
    EXPECT_EQ(anim->SpriteName, "smile");
    std::vector<std::string> frames;
    for (const auto& s : anim->frames()) frames.push_back(s->GetName());
    // The sprite name in the tag is a prefix: the frames are the atlas's sprites numbered after
    // it, in order.
    EXPECT_EQ(frames, (std::vector<std::string>{"smile_1", "smile_2"}));
    auto* rt = engine::RectTransform::Of(image);
    EXPECT_EQ(rt->sizeDelta(), (engine::Vector2{32, 32}));
    // The picture must not take hits, or it would stand between a click and the text beneath it.
    EXPECT_FALSE(image->GetComponent<engine::Image>()->raycastTarget);
    // The check is skipped when the manager has no default UI material.
    if (OVUIManager::Instance().matDefUI)
        EXPECT_EQ(image->GetComponent<engine::Image>()->material(), OVUIManager::Instance().matDefUI);
    // p, the reserved glyph's top left, is (-90, 50): the image sits at (p.x + 16, p.y - 19).
    EXPECT_EQ(rt->anchoredPosition(), (engine::Vector2{-74, 31}));
    // The glyph itself draws nothing: its four vertices are its first, with texture (0, 0).
    engine::CanvasRenderer* cr = Renderer("pic");
    // Three glyphs of four vertices: "a", the picture's reserved glyph and "b". Vertices 4 to 7
    // are therefore the reserved one.
    ASSERT_EQ(cr->vertexCount(), 12);
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(cr->vertices()[i].position, (engine::Vector3{-90, 50, 0})) << i;
        EXPECT_EQ(cr->vertices()[i].uv0, (engine::Vector2{0, 0})) << i;
    }
}

TEST_F(TextWidgets, FewerPicturesDeactivateThePoolsRestAndKeepIt) {
    std::string five;
    for (int i = 0; i < 5; ++i) five += kPicture;
    Run("N('pic'):SetText('" + five + "')");
    Frame();
    auto* rich = Component<UIRichText>("pic");
    ASSERT_EQ(rich->imagesPool().size(), 5u);
    // Each entry is the first vertex of a reserved glyph, so five pictures in a row lie four
    // apart.
    EXPECT_EQ(rich->imagesVertexIndex(), (std::vector<int>{0, 4, 8, 12, 16}));
    // The glyphs are "x", picture, "y", picture; the space and the line break make none. The
    // pictures are glyphs 1 and 3, so their vertices start at 4 and 12. The doubled backslash
    // leaves the line break for the script to decode.
    Run(std::string("N('pic'):SetText('x") + kPicture + " y\\n" + kPicture + "')");
    Frame();
    ASSERT_EQ(rich->imagesPool().size(), 5u);
    EXPECT_EQ(rich->imagesVertexIndex(), (std::vector<int>{4, 12}));
    // The pool never shrank: the first two entries serve the two pictures, and the other three are
    // only inactive.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(rich->imagesPool()[i]) << i;
        EXPECT_EQ(rich->imagesPool()[i]->GetGameObject()->ActiveSelf(), i < 2) << i;
    }
    // An image destroyed from outside is dropped and made again when needed.
    engine::Object::DestroyImmediate(rich->imagesPool()[0]->GetGameObject());
    Run("N('pic'):SetText('" + five + "')");
    // No frame has run since the text was set, so the pool is refilled by the setting itself.
    EXPECT_EQ(rich->imagesPool().size(), 5u);
    for (const auto& entry : rich->imagesPool()) EXPECT_TRUE(entry && entry->GetGameObject()->ActiveSelf());
}

TEST_F(TextWidgets, IgnoringPictureSizesKeepsTheFirstLineWhereItWouldBe) {
    Run(std::string("N('ignore'):SetText('Hi") + kPicture + "')");
    Frame();
    EXPECT_FLOAT_EQ(Component<UIRichText>("ignore")->quadOffset, 12);  // a 32 line instead of 20
    EXPECT_FLOAT_EQ(Renderer("ignore")->vertices()[0].position.y, 50);
    Run(std::string("N('pic'):SetText('Hi") + kPicture + "')");
    Frame();
    // Without the flag the first letter sits those 12 lower: 50 - 12 = 38.
    EXPECT_FLOAT_EQ(Renderer("pic")->vertices()[0].position.y, 38);
}

TEST_F(TextWidgets, TheCorrectionForPicturesIsLeftOutWhenPixelSnappingMovesTheText) {
    // pixelPerfect is set on the root canvas, so it affects more than this one node and is put
    // back at the end.
    engine::Canvas* canvas = engine::Canvas::Find(Object("ignore"))->rootCanvas();
    canvas->pixelPerfect = true;
    // A width that puts the first glyph between two pixels at any scale of the canvas.
    Component<engine::RectTransform>("ignore")->SetSizeDelta({200.3f, 100});
    Run(std::string("N('ignore'):SetText('Hi") + kPicture + "')");
    Frame();
    const engine::Vector3 first = Renderer("ignore")->vertices()[0].position;
    // Half of 200.3 is 100.15, where the first vertex would stand without snapping.
    EXPECT_NE(first.x, -100.15f) << "snapped";
    // Corrected, the first letter would be near 50; uncorrected, it is near 38. The limit of 45
    // lies between them and leaves room for the snapping.
    EXPECT_LT(first.y, 45) << "the 12 of the correction is not applied";
    canvas->pixelPerfect = false;
}

TEST_F(TextWidgets, ATypewriterRevealsByTimeAndRebuildsOnlyOnAChange) {
    Run("N('typer'):SetText('" + std::string(50, 'a') + "')");
    auto* typer = Component<UIDynamicText>("typer");
    // Half a second shows 25 of 50 letters, so the whole text takes one second; at four vertices
    // each that is 100.
    Frames(4, 0.125f);
    EXPECT_EQ(typer->totalCharacter(), 50);
    EXPECT_EQ(typer->curShowCount(), 25);
    EXPECT_EQ(Renderer("typer")->vertexCount(), 100);
    Frames(4, 0.125f);
    EXPECT_EQ(Renderer("typer")->vertexCount(), 200);
    // The count of mesh uploads is kept after the last letter is out, so a rebuild without a
    // change would show.
    const int sets = Renderer("typer")->meshSetCount();
    Frames(5, 0.125f);
    EXPECT_EQ(Renderer("typer")->meshSetCount(), sets) << "complete: no more rebuilds";
    // The same text again does not begin anew; disabling and enabling does.
    Run("N('typer'):SetText('" + std::string(50, 'a') + "')");
    Frame(0.125f);
    EXPECT_EQ(Renderer("typer")->vertexCount(), 200);
    // Enabling begins the reveal anew, so the elapsed time counts from zero: 0.125 × 50 = 6.25,
    // cut to 6 letters.
    typer->SetEnabled(false);
    typer->SetEnabled(true);
    Frame(0.125f);
    EXPECT_EQ(Renderer("typer")->vertexCount(), 24);  // 6 of 50 after 0.125 s
    // A new text clears the old glyphs at once; an empty one too.
    Run("N('typer'):SetText('')");
    Frame(0.125f);
    EXPECT_EQ(Renderer("typer")->vertexCount(), 0);
}

TEST_F(TextWidgets, SpacesAndEmptyQuadsDoNotSlowTheReveal) {
    // The second text is split into several literals because a hex escape goes on for as long as
    // hex digits follow: "b", "c" and "d" would be taken into it.
    const struct {
        const char* text;
        int total;
        // Half of four counted letters is two. In the first text they are "a" and "b" with 8
        // vertices; in the second the zero-width quad between them is drawn as well, which makes
        // 12.
        int vertices;  // after half the time
    } cases[] = {
        {"a b c d", 4, 8},
        {"a\xE2\x80\x8B"
         "b\xE2\x80\x8B"
         "c\xE2\x80\x8B"
         "d",
         4, 12},  // zero-width quads shown uncounted
    };
    for (const auto& c : cases) {
        Run(std::string("N('typer2'):SetText('") + c.text + "')");
        Frames(4, 0.125f);
        EXPECT_EQ(Component<UIDynamicText>("typer2")->totalCharacter(), c.total) << c.text;
        EXPECT_EQ(Renderer("typer2")->vertexCount(), c.vertices) << c.text;
    }
}

TEST_F(TextWidgets, AMarqueeWiderThanItsRectangleRepeatsAfterItsPeriod) {
    Run("N('marquee'):SetText('abcdefghijklmno')");          // 15 letters of 20: 300 in 200
    Run("N('still'):SetText('abcde')");                      // 100
    Run("N('moving'):SetText('abcdefg<size=20>h</size>')");  // 150
    // One second passes before the positions are noted, so the comparison starts in the middle of
    // the movement and not at its beginning.
    Frames(5, 0.2f);
    auto* marquee = Component<UIScrollText>("marquee");
    // The width includes a gap after the text, so that the repeat does not follow directly on the
    // last letter.
    EXPECT_FLOAT_EQ(marquee->textWidth(), 380);  // 300 + 4 × the 20 of "O"
    EXPECT_FLOAT_EQ(Component<UIScrollText>("still")->textWidth(), 180);
    // The letters take 150 of the 200, but with the gap of 80 the width is 230 and the text moves;
    // "still" comes to 180 and stands.
    EXPECT_FLOAT_EQ(Component<UIScrollText>("moving")->textWidth(), 230);
    // These are copies, since the following frames replace the renderer's vertices.
    const std::vector<engine::UIVertex> before = Renderer("marquee")->vertices();
    const std::vector<engine::UIVertex> still = Renderer("still")->vertices();
    const float movingX = Renderer("moving")->vertices()[0].position.x;
    // The period is the width with its gap over the speed: 380 / 50 = 7.6 s, or 38 frames of 0.2
    // s.
    Frames(38, 0.2f);  // 7.6 s at 50: one period
    const auto& after = Renderer("marquee")->vertices();
    ASSERT_EQ(after.size(), before.size());
    // The small tolerance takes up the rounding errors that add up over 38 steps.
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i].position.x, before[i].position.x, 0.05f) << i;
    EXPECT_EQ(Renderer("still")->vertices(), still);
    Frame(0.2f);
    EXPECT_NE(Renderer("moving")->vertices()[0].position.x, movingX);
    // Only glyphs wholly inside the rectangle (grown by 1) are drawn.
    for (const auto& v : Renderer("marquee")->vertices()) {
        EXPECT_GE(v.position.x, -101);
        EXPECT_LE(v.position.x, 101);
    }
    Run("N('marquee'):SetText('abcdefghijklmnopq')");
    // A millisecond moves the text by only 0.05, so the first glyph is still within the margin of
    // 1 and the ten letters of 20 that fill the 200 are drawn.
    Frame(0.001f);
    EXPECT_EQ(Renderer("marquee")->vertexCount(), 40);  // from the start again: glyphs 0 to 9
}

TEST_F(TextWidgets, OneTrackerRebuildsEachNotifiedFontOnceAfterTheUpdates) {
    UIDynamicFontTextureRebuildTracker* tracker = UIDynamicFontTextureRebuildTracker::instance();
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->GetGameObject()->GetName(), "Canvas_Windows");
    // The reference turns empty when its object is destroyed, which is how the test sees that the
    // second tracker removed its whole object and not just itself.
    const engine::Ref<engine::GameObject> other(engine::GameObject::Create("second"));
    other->AddComponent<UIDynamicFontTextureRebuildTracker>();
    Frame();
    EXPECT_FALSE(other);
    EXPECT_TRUE(Logged("There is only one DynamicFontTextureRebuildTracker instance allowed!"));
    EXPECT_EQ(UIDynamicFontTextureRebuildTracker::instance(), tracker);

    auto font = std::make_shared<engine::Font>("dyn");
    auto* withFont = Component<engine::Text>("bal3");
    auto* without = Component<engine::Text>("bal2");
    // The frame after the change of font absorbs the rebuild the change itself may cause, so the
    // counts taken next start clean.
    withFont->font = font;
    Frame();
    const int a = withFont->rebuildCount(), b = without->rebuildCount();
    // Two notifications before one frame must be merged into a single rebuild, and only for texts
    // that use this font.
    engine::Font::NotifyTextureRebuilt(font.get());
    engine::Font::NotifyTextureRebuilt(font.get());
    Frame();
    EXPECT_EQ(withFont->rebuildCount(), a + 1);
    EXPECT_EQ(without->rebuildCount(), b);
    // The font keeps its single entry in the list after the update; only its flag is cleared, so
    // the next frame rebuilds nothing.
    ASSERT_EQ(tracker->fontUpdateList().size(), 1u);
    EXPECT_FALSE(tracker->fontUpdateList()[0].NeedsUpdate());
    Frame();
    EXPECT_EQ(withFont->rebuildCount(), a + 1);
}

TEST_F(TextWidgets, APopTextRecoloursWithoutRebuildingAndItsAlphaWins) {
    auto* pop = Component<UIPopText>("pop");
    pop->SetFont(std::make_shared<engine::Font>("dyn"));  // dynamic, size 16: m_fontsize 32 plays no part
    Run("N('pop'):SetPureText('ab')");
    Frame();
    engine::CanvasRenderer* cr = Renderer("pop");
    ASSERT_EQ(cr->vertexCount(), 8);
    // Vertices 0 and 3 are the top and bottom corners on one side of the first glyph, so their
    // distance is its height.
    EXPECT_FLOAT_EQ(cr->vertices()[0].position.y - cr->vertices()[3].position.y, 16);
    EXPECT_EQ(UIPopText::sharedMesh()->GetName(), "Shared UI Mesh");
    EXPECT_EQ(cr->materialCount(), 1);
    // Recolouring goes through the renderer's colour. This count has to stay the same until the
    // font changes.
    const int builds = pop->meshBuilds();
    Run("N('pop'):SetColor('FFFFFF80')");
    Frame();
    // The 80 at the end of the script's colour is its alpha, and it is not taken over: the alpha
    // comes from the Alpha field, still 1 here.
    EXPECT_FLOAT_EQ(cr->GetColor().a, 1);
    pop->Alpha = 0.5f;  // as an animation drives it
    // Each of these colours asks for full alpha, yet the 0.5 of the field must survive all five
    // while the green goes to zero.
    for (int i = 0; i < 5; ++i) {
        Run("N('pop'):SetColor('FF0000FF')");
        Frame();
    }
    EXPECT_FLOAT_EQ(cr->GetColor().a, 0.5f);
    EXPECT_FLOAT_EQ(cr->GetColor().g, 0);
    EXPECT_EQ(pop->meshBuilds(), builds);
    // A bitmap font scales by its own size over the pop text's.
    auto bitmap = std::make_shared<engine::Font>("bitmap");
    bitmap->dynamic = false;
    bitmap->fontSize = 64;
    pop->SetFont(bitmap);
    Frame();
    EXPECT_EQ(pop->meshBuilds(), builds + 1);
    // The font's 64 over the pop text's 32 gives 2 pixels per unit, so a glyph of 64 is drawn 32
    // high.
    EXPECT_FLOAT_EQ(pop->pixelsPerUnit(), 2);
    EXPECT_FLOAT_EQ(cr->vertices()[0].position.y - cr->vertices()[3].position.y, 32);
    pop->SetEnabled(false);
    // Disabling empties the renderer at once, without waiting for a frame.
    EXPECT_EQ(cr->vertexCount(), 0);
}

TEST_F(TextWidgets, LineBalancingCutsByCounts) {
    // The width decides only the number of lines. The letters are then dealt out evenly by whole
    // division, 10 / 3 = 3, and the last line takes the remainder.
    Run("N('bal3'):SetText('abcdefghij')");  // 4, 4, 2 at the width: 3 / 3 / 4
    EXPECT_EQ(Eval("N('bal3'):GetText()"), "abc\ndef\nghij");
    Run("N('bal2'):SetText('abcdefghi')");  // 5, 4: 4 / 5
    EXPECT_EQ(Eval("N('bal2'):GetText()"), "abcd\nefghi");
    // Three letters fit one line, so no break is put in.
    Run("N('bal2'):SetText('abc')");
    EXPECT_EQ(Eval("N('bal2'):GetText()"), "abc");
    // Nine letters count, so the cut comes after the fourth, "d", inside the coloured part; the
    // tag is neither closed nor opened again at the break.
    Run("N('bal2'):SetText('ab<color=#ff0000>cdef</color>ghi')");  // tags kept, not counted
    EXPECT_EQ(Eval("N('bal2'):GetText()"), "ab<color=#ff0000>cd\nef</color>ghi");
}

TEST_F(TextWidgets, TheFontShrinksWhileTheEstimateIsTooLong) {
    textsizemodifyer* m = Component<textsizemodifyer>("shrink30");
    // The count is in half-width units: a Latin letter is 1, a Chinese character 2, and tags add
    // nothing to either value.
    const struct {
        const char* text;
        float width;
        int count;
    } estimates[] = {
        {"abcd", 76.52f, 4},
        {"\xE4\xBD\xA0\xE5\xA5\xBD", 62, 4},
        {"<color=#ff0000ff>Hi</color>", 39.26f, 2},
        {"\xF0\x9F\x98\x80", 32, 2},  // a character beyond the basic plane counts once, wide
    };
    for (const auto& e : estimates) {
        const textsizemodifyer::Estimate got = m->Measure(e.text, 30);
        EXPECT_NEAR(got.width, e.width, 1e-3f) << e.text;
        EXPECT_EQ(got.count, e.count) << e.text;
    }
    // The cases run in order on shared nodes. The second one needs "shrink30" to have been shrunk
    // by the first, otherwise the return to the normal size would not be tested.
    const struct {
        const char* node;
        const char* text;
        int size;
    } cases[] = {
        {"shrink30", "abcdefghij", 22},  // floor(0.76 × 30)
        {"shrink30", "ab", 30},          // fits again: the normal size
        {"shrink24", "abcdefghij", 20},  // floor(18.24) is below the minimum
        {"count", "abcd", 22},           // four characters over a limit of three
        {"count", "abc", 30},
    };
    // The node "count" is 1000 wide and has auto off, so its limit of three characters decides and
    // not the width: four shrink the font, exactly three do not.
    for (const auto& c : cases) {
        Run(std::string("N('") + c.node + "'):SetText('" + c.text + "')");
        Frame();
        // The lower limit shows in "shrink24": 0.76 × 24 would give 18, and the size stops at 20.
        EXPECT_EQ(Component<engine::Text>(c.node)->fontSize(), c.size) << c.node << " " << c.text;
    }
    // A size set from outside becomes the normal one.
    Component<engine::Text>("shrink30")->SetFontSize(40);
    Frame();
    EXPECT_EQ(Component<textsizemodifyer>("shrink30")->fontsizeNormal(), 40);
}

}  // namespace
