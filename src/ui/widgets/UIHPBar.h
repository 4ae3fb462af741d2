#pragma once
// A slider's trailing bar (the damage trail of a health bar): when the slider's value changes, the
// trail image stays on the previous value for StartTimeInterval seconds of game time, then moves
// linearly to the new one within AnimeTimeInterval (at once when that is not positive). An
// increase or a decrease may be shown at once instead (AnimeWhenAdd, AnimeWhenReduce), or run
// the wrapping way round the bar (AnimeAddReverse, AnimeReduceReverse). A change while the trail
// moves starts a new movement from the previous target. A trail of the filled image type follows
// by its fill amount, any other by its anchors along the slider's axis.

#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/Slider.h"

class UIHPBar : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIHPBar";

    engine::ObjectPathRef<engine::Image> m_animeImage;
    float StartTimeInterval = 0.5f;
    float AnimeTimeInterval = 1.0f;
    bool AnimeWhenAdd = true;
    bool AnimeAddReverse = false;
    bool AnimeWhenReduce = true;
    bool AnimeReduceReverse = false;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnValueChanged(float newValue);
    void SetImageValue(float v);

    float targetValue() const { return m_targetValue; }
    bool animating() const { return m_bAnimation; }

private:
    engine::Ref<engine::Slider> m_slider;
    float m_targetValue = 0;
    bool m_animeReverse = false;
    float m_startValue = 0;
    float m_startTime = 0;
    bool m_bAnimation = false;
    engine::Delegate<void(float)> m_listener;
};
