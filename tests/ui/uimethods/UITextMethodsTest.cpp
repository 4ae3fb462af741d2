// The text methods of the UI node, driven from the scripts: which widgets take a text and in
// what order, line breaks, cut and widened labels, measuring, and counting a number in a label.

#include <gtest/gtest.h>

#include <string>

#include "engine/tween/Tween.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/ui/uimethods/UIMethodsFixture.h"
#include "ui/widgets/UIWidgetKinds.h"

namespace {

using ovtest::MethodNode;
using ovtest::SizedNode;
using ovtest::TextOf;

class UITextMethods : public ovtest::UIMethodsTest {
protected:
    // "field" has a text and an input field, while "pop" and "input" lack a plain text. "fit",
    // "late" and "nofit" hold the same text settings and differ only in the content fit: both
    // directions on, no component, and a component with neither direction set.
    std::vector<engine::PrefabNode> Nodes() const override {
        return {
            MethodNode("label", {TextOf("Text", "start", 1)}),
            MethodNode("field", {TextOf("Text", "shown"), {"InputField", {{"characterLimit", 8}}}}),
            MethodNode("input", {{"InputField", nlohmann::json::object()}}),
            MethodNode("pop", {{"UIPopText", {{"text", "p"}}}}),
            MethodNode("typer", {TextOf("UIDynamicText", "")}),
            MethodNode("plain"),
            SizedNode("short", {100, 20}, {TextOf("Text", "")}),
            SizedNode("limit", {100, 20}, {TextOf("Text", "", 1)}),
            MethodNode("balanced", {TextOf("Text", "", 1), {"UITextAutoChangeLine", nlohmann::json::object()}}),
            MethodNode("fit", {TextOf("Text", "", 1, 1),
                               {"UIContentFitText", {{"HorizontalFit", true}, {"VerticalFit", true}}}}),
            MethodNode("late", {TextOf("Text", "", 1, 1)}),
            MethodNode("nofit", {TextOf("Text", "", 1, 1), {"UIContentFitText", nlohmann::json::object()}}),
        };
    }
    // Reads the component directly, because GetText in the scripts prefers an input field and
    // would hide what the label holds.
    std::string Text(const std::string& path) const { return Component<engine::Text>(path)->text(); }
};

TEST_F(UITextMethods, SetTextExpandsLineBreaksAndPureTextKeepsThem) {
    // The four backslashes shrink twice, once in C++ and once in the script, so the method
    // receives a backslash followed by the letter n. SetText turns that pair into a real line
    // break.
    Run("N('label'):SetText('a\\\\nb')");
    EXPECT_EQ(Text("label"), "a\nb");
    EXPECT_EQ(Eval("N('label'):GetTextHeight()"), "40");  // two lines of 20
    Run("N('label'):SetPureText('a\\\\nb')");
    EXPECT_EQ(Text("label"), "a\\nb");
    EXPECT_EQ(Eval("N('label'):GetTextHeight()"), "20");
    Run("N('label'):SetPureTextNoCache('x\\\\ny')");
    EXPECT_EQ(Text("label"), "x\\ny");
}

TEST_F(UITextMethods, SetTextClearsTheScriptsCacheSoTheCachedTextAppliesAgain) {
    Run("N('label'):SetPureText('cached')");
    EXPECT_EQ(Eval("N('label')._CacheText"), "cached");
    Run("N('label'):SetText('other')");
    EXPECT_EQ(Eval("N('label')._CacheText"), "nil");
    Run("N('label'):SetPureText('cached')");
    // Had SetText left the cache in place, the second SetPureText would find its text already
    // there and skip the write, and the label would still read "other".
    EXPECT_EQ(Text("label"), "cached");
}

TEST_F(UITextMethods, WhichWidgetsTakeAndGiveTheText) {
    // SetText needs a text or an input field: a pop text alone takes only the pure setters.
    Run("N('pop'):SetText('z')");
    // The pop text keeps the "p" of its template, because SetText found neither a text nor an
    // input field here.
    EXPECT_EQ(Component<UIPopText>("pop")->text(), "p");
    Run("N('pop'):SetPureTextNoCache('z')");
    EXPECT_EQ(Component<UIPopText>("pop")->text(), "z");
    Run("N('field'):SetText('typed')");
    EXPECT_EQ(Component<engine::InputField>("field")->text(), "typed");
    EXPECT_EQ(Text("field"), "typed");
    Run("N('input'):SetText('only')");
    EXPECT_EQ(Component<engine::InputField>("input")->text(), "only");
    // Writing to the label alone makes the two widgets of this node differ, so the first row below
    // shows which of them GetText reads.
    Component<engine::Text>("field")->SetText("label text");
    struct Case {
        const char* expression;
        const char* expected;
    };
    // "start" has five letters of 10, hence the width of 50. Measuring a node without a text gives
    // 0, and so does the character limit where there is no input field.
    const Case cases[] = {
        {"N('field'):GetText()", "typed"},  // the input field before the text
        {"N('pop'):GetText()", "z"},
        {"N('plain'):GetText()", ""},
        {"N('plain'):IsTextEmpty()", "true"},
        {"N('typer'):IsTextEmpty()", "true"},
        {"N('field'):IsTextEmpty()", "false"},
        {"N('plain'):GetTextWidth()", "0"},
        {"N('plain'):GetTextHeight()", "0"},
        {"N('field'):GetCharacterLimit()", "8"},
        {"N('label'):GetCharacterLimit()", "0"},
        {"N('label'):GetTextWidth()", "50"},  // "start"
        {"N('label'):GetTextPreferredHeight()", "20"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    // Nothing of that on a node without any text widget raises an error.
    Run("local n = N('plain') n:SetText('a') n:SetPureText('a') n:SetTextWithEllipsis('a') "
        "n:SetTextLimitLine(1, 10, 'a') n:SetTextAlign(3) n:ValueTo(0, 1, 1, '{0}')");
}

TEST_F(UITextMethods, ATypewriterStartsAgainOnlyOnAChangedText) {
    auto* typer = Component<UIDynamicText>("typer");
    Run("N('typer'):SetText('hello')");
    const double started = typer->startTime();
    // Time has to move on before the same text is set again; otherwise a restart would record the
    // same start time and go unnoticed.
    Frame();
    Run("N('typer'):SetText('hello')");
    EXPECT_EQ(typer->startTime(), started);
    EXPECT_EQ(typer->text(), "hello");
    Run("N('typer'):SetText('world')");
    // The new start time is later thanks to the frame above, so a changed text did restart the
    // typing.
    EXPECT_GT(typer->startTime(), started);
}

TEST_F(UITextMethods, EllipsisOnlyWhenCut) {
    // "short" holds one line of ten letters.
    struct Case {
        const char* text;
        const char* expected;
    };
    // The width is 100, so ten plain letters fit exactly and stay as they are. With fifteen, the
    // first ten are kept and the mark is added after them without taking the place of a letter.
    // Six wide letters need 120, so five remain, and the cut falls between whole letters and not
    // inside their bytes.
    const Case cases[] = {
        {"abc", "abc"},
        {"abcdefghij", "abcdefghij"},
        {"abcdefghijklmno", "abcdefghij\xE2\x80\xA6"},
        {"\xED\x95\x9C\xED\x95\x9C\xED\x95\x9C\xED\x95\x9C\xED\x95\x9C\xED\x95\x9C",  // six wide letters
         "\xED\x95\x9C\xED\x95\x9C\xED\x95\x9C\xED\x95\x9C\xED\x95\x9C\xE2\x80\xA6"},
        {"", ""},
    };
    for (const auto& c : cases) {
        Run(std::string("N('short'):SetTextWithEllipsis('") + c.text + "')");
        EXPECT_EQ(Text("short"), c.expected) << c.text;
    }
    // No line-break expansion and the cache untouched.
    Run("N('short')._CacheText = 'kept' N('short'):SetTextWithEllipsis('a\\\\nb')");
    // The backslash and the n stay two characters, unlike with SetText.
    EXPECT_EQ(Text("short"), "a\\nb");
    EXPECT_EQ(Eval("N('short')._CacheText"), "kept");
}

TEST_F(UITextMethods, LimitLineWidensWhenMoreLinesAreNeeded) {
    const std::string fifty(50, 'a');
    struct Case {
        int maxLine;
        float initWidth;
        std::string text;
        float width;
    };
    // The widened size is the number of lines at the initial width, times that width, divided by
    // the limit and rounded up. Fifty letters need five lines at 100, so a limit of 2 gives 500 /
    // 2 = 250. The text with a break is short but has two lines, so a limit of 1 gives 200 / 1.
    const Case cases[] = {
        {2, 100, fifty, 250},  // five lines at 100
        {0, 100, fifty, 100},
        {-2, 100, fifty, 100},  // a negative count widens nothing
        {2, 100, std::string(15, 'a'), 100},
        {3, 100, fifty, 167},  // ceil(500 / 3)
        {1, 100, "ab\\nc", 200},
        {2, 100, "", 100},
    };
    for (const auto& c : cases) {
        Run("N('limit'):SetTextLimitLine(" + std::to_string(c.maxLine) + ", " + std::to_string(c.initWidth) + ", '" +
            c.text + "')");
        // All rows use the same node, so a row expecting 100 after one that left 250 also shows
        // that the initial width is applied afresh.
        EXPECT_FLOAT_EQ(Size("limit").x, c.width) << c.maxLine << " " << c.text;
        EXPECT_FLOAT_EQ(Size("limit").y, 20) << c.text;
    }
    Run("N('limit'):SetTextLimitLine(1, 100, 'ab\\\\nc')");
    EXPECT_EQ(Text("limit"), "ab\nc");
}

TEST_F(UITextMethods, LineBalancingAndContentFit) {
    Run("N('balanced'):SetText('abcdefghijkl')");
    // Twelve letters need 120 and the node is 100 wide. Plain wrapping would give ten and two;
    // balancing splits them six and six. The three letters below fit on one line and get no break.
    EXPECT_EQ(Text("balanced"), "abcdef\nghijkl");
    Run("N('balanced'):SetText('abc')");
    EXPECT_EQ(Text("balanced"), "abc");
    Run("N('fit'):SetText('abcd')");
    EXPECT_FLOAT_EQ(Size("fit").x, 40);
    EXPECT_FLOAT_EQ(Size("fit").y, 20);
    Run("N('fit'):SetText('ab\\\\nabcdef')");
    // The width comes from the longest line, six letters of 10, and the height from two lines of
    // 20.
    EXPECT_FLOAT_EQ(Size("fit").x, 60);
    EXPECT_FLOAT_EQ(Size("fit").y, 40);
    // The content fit is looked up at the first text set only.
    Run("N('late'):SetText('a')");
    Object("late")->AddComponent<UIContentFitText>();
    Run("N('late'):SetText('abcd')");
    // The first SetText found no content fit and that result is kept, so the component added
    // afterwards has no effect and the node stays at 100.
    EXPECT_FLOAT_EQ(Size("late").x, 100);
    // Both fits are off unless the template turns them on.
    Run("N('nofit'):SetText('abcd')");
    EXPECT_FLOAT_EQ(Size("nofit").x, 100);
    EXPECT_FLOAT_EQ(Size("nofit").y, 100);
}

TEST_F(UITextMethods, Alignment) {
    Run("N('label'):SetTextAlign(4)");
    EXPECT_EQ(Component<engine::Text>("label")->alignment(), engine::TextAnchor::MiddleCenter);
    Run("N('label'):SetTextAlign(9) N('label'):SetTextAlign(-1)");
    // Both values lie outside the alignments, and each is ignored, so the centre set above
    // remains.
    EXPECT_EQ(Component<engine::Text>("label")->alignment(), engine::TextAnchor::MiddleCenter);
}

TEST_F(UITextMethods, ValueToCountsThroughTheFormatWithGameTime) {
    Run("N('label'):ValueTo(0, 10, 1, '{0}') N('short'):ValueTo(0, 1, 1, 'n={0:F2}')");
    Frame(0.25f);
    // A quarter of the way from 0 to 10 is 2.5. The other label takes its two decimals from the F2
    // in its format.
    EXPECT_EQ(Text("label"), "2.5");
    EXPECT_EQ(Text("short"), "n=0.25");
    Frame(0.25f);
    EXPECT_EQ(Text("label"), "5");
    // A second count runs beside the first; both write until they end.
    Run("N('label'):ValueTo(100, 200, 0.25, '{0}')");
    Frame(0.25f);
    // In this frame the first count stands at 7.5, but the second writes after it, so its end
    // value is the one left in the label.
    EXPECT_EQ(Text("label"), "200");
    Frame(0.25f);
    // The second count has ended, so the first one shows again and finishes on its own end value
    // of 10.
    EXPECT_EQ(Text("label"), "10");
    EXPECT_EQ(Text("short"), "n=1.00");
    Frame(0.25f);
    EXPECT_EQ(Text("label"), "10");
}

TEST_F(UITextMethods, ValueToWithABadFormatLogsOnceAndEnds) {
    Run("N('label'):ValueTo(0, 10, 1, '{0')");
    // Four frames cover the whole second of the count. An error on each update would be logged
    // several times, so a single line shows that the count stopped at the first failure.
    Frames(4, 0.25f);
    EXPECT_EQ(Text("label"), "start");
    int logged = 0;
    // Just the lines that name ValueTo are counted, so an unrelated error does not change the
    // result.
    for (const auto& line : ErrorLines()) logged += line.find("ValueTo") != std::string::npos ? 1 : 0;
    EXPECT_EQ(logged, 1);
    // An empty format starts nothing.
    const std::size_t before = engine::TweenService::Instance().Count();
    Run("N('label'):ValueTo(0, 10, 1, '')");
    EXPECT_EQ(engine::TweenService::Instance().Count(), before);
}

TEST_F(UITextMethods, ValueToEndsWithItsNode) {
    Run("N('label'):ValueTo(0, 10, 1, '{0}')");
    Frame(0.25f);
    // The count is taken relative to what is running, since other tweens may exist besides this
    // one.
    const std::size_t running = engine::TweenService::Instance().Count();
    ASSERT_GE(running, 1u);
    engine::Object::DestroyImmediate(Object("label"));
    // At this point half of the one-second count would still be left, so its disappearance comes
    // from the destroyed node and not from reaching the end.
    Frame(0.25f);
    EXPECT_EQ(engine::TweenService::Instance().Count(), running - 1);
}

}  // namespace
