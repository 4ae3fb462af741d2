/*
 * Counts the glyphs that draw something, works out from game time how many are due and puts only
 * those in the mesh. Update does the counting and timing; OnPopulateMesh only reads the resulting
 * count. Storing a new text or enabling goes through Reset, which zeroes both counts and asks for
 * a recount, so the next Update counts again before it reveals anything.
 */
#include "ui/widgets/UIDynamicText.h"

#include <cmath>
#include <limits>

#include "engine/core/Time.h"

bool UITextIsVisibleGlyph(const engine::UIVertex* q) {
    // The smallest positive float: a difference is below it only when it is exactly 0, and a NaN
    // corner counts as visible.
    constexpr float eps = std::numeric_limits<float>::denorm_min();
    for (int k = 1; k < 4; ++k)
        if (!(std::fabs(q[k].position.x - q[0].position.x) < eps && std::fabs(q[k].position.y - q[0].position.y) < eps))
            return true;
    return false;
}

bool UITextSetterTakes(const std::string& current, const std::string& value) {
    return value.empty() ? !current.empty() : value != current;
}

void UIDynamicText::SetText(std::string value) {
    if (!UITextSetterTakes(text(), value)) return;
    StoreText(std::move(value));
    Reset();
    SetVerticesDirty();
}

void UIDynamicText::Reset() {
    m_StartTime = engine::Time::timeAsDouble();
    m_NeedRecount = true;
    m_TotalCharacter = 0;
    m_CurShowCount = 0;
}

void UIDynamicText::OnEnable() {
    engine::Text::OnEnable();
    Reset();
}

void UIDynamicText::Update() {
    if (m_NeedRecount) {
        engine::TextGenerator& gen = generator();
        gen.Populate(text(), GetGenerationSettings(RectSize()));
        int total = 0;
        const auto& verts = gen.verts();
        // Whole quads only; a remainder of fewer than four vertices is left out.
        for (std::size_t i = 0; i + 3 < verts.size(); i += 4)
            if (UITextIsVisibleGlyph(&verts[i])) ++total;
        m_TotalCharacter = total;
        m_NeedRecount = false;
    }
    // Leaves early once all is shown, or when the text has no visible glyph.
    if (m_CurShowCount >= m_TotalCharacter) return;
    int target = m_TotalCharacter;
    if (ShowTime > 0) {
        const double elapsed = engine::Time::timeAsDouble() - m_StartTime + engine::Time::kTimeSlack;
        // With 20 glyphs and a ShowTime of 2, 0.5 s gives 0.25 × 20 = 5. It stays a double until
        // compared, because converting one beyond int's range is undefined.
        const double shown = std::trunc(elapsed / ShowTime * m_TotalCharacter);
        // A tiny ShowTime gives more than an int holds: everything is shown.
        target = shown >= m_TotalCharacter ? m_TotalCharacter : shown <= 0 ? 0 : static_cast<int>(shown);
    }
    if (target != m_CurShowCount) {
        m_CurShowCount = target;
        SetVerticesDirty();
    }
}

void UIDynamicText::OnPopulateMesh(engine::VertexHelper& vh) {
    // Set across the populate and cleared on both ways out; a new early return has to clear it
    // too.
    SuppressFontRebuilt(true);
    engine::TextGenerator& gen = generator();
    gen.Populate(text(), GetGenerationSettings(RectSize()));
    vh.Clear();
    const auto& verts = gen.verts();
    if (verts.empty()) {
        SuppressFontRebuilt(false);
        return;
    }
    const float unitsPerPixel = 1 / pixelsPerUnit();
    const engine::Vector2 r = RoundingOffset(verts, unitsPerPixel);
    const bool shift = !(r == engine::Vector2{0, 0});
    int shown = 0;
    engine::UIVertex quad[4];
    for (std::size_t i = 0; i + 3 < verts.size(); i += 4) {
        // Tested before adding: with a count of 2, the quads A, blank, B, C give A, blank, B. A
        // count of 0 adds nothing.
        if (shown >= m_CurShowCount) break;
        for (std::size_t k = 0; k < 4; ++k) {
            quad[k] = verts[i + k];
            quad[k].position *= unitsPerPixel;
            if (shift) {
                quad[k].position.x += r.x;
                quad[k].position.y += r.y;
            }
        }
        vh.AddUIVertexQuad(quad);
        // Tests the unscaled vertices, as Update does, so both count alike.
        if (UITextIsVisibleGlyph(&verts[i])) ++shown;
    }
    SuppressFontRebuilt(false);
}
