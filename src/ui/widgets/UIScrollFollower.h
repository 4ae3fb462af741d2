#pragma once
// Moves a decoration in parallax with a scrolled content: on each value change of the scroll view
// above it, a change of the target's x of at least sensibleChangeX moves the follower by that
// change times speed, within [screen width - own width, 0]; smaller changes are ignored without
// taking the new x as the reference, so slow scrolling adds up until it counts. Enabling again
// after the first frame puts target and follower back at x 0.

#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

class UIScrollFollower : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIScrollFollower";

    engine::ObjectPathRef<engine::RectTransform> followTarget;
    float sensibleChangeX = 0.5f;
    float speed = 0.8f;
    float lastFollowTargetPosX = 0;
    float minPosX = 0;

    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void OnScroll();

    engine::Ref<engine::RectTransform> m_RectTransform;
    engine::Ref<engine::ScrollRect> m_Scroll;
    engine::Delegate<void(engine::Vector2)> m_Listener;
    bool m_Started = false;
};
