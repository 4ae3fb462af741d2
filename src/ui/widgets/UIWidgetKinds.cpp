#include "ui/widgets/UIWidgetKinds.h"

#include <algorithm>
#include <cmath>

#include "core/OVLogManager.h"
#include "engine/assets/PngTexture.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextGenerator.h"
#include "resources/OVAssetsManager.h"

namespace {

// The code point at s[i] and its byte length; a broken sequence counts as one byte.
char32_t DecodeAt(const std::string& s, std::size_t i, std::size_t& len) {
    const auto c = static_cast<unsigned char>(s[i]);
    len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + len > s.size()) len = 1;
    if (len == 1) return c;
    char32_t cp = c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

}  // namespace

void UIDynamicText::SetText(std::string text) {
    if (text != m_Shown) {
        m_Shown = text;
        ++m_Starts;
    }
    engine::Text::SetText(std::move(text));
}

void UIScrollText::SetText(std::string text) {
    if (text != m_Shown) {
        m_Shown = text;
        ++m_Starts;
    }
    engine::Text::SetText(std::move(text));
}

void UITextAutoChangeLine::ChangeLine() {
    engine::Text* text = GetComponent<engine::Text>();
    if (!text) return;
    std::string flat;
    for (char c : text->text())
        if (c != '\n') flat += c;
    engine::RectTransform* rt = text->rectTransform();
    const float width = rt ? rt->rect().width : 0;
    engine::TextGenerator generator;
    generator.Populate(flat, text->GetGenerationSettings({width, 0}));
    const int lines = generator.lineCount();
    if (lines <= 1 || width <= 0) {
        text->SetText(std::move(flat));
        return;
    }
    const float total = engine::TextGenerator::GetPreferredWidth(flat, text->GetGenerationSettings({}));
    const float share = total / static_cast<float>(lines);
    std::string out;
    float run = 0;
    int breaks = 0;
    for (std::size_t i = 0; i < flat.size();) {
        std::size_t len = 1;
        const char32_t cp = DecodeAt(flat, i, len);
        const float advance = engine::TextGenerator::Advance(cp, text->fontSize());
        if (breaks < lines - 1 && run > 0 && run + advance > share * static_cast<float>(breaks + 1) + 0.001f) {
            out += '\n';
            ++breaks;
        }
        run += advance;
        out.append(flat, i, len);
        i += len;
    }
    text->SetText(std::move(out));
}

void UIContentFitText::FitContent(engine::Text* text, engine::RectTransform* rect) {
    if (!text || !rect) return;
    if (horizontalFit) rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, text->preferredWidth());
    if (verticalFit) rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, text->preferredHeight());
}
