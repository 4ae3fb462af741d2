// Text measuring with the fixed glyph metric: half an em for narrow characters, one em for wide
// ones, 1 em line height and lines lineSpacing em apart.

#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class Texts : public uitest::UiFixture {};

TEST(TextMetric, PreferredSizes) {
    struct Case {
        const char* text;
        int fontSize;
        float lineSpacing;
        float width;
        float height;
    } cases[] = {
        {"", 20, 1, 0, 0},
        {"abcd", 20, 1, 40, 20},
        {"ab\ncdef", 20, 1, 40, 40},
        {"ab\ncdef", 20, 1.5f, 40, 50},
        {"\xE4\xBD\xA0\xE5\xA5\xBD", 20, 1, 40, 20},           // two CJK characters, one em each
        {"a\xE4\xBD\xA0", 10, 1, 15, 10},                      // narrow + wide
        {"<color=#ff0000>ab</color><b>c</b>", 20, 1, 30, 20},  // tags take no room
        {"x\n", 10, 1, 5, 20},                                 // a final line break makes an empty line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextGenerationSettings s;
        s.fontSize = c.fontSize;
        s.lineSpacing = c.lineSpacing;
        EXPECT_FLOAT_EQ(TextGenerator::GetPreferredWidth(c.text, s), c.width);
        EXPECT_FLOAT_EQ(TextGenerator::GetPreferredHeight(c.text, s), c.height);
    }
}

TEST(TextMetric, RichTextOffMeasuresTheTags) {
    TextGenerationSettings s;
    s.fontSize = 10;
    s.richText = false;
    EXPECT_FLOAT_EQ(TextGenerator::GetPreferredWidth("<b>a</b>", s), 40);
    // An unclosed tag is text even with rich text on.
    s.richText = true;
    EXPECT_FLOAT_EQ(TextGenerator::GetPreferredWidth("<color=red", s), 50);
}

TEST(TextMetric, WrapsAtSpacesAndBreaksLongWords) {
    TextGenerator gen;
    TextGenerationSettings s;
    s.fontSize = 10;  // 5 per narrow character
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.generationExtents = {50, 0};  // ten narrow characters per line
    ASSERT_TRUE(gen.Populate("hello world again", s));
    ASSERT_EQ(gen.lineCount(), 3);
    EXPECT_EQ(gen.lines()[1].startCharIdx, 6);  // "world " begins the second line
    EXPECT_FLOAT_EQ(gen.lines()[0].width, 25);  // the space it wrapped at counts for nothing
    gen.Populate("abcdefghijklmnop", s);
    ASSERT_EQ(gen.lineCount(), 2);
    EXPECT_EQ(gen.lines()[1].startCharIdx, 10);
    // Wide characters break anywhere.
    gen.Populate("\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80",
                 s);  // six of them, 10 each
    EXPECT_EQ(gen.lineCount(), 2);
    EXPECT_EQ(gen.lines()[1].startByte, 15);
    // Overflow does not wrap.
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    gen.Populate("hello world again", s);
    EXPECT_EQ(gen.lineCount(), 1);
}

TEST(TextMetric, TruncationPlacesOnlyWholeLines) {
    TextGenerator gen;
    TextGenerationSettings s;
    s.fontSize = 10;
    s.generationExtents = {50, 25};  // two lines fit
    gen.Populate("hello world again", s);
    EXPECT_EQ(gen.lineCount(), 2);
    EXPECT_EQ(gen.characterCountVisible(), 12);  // "hello world " in UTF-16 units
    EXPECT_EQ(gen.characterCount(), 17);
    s.generationExtents = {50, 9};
    gen.Populate("hello", s);
    EXPECT_EQ(gen.lineCount(), 0);
    EXPECT_EQ(gen.characterCountVisible(), 0);
    // Everything fits: everything is visible. Counts are UTF-16 units; bytes are UTF-8.
    s.generationExtents = {100, 100};
    gen.Populate("a\xF0\x9F\x98\x80", s);  // a and an emoji outside the basic plane
    EXPECT_EQ(gen.characterCountVisible(), 3);
    EXPECT_EQ(gen.visibleByteCount(), 5);
    TextGenerationSettings none;
    none.fontSize = 0;
    EXPECT_FALSE(gen.Populate("x", none));
}

TEST_F(Texts, ComponentMeasuresWithItsRectangle) {
    GameObject* canvas = MakeCanvas();
    RectTransform* rt = MakeRect(canvas, "label", 0, 0, 50, 20);
    auto* text = rt->GetGameObject()->AddComponent<Text>();
    text->SetFontSize(10);
    text->SetText("hello world again");
    EXPECT_FLOAT_EQ(text->preferredWidth(), 85);
    EXPECT_FLOAT_EQ(text->preferredHeight(), 30);  // wrapped at the rectangle's 50
    rt->SetSizeDelta({200, 20});
    EXPECT_FLOAT_EQ(text->preferredHeight(), 10);
    text->horizontalOverflow = HorizontalWrapMode::Overflow;
    rt->SetSizeDelta({10, 20});
    EXPECT_FLOAT_EQ(text->preferredHeight(), 10);
    const TextGenerationSettings s = text->GetGenerationSettings({10, 20});
    EXPECT_EQ(s.fontSize, 10);
    EXPECT_EQ(s.horizontalOverflow, HorizontalWrapMode::Overflow);
    text->SetAlignment(TextAnchor::LowerRight);
    EXPECT_EQ(static_cast<int>(text->alignment()), 8);
}

}  // namespace
