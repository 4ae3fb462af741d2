// The text operations of the UI node.

#include <cmath>
#include <memory>
#include <string>

#include "core/OVLogManager.h"
#include "engine/text/Format.h"
#include "engine/tween/Tween.h"
#include "engine/ui/TextGenerator.h"
#include "ui/OVUIObject.h"
#include "ui/widgets/UIWidgetKinds.h"

namespace {

// One generator measures for every node.
engine::TextGenerator& SharedGenerator() {
    // Built on first use and shared, so its counts describe the latest Populate only. Read them
    // before anything else measures.
    static engine::TextGenerator generator;
    return generator;
}

// The two characters backslash, "n" as a line break.
std::string ExpandLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Turns the four characters a, backslash, n, b into a, line break, b; the extra step of i
        // skips the n. A backslash at the very end or before another character is kept.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

engine::Vector2 RectSize(OVUIObject& node) {
    engine::RectTransform* rt = node.rectTrans();
    return rt ? rt->rect().size() : engine::Vector2{0, 0};
}

}  // namespace

void OVUIObject::SetText(std::string_view text) {
    // Only a Text or an input field lets the call through. The pop, typewriter and scrolling texts
    // are reached here only beside one of those, or through SetPureTextNoCache directly.
    if (!this->text() && !inputfield()) return;
    SetPureTextNoCache(ExpandLineBreaks(text));
    _CacheText.reset();
}

// Writes the value to each text widget the node has, without expanding line breaks or touching
// _CacheText.
void OVUIObject::SetPureTextNoCache(const std::string& value) {
    if (engine::InputField* field = inputfield()) field->SetText(value);
    if (engine::Text* t = text()) {
        t->SetText(value);
        // Line breaking works on the text just set, and the fit comes last so that it measures the
        // final lines.
        if (auto* lines = GetComponent<UITextAutoChangeLine>()) lines->ChangeLine();
        if (!m_fitTextInited) {
            // The flag tells "not looked up yet" from "has none", so the lookup runs once. A
            // UIContentFitText added later is not noticed.
            m_fitTextInited = true;
            m_contentFitText = engine::Ref<UIContentFitText>(GetComponent<UIContentFitText>());
        }
        if (UIContentFitText* fit = m_contentFitText.Get()) fit->FitContent(t, rectTrans());
    }
    if (UIPopText* pop = poptext()) pop->SetText(value);
    if (UIDynamicText* typewriter = dynamicText()) typewriter->SetText(value);
    if (UIScrollText* marquee = scrollText()) marquee->SetText(value);
}

void OVUIObject::SetTextWithEllipsis(const std::string& value) {
    engine::Text* t = text();
    if (!t) return;
    engine::TextGenerator& generator = SharedGenerator();
    generator.Populate(value, t->GetGenerationSettings(RectSize(*this)));
    // Fewer visible characters than characters means the text overflows the rect. The cut uses the
    // byte count because the string is UTF-8: two visible characters of three bytes each need 6
    // bytes, and a cut at 2 would split the first one.
    if (generator.characterCountVisible() < generator.characterCount())
        t->SetText(value.substr(0, static_cast<std::size_t>(generator.visibleByteCount())) + "\xE2\x80\xA6");
    else
        t->SetText(value);
}

void OVUIObject::SetTextLimitLine(int maxLine, float initWidth, std::string_view raw) {
    engine::Text* t = text();
    if (!t) return;
    std::string value = ExpandLineBreaks(raw);
    engine::RectTransform* rt = rectTrans();
    // The width goes back to initWidth before measuring, so that a widening from an earlier call
    // does not affect the line count.
    if (rt) rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, initWidth);
    engine::TextGenerator& generator = SharedGenerator();
    generator.Populate(value, t->GetGenerationSettings(RectSize(*this)));
    // A negative line count would give a negative width: only a positive one widens.
    if (maxLine > 0 && generator.lineCount() > maxLine && generator.characterCountVisible() > 0 && rt) {
        // Spreads the measured lines over the allowed ones: 5 lines at width 200 with maxLine 2
        // give 5 * 200 / 2 = 500. This is an estimate from the line count, and the text is not
        // measured again.
        const float width =
            std::ceil(static_cast<float>(generator.lineCount()) * initWidth / static_cast<float>(maxLine));
        rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, width);
    }
    t->SetText(std::move(value));
}

// The first widget present answers, even with an empty string. Typewriter and scrolling texts are
// not read.
std::string OVUIObject::GetText() {
    if (engine::InputField* field = inputfield()) return field->text();
    if (engine::Text* t = text()) return t->text();
    if (UIPopText* pop = poptext()) return pop->text();
    return "";
}

float OVUIObject::GetTextWidth() {
    engine::Text* t = text();
    return t ? t->preferredWidth() : 0;
}

float OVUIObject::GetTextHeight() {
    engine::Text* t = text();
    return t ? t->preferredHeight() : 0;
}

void OVUIObject::SetTextAlign(int anchor) {
    engine::Text* t = text();
    // The nine anchors are 0 to 8. Any other number is ignored, so the cast cannot produce a value
    // outside the enum.
    if (!t || anchor < 0 || anchor > 8) return;
    t->SetAlignment(static_cast<engine::TextAnchor>(anchor));
    t->SetVerticesDirty();
}

// Looks at the Text only; a node without one counts as empty, even if it has an input field.
bool OVUIObject::IsTextEmpty() {
    engine::Text* t = text();
    return !t || t->text().empty();
}

int OVUIObject::GetCharacterLimit() {
    engine::InputField* field = inputfield();
    return field ? field->characterLimit() : 0;
}

void OVUIObject::ValueTo(float from, float to, float seconds, const std::string& format) {
    engine::Text* t = text();
    if (!t || format.empty()) return;
    // The tween outlives this call, so it holds a checkable reference to the text and its own copy
    // of the format.
    engine::Ref<engine::Text> target(t);
    engine::TweenService::Instance().Value(GetGameObject(), from, to, seconds, [target, format](float value) {
        engine::Text* shown = target.Get();
        if (!shown) return false;
        try {
            // The format is tried out only here, at each step. A bad one is logged and leaves the
            // shown text as it was.
            shown->SetText(engine::Format(format, value));
        } catch (const engine::FormatError& e) {
            OVLogManager::Instance().LogError("OVUIObject.ValueTo format \"{0}\" is not valid: {1}", format, e.what());
            return false;
        }
        return true;
    });
}
