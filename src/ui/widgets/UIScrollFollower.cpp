/*
 * Ties a decoration to the scroll view found above it. Start resolves the target, the scroll view
 * and the left bound and subscribes OnScroll, which turns the target's travel since the last
 * accepted x into a step of the follower. lastFollowTargetPosX is the shared reference, so
 * OnScroll and OnEnable both leave it matching the target's x.
 */
#include "ui/widgets/UIScrollFollower.h"

#include <cmath>

#include "engine/core/Screen.h"
#include "engine/scene/GameObject.h"

void UIScrollFollower::Start() {
    m_Started = true;
    engine::RectTransform* target = followTarget.Get(*this);
    engine::Transform* parent = GetTransform()->parent();
    engine::ScrollRect* scroll = parent ? parent->GetGameObject()->GetComponentInParent<engine::ScrollRect>(true) : nullptr;
    if (!target || !scroll) return;
    engine::RectTransform* own = engine::RectTransform::Of(GetGameObject());
    m_RectTransform = engine::Ref<engine::RectTransform>(own);
    // A follower 2400 wide on a 1920 screen may go left as far as x -480. Measured once here, so a
    // later change of the screen width does not move the bound.
    minPosX = static_cast<float>(engine::Screen::width()) - own->sizeDelta().x;
    lastFollowTargetPosX = target->anchoredPosition().x;
    engine::Ref<UIScrollFollower> self(this);
    m_Listener = engine::Delegate<void(engine::Vector2)>([self](engine::Vector2) {
        if (UIScrollFollower* f = self.Get()) f->OnScroll();
    });
    m_Scroll = engine::Ref<engine::ScrollRect>(scroll);
    scroll->onValueChanged += m_Listener;
}

void UIScrollFollower::OnScroll() {
    engine::RectTransform* target = followTarget.Get(*this);
    engine::RectTransform* own = m_RectTransform.Get();
    if (!target || !own) return;
    const float x = target->anchoredPosition().x;
    if (std::fabs(x - lastFollowTargetPosX) < sensibleChangeX) return;
    float to = own->anchoredPosition().x + (x - lastFollowTargetPosX) * speed;
    // Left bound first, as the engine's clamp does when the bounds cross.
    if (to < minPosX)
        to = minPosX;
    else if (to > 0)
        to = 0;
    own->SetAnchoredPosition({to, own->anchoredPosition().y});
    lastFollowTargetPosX = x;
}

void UIScrollFollower::OnEnable() {
    // The first enabling comes before Start and keeps the authored positions; without the flag it
    // would zero them.
    if (!m_Started) return;
    if (engine::RectTransform* target = followTarget.Get(*this))
        target->SetAnchoredPosition({0, target->anchoredPosition().y});
    engine::RectTransform* own = engine::RectTransform::Of(GetGameObject());
    if (own) own->SetAnchoredPosition({0, own->anchoredPosition().y});
    lastFollowTargetPosX = 0;
}

void UIScrollFollower::OnDestroy() {
    if (engine::ScrollRect* s = m_Scroll.Get()) s->onValueChanged -= m_Listener;
}
