// Glyph quads of the text generator and the UI mesh pipeline: four vertices per glyph (none for
// spaces and line breaks), tags that colour, size or reserve a picture, alignment around the
// pivot, best fit; graphics handing their mesh to the canvas renderer at the canvas update, mesh
// effects in component order, and the vertex counts in the scene dump.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/SceneDump.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"
#include "engine/ui/VertexHelper.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

TextGenerationSettings At(int size, Vector2 extents = {200, 100}) {
    TextGenerationSettings s;
    s.fontSize = size;
    s.generationExtents = extents;
    s.pivot = {0, 1};  // the rectangle runs from (0, 0) to the right and down
    s.verticalOverflow = VerticalWrapMode::Overflow;
    return s;
}

TEST(TextGlyphs, FourVerticesPerGlyphNoneForSpacesAndBreaks) {
    struct Case {
        const char* text;
        int vertices;
        int visible;  // code points placed, tags not counted
    } cases[] = {
        {"ab", 8, 2},
        {"a b", 8, 3},
        {"a\nb", 8, 3},
        {"\xE3\x80\x80x\xC2\xA0y", 8, 4},  // an ideographic and a no-break space make no quad
        {"<b>a</b><i>b</i>", 8, 2},
        {"<color=#ff0000>a</color>", 4, 1},
        {"a<quad name=x:y size=32 width=1 />", 8, 2},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextGenerator gen;
        ASSERT_TRUE(gen.Populate(c.text, At(20)));
        EXPECT_EQ(gen.vertexCount(), c.vertices);
        EXPECT_EQ(gen.visibleCharacterCount(), c.visible);
    }
}

TEST(TextGlyphs, CornersColoursSizesAndPictures) {
    TextGenerator gen;
    TextGenerationSettings s = At(20);
    s.color = {0, 0, 1, 1};
    ASSERT_TRUE(gen.Populate("a<color=#FF000080>b</color><size=40>c</size><quad name=e:s size=32 width=1 />", s));
    const auto& v = gen.verts();
    ASSERT_EQ(v.size(), 16u);
    // The line is as tall as its tallest glyph (40); every glyph stands on its bottom, y = -40.
    // Top left, top right, bottom right, bottom left.
    uitest::ExpectNear(v[0].position, {0, -20, 0});
    uitest::ExpectNear(v[1].position, {10, -20, 0});
    uitest::ExpectNear(v[2].position, {10, -40, 0});
    uitest::ExpectNear(v[3].position, {0, -40, 0});
    EXPECT_EQ(v[0].color, (Color32{0, 0, 255, 255}));  // the settings' colour
    EXPECT_EQ(v[4].color, (Color32{255, 0, 0, 128}));  // the tag's
    uitest::ExpectNear(v[8].position, {20, 0, 0});     // "c" at 40: 20 wide, 40 tall
    uitest::ExpectNear(v[10].position, {40, -40, 0});
    uitest::ExpectNear(v[12].position, {40, -8, 0});  // the picture: 32 × 32
    uitest::ExpectNear(v[14].position, {72, -40, 0});
    EXPECT_EQ(v[12].color, (Color32{0, 0, 255, 255}));
    EXPECT_FLOAT_EQ(gen.size().x, 72);
    EXPECT_FLOAT_EQ(gen.size().y, 40);
    // A zero-width character gives a quad whose corners are one point.
    gen.Populate("a\xE2\x80\x8B", s);
    ASSERT_EQ(gen.vertexCount(), 8);
    EXPECT_EQ(gen.verts()[4].position, gen.verts()[6].position);
}

TEST(TextGlyphs, AlignmentPivotScaleAndBestFit) {
    TextGenerator gen;
    TextGenerationSettings s = At(20, {100, 60});
    s.pivot = {0.5f, 0.5f};  // the rectangle is (-50, -30) to (50, 30)
    const struct {
        TextAnchor anchor;
        Vector3 topLeft;
    } cases[] = {
        {TextAnchor::UpperLeft, {-50, 30, 0}},  {TextAnchor::MiddleCenter, {-10, 10, 0}},
        {TextAnchor::LowerRight, {30, -10, 0}}, {TextAnchor::UpperRight, {30, 30, 0}},
        {TextAnchor::LowerLeft, {-50, -10, 0}},
    };
    for (const auto& c : cases) {
        s.textAnchor = c.anchor;
        gen.Populate("ab", s);
        ASSERT_EQ(gen.vertexCount(), 8);
        uitest::ExpectNear(gen.verts()[0].position, c.topLeft);
    }
    // The scale factor scales the vertices, not the layout.
    s.textAnchor = TextAnchor::UpperLeft;
    s.scaleFactor = 2;
    gen.Populate("ab", s);
    uitest::ExpectNear(gen.verts()[0].position, {-100, 60, 0});
    EXPECT_FLOAT_EQ(gen.size().x, 20);
    // Best fit: the largest size whose lines all fit, else the minimum.
    s.scaleFactor = 1;
    s.verticalOverflow = VerticalWrapMode::Truncate;
    s.resizeTextForBestFit = true;
    s.resizeTextMinSize = 10;
    s.resizeTextMaxSize = 40;
    gen.Populate("abcdefghij", s);  // at 30: six letters of 15 a line, two lines of 30 fill the 60
    EXPECT_EQ(gen.fontSizeUsedForBestFit(), 30);
    EXPECT_EQ(gen.vertexCount(), 40);
    gen.Populate(std::string(200, 'a'), s);
    EXPECT_EQ(gen.fontSizeUsedForBestFit(), 10);
}

TEST(TextGlyphs, AFontStandsInItsSizeForSizeZero) {
    TextGenerator gen;
    TextGenerationSettings s = At(0);
    EXPECT_FALSE(gen.Populate("a", s));
    s.font = std::make_shared<Font>("f");
    s.font->fontSize = 30;
    ASSERT_TRUE(gen.Populate("a", s));
    EXPECT_FLOAT_EQ(gen.size().y, 30);
}

TEST(VertexHelperStreams, QuadsAndTriangleStreamsRoundTrip) {
    VertexHelper vh;
    UIVertex quad[4];
    for (int i = 0; i < 4; ++i) quad[i].position = {static_cast<float>(i), 0, 0};
    vh.AddUIVertexQuad(quad);
    EXPECT_EQ(vh.currentVertCount(), 4);
    EXPECT_EQ(vh.indices(), (std::vector<int>{0, 1, 2, 2, 3, 0}));
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    ASSERT_EQ(stream.size(), 6u);
    EXPECT_EQ(stream[5].position.x, 0);
    stream.resize(7);  // a broken last triangle is left out
    vh.AddUIVertexTriangleStream(stream);
    EXPECT_EQ(vh.currentVertCount(), 6);
    EXPECT_EQ(vh.currentIndexCount(), 6);
    UIVertex v;
    vh.PopulateUIVertex(v, 99);  // out of range: untouched
    EXPECT_EQ(v.position.x, 0);
    EXPECT_EQ(Color32::From({1, 0.5f, 0, 2}), (Color32{255, 128, 0, 255}));
}

class MeshPipeline : public uitest::UiFixture {};

// Doubles every quad of the graphic it sits beside, 100 to the right.
class CopyRight : public Behaviour, public IMeshModifier {
public:
    void ModifyMesh(VertexHelper& vh) override {
        std::vector<UIVertex> stream;
        vh.GetUIVertexStream(stream);
        const std::size_t n = stream.size();
        for (std::size_t i = 0; i < n; ++i) {
            UIVertex copy = stream[i];
            copy.position.x += 100;
            stream.push_back(copy);
        }
        vh.AddUIVertexTriangleStream(stream);
        ++calls;
    }
    int calls = 0;
};

TEST_F(MeshPipeline, TheCanvasUpdateHandsEachMarkedGraphicItsMesh) {
    GameObject* canvas = MakeCanvas();
    RectTransform* rt = MakeRect(canvas, "label", 0, 0, 200, 40);
    auto* text = rt->GetGameObject()->AddComponent<Text>();
    text->SetFontSize(20);
    text->SetText("hi there");
    Image* image = MakeImage(canvas, "image", 0, 0, 10, 10);
    Step();
    auto* cr = rt->GetGameObject()->GetComponent<CanvasRenderer>();
    ASSERT_NE(cr, nullptr);
    EXPECT_EQ(cr->vertexCount(), 28);  // seven letters, the space none
    EXPECT_EQ(cr->materialCount(), 1);
    EXPECT_EQ(image->GetGameObject()->GetComponent<CanvasRenderer>()->vertexCount(), 4);
    // Nothing marked, nothing handed over.
    const int sets = cr->meshSetCount();
    Step();
    EXPECT_EQ(cr->meshSetCount(), sets);
    // A mesh effect runs after the graphic built its mesh; a disabled one is left out.
    auto* effect = rt->GetGameObject()->AddComponent<CopyRight>();
    text->SetText("ab");
    Step();
    EXPECT_EQ(effect->calls, 1);
    EXPECT_EQ(cr->vertexCount(), 24);  // two quads written out as triangles, twice
    EXPECT_FLOAT_EQ(cr->vertices()[12].position.x, cr->vertices()[0].position.x + 100);
    effect->SetEnabled(false);
    text->SetText("abc");
    Step();
    EXPECT_EQ(cr->vertexCount(), 12);
    // The scene dump shows the counts; disabling clears the renderer.
    nlohmann::json dump = scenedump::Object(*rt->GetGameObject(), "label");
    bool graphic = false, renderer = false;
    for (const auto& c : dump["components"]) {
        if (c["type"] == "CanvasRenderer")
            renderer = c["fields"]["vertexCount"] == 12;
        else if (c["fields"].contains("vertexCount"))
            graphic = c["fields"]["vertexCount"] == 12;
    }
    EXPECT_TRUE(renderer);
    EXPECT_TRUE(graphic);
    text->SetEnabled(false);
    EXPECT_EQ(cr->vertexCount(), 0);
}

TEST_F(MeshPipeline, APixelPerfectCanvasPutsTheFirstGlyphOnAWholePixel) {
    GameObject* canvas = MakeCanvas();
    RectTransform* rt = MakeRect(canvas, "label", 0, 0, 101, 40);  // its left edge at -50.5
    auto* text = rt->GetGameObject()->AddComponent<Text>();
    text->SetFontSize(20);
    text->SetText("ab");
    Step();
    auto* cr = rt->GetGameObject()->GetComponent<CanvasRenderer>();
    EXPECT_FLOAT_EQ(cr->vertices()[0].position.x, -50.5f);
    canvas->GetComponent<Canvas>()->pixelPerfect = true;
    text->SetVerticesDirty();
    Step();
    EXPECT_FLOAT_EQ(cr->vertices()[0].position.x, std::round(-50.5f));
    EXPECT_FLOAT_EQ(cr->vertices()[4].position.x - cr->vertices()[0].position.x, 10);  // every glyph moves alike
}

TEST_F(MeshPipeline, ATextOfAFontIsRebuiltWhenItsAtlasIs) {
    GameObject* canvas = MakeCanvas();
    auto font = std::make_shared<Font>("f");
    auto* a = MakeRect(canvas, "a", 0, 0, 100, 40)->GetGameObject()->AddComponent<Text>();
    auto* b = MakeRect(canvas, "b", 0, 0, 100, 40)->GetGameObject()->AddComponent<Text>();
    a->font = font;
    a->SetText("x");
    b->SetText("y");
    Step();
    const int ra = a->rebuildCount(), rb = b->rebuildCount();
    Text::RebuildForFont(font.get());
    Step();
    EXPECT_EQ(a->rebuildCount(), ra + 1);
    EXPECT_EQ(b->rebuildCount(), rb);
    EXPECT_EQ(a->GetGameObject()->GetComponent<CanvasRenderer>()->GetMaterial(), a->material());
}

}  // namespace
