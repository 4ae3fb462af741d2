/*
 * Scrolls a line of text by shifting its glyph quads, not its transform. SetText and OnEnable call
 * Reset, which restarts the clock and asks for a new measurement; Update then measures the period
 * and marks the mesh dirty, and OnPopulateMesh turns the elapsed time into an offset. Measuring
 * and drawing share one generator and LineSettings, so the period fits the glyphs drawn.
 */
#include "ui/widgets/UIScrollText.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "ui/widgets/UIDynamicText.h"

void UIScrollText::SetText(std::string value) {
    if (!UITextSetterTakes(text(), value)) return;
    StoreText(std::move(value));
    Reset();
    SetVerticesDirty();
}

void UIScrollText::Reset() {
    m_StartTime = engine::Time::time();
    m_NeedRecount = true;
    // Until Update measures again the period is 0, so OnPopulateMesh finds nothing wider than the
    // rectangle and draws the text at rest.
    m_TextWidth = 0;
}

void UIScrollText::OnEnable() {
    engine::Text::OnEnable();
    Reset();
}

engine::TextGenerationSettings UIScrollText::LineSettings() const {
    engine::TextGenerationSettings s = GetGenerationSettings(RectSize());
    s.horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    return s;
}

void UIScrollText::Update() {
    if (m_NeedRecount) {
        const engine::TextGenerationSettings s = LineSettings();
        engine::TextGenerator& gen = generator();
        gen.Populate("O", s);
        // The width of the "O" has to be read before the next Populate refills the same generator.
        const float w = gen.verts().size() >= 2 ? gen.verts()[1].position.x - gen.verts()[0].position.x : 0;
        gen.Populate(text(), s);
        // The extent of every vertex up to the last visible glyph, from 0.
        float lo = 0, hi = 0, runLo = 0, runHi = 0;
        const auto& verts = gen.verts();
        for (std::size_t i = 0; i + 3 < verts.size(); i += 4) {
            for (std::size_t k = i; k < i + 4; ++k) {
                runLo = std::min(runLo, verts[k].position.x);
                runHi = std::max(runHi, verts[k].position.x);
            }
            if (UITextIsVisibleGlyph(&verts[i])) lo = runLo, hi = runHi;
        }
        // Glyphs from 0 to 300 with an "O" 20 wide and SpaceNum 4 give a period of 380.
        m_TextWidth = (hi - lo) + w * static_cast<float>(SpaceNum);
        m_NeedRecount = false;
    }
    SetVerticesDirty();
}

void UIScrollText::OnPopulateMesh(engine::VertexHelper& vh) {
    // Both ways out of this method have to lift this again.
    SuppressFontRebuilt(true);
    engine::TextGenerator& gen = generator();
    gen.Populate(text(), LineSettings());
    vh.Clear();
    const auto& verts = gen.verts();
    if (verts.empty()) {
        SuppressFontRebuilt(false);
        return;
    }
    engine::RectTransform* rt = rectTransform();
    const engine::Rect rect = rt ? rt->rect() : engine::Rect{};
    float s = (engine::Time::time() - m_StartTime) * MoveSpeed;
    // Keeps the offset within one period: at s 1000 and period 380, two periods go and 240 stays.
    if (m_TextWidth > 0) s -= m_TextWidth * std::trunc(s / m_TextWidth);
    const float unitsPerPixel = 1 / pixelsPerUnit();
    const engine::Vector2 r = RoundingOffset(verts, unitsPerPixel);
    const bool snap = !(r == engine::Vector2{0, 0});
    const bool moves = m_TextWidth > rect.width;
    engine::UIVertex quad[4];
    for (std::size_t i = 0; i + 3 < verts.size(); i += 4) {
        bool inside = true;
        for (std::size_t k = 0; k < 4; ++k) {
            quad[k] = verts[i + k];
            float x = quad[k].position.x;
            if (moves) {
                x -= s;
                // With the rectangle from -100 to 100 and period 380, a corner passing -280 moves
                // on by 380 and so comes back at the right edge, 100.
                if (x < rect.xMin() - (m_TextWidth - rect.width)) x += m_TextWidth;
            }
            quad[k].position.x = x;
            const engine::Vector3 p = quad[k].position;
            if (p.x < rect.xMin() - 1 || p.x > rect.xMax() + 1 || p.y < rect.yMin() - 1 || p.y > rect.yMax() + 1)
                inside = false;
            quad[k].position *= unitsPerPixel;
            if (snap) {
                quad[k].position.x += r.x;
                quad[k].position.y += r.y;
            }
        }
        if (inside) vh.AddUIVertexQuad(quad);
    }
    SuppressFontRebuilt(false);
}
