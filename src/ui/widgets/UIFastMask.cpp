/*
 * Thins out the base mask's clipping with a pass counter and a timer. Change events refill the
 * counter through SetNeedUpdate; PerformClipping spends one count per pass or, at zero, adds up
 * frame time instead. Start ties the scroll views' value events to the same refill, and Unlisten
 * unties them.
 */
#include "ui/widgets/UIFastMask.h"

#include "engine/core/Time.h"
#include "ui/widgets/UILoopScrollRect.h"

void UIFastMask::PerformClipping() {
    // At 0.016 s a frame, three skipped passes add up to 0.048, above 0.04, so the fourth clips.
    if (fPassedTime > UpdateCD) {
        NeedUpdateCount = 1;
    } else if (NeedUpdateCount <= 0) {
        fPassedTime += engine::Time::deltaTime();
        return;
    }
    fPassedTime = 0;
    --NeedUpdateCount;
    engine::RectMask2D::PerformClipping();
}

void UIFastMask::OnEnable() {
    engine::RectMask2D::OnEnable();
    SetNeedUpdate();
}

void UIFastMask::OnDisable() {
    engine::RectMask2D::OnDisable();
    SetNeedUpdate();
}

void UIFastMask::Start() {
    engine::Ref<UIFastMask> self(this);
    m_Listener = engine::Delegate<void(engine::Vector2)>([self](engine::Vector2) {
        if (UIFastMask* m = self.Get()) m->SetNeedUpdate();
    });
    if (engine::ScrollRect* s = scrollrect.Get(*this)) {
        m_Scroll = engine::Ref<engine::ScrollRect>(s);
        s->onValueChanged += m_Listener;
    }
    if (UILoopScrollRect* l = loopscrollrect.Get(*this)) {
        m_Loop = engine::Ref<UILoopScrollRect>(l);
        l->onValueChanged += m_Listener;
    }
}

void UIFastMask::Unlisten() {
    // Uses the views kept by Start, so the listener leaves the ones it joined.
    if (engine::ScrollRect* s = m_Scroll.Get()) s->onValueChanged -= m_Listener;
    if (UILoopScrollRect* l = m_Loop.Get()) l->onValueChanged -= m_Listener;
    m_Scroll = nullptr;
    m_Loop = nullptr;
}

void UIFastMask::OnDestroy() {
    Unlisten();
    engine::RectMask2D::OnDestroy();
}
