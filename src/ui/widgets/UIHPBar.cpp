/*
 * Drives a trail image behind a slider with a delayed linear movement. Start subscribes to the
 * slider and puts the trail on its current value. OnValueChanged chooses between a jump and a
 * movement, recording start, target and time for the latter; Update turns the elapsed time into a
 * position, and SetImageValue writes it as fill or anchors.
 */
#include "ui/widgets/UIHPBar.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

void UIHPBar::Start() {
    engine::Slider* slider = GetComponent<engine::Slider>();
    m_slider = engine::Ref<engine::Slider>(slider);
    if (!slider) return;
    m_listener = engine::Delegate<void(float)>([this](float v) { OnValueChanged(v); });
    slider->onValueChanged += m_listener;
    m_targetValue = slider->normalizedValue();
    SetImageValue(m_targetValue);
    m_bAnimation = false;
}

void UIHPBar::OnDestroy() {
    if (engine::Slider* slider = m_slider.Get()) slider->onValueChanged -= m_listener;
}

void UIHPBar::SetImageValue(float v) {
    engine::Image* image = m_animeImage.Get(*this);
    if (!image) return;
    if (image->type == engine::Image::Type::Filled) {
        image->SetFillAmount(v);
        return;
    }
    engine::RectTransform* rt = image->rectTransform();
    if (!rt) return;
    engine::Vector2 min{0, 0}, max{1, 1};
    using D = engine::Slider::Direction;
    // Without a slider the bar is taken to run left to right.
    const D direction = m_slider ? m_slider->direction() : D::LeftToRight;
    const bool horizontal = direction == D::LeftToRight || direction == D::RightToLeft;
    const bool reversed = direction == D::RightToLeft || direction == D::TopToBottom;
    float& minAxis = horizontal ? min.x : min.y;
    float& maxAxis = horizontal ? max.x : max.y;
    // For right to left, v = 0.3 gives anchors from 0.7 to 1, the right 30 percent.
    if (reversed)
        minAxis = 1 - v;
    else
        maxAxis = v;
    rt->SetAnchorMin(min);
    rt->SetAnchorMax(max);
}

void UIHPBar::OnValueChanged(float newValue) {
    if (newValue == m_targetValue) {
        // A repeat of the current target ends a running movement at once.
        if (m_bAnimation) {
            m_bAnimation = false;
            SetImageValue(newValue);
        }
        return;
    }
    const bool add = newValue > m_targetValue;
    const bool animated = add ? AnimeWhenAdd : AnimeWhenReduce;
    if (!animated) {
        m_targetValue = newValue;
        m_bAnimation = false;
        SetImageValue(newValue);
        return;
    }
    m_startValue = m_targetValue;
    m_animeReverse = add ? AnimeAddReverse : AnimeReduceReverse;
    // If a trail on its way from 1 to 0.6 is at 0.8 when 0.5 arrives, it jumps to 0.6 and waits
    // out the delay again.
    SetImageValue(m_startValue);
    m_targetValue = newValue;
    m_startTime = engine::Time::time();
    m_bAnimation = true;
}

void UIHPBar::Update() {
    if (!m_bAnimation) return;
    const float e = engine::Time::time() - m_startTime;
    if (!(e > StartTimeInterval)) return;
    const float t = e - StartTimeInterval;
    // A movement without a duration shows the target once the delay is over.
    if (!(AnimeTimeInterval > 0) || t > AnimeTimeInterval) {
        SetImageValue(m_targetValue);
        m_bAnimation = false;
        return;
    }
    const float s = m_startValue, g = m_targetValue, k = t / AnimeTimeInterval;
    if (!m_animeReverse) {
        SetImageValue(s + (g - s) * k);
    } else if (s < g) {
        // Down from s through 0, re-entering at 1, down to g.
        const float l = (s + 1 - g) * k;
        // From 0.2 to 0.9 the way is 0.3 long: at k = 0.5 the trail is at 0.05, at k = 0.8 at
        // -0.04, which becomes 0.96.
        float v = s - l;
        if (v < 0) v += 1;
        SetImageValue(v);
    } else {
        // Up from s through 1, re-entering at 0, up to g.
        const float l = (g + 1 - s) * k;
        // From 0.9 to 0.2 the way is also 0.3: k = 0.5 gives 1.05, shown as 0.05.
        SetImageValue(std::fmod(s + l, 1.0f));
    }
}
