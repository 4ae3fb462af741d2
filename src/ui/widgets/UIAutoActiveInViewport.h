#pragma once
// Every frame: the object's world position seen through the UI camera; inside the viewPort
// rectangle (tested with the same camera) the object and its descendants go to layer 5 (UI),
// else to layer 18 (hidden), through OVGlobal::SetToLayer. Without a viewPort it stays hidden.
// Moving layers instead of deactivating keeps enable and disable work out of scrolling; the
// tree is walked only in a frame in which the object's own layer is not the one wanted.

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/RectTransform.h"

class UIAutoActiveInViewport : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIAutoActiveInViewport";
    static constexpr int ShownLayer = 5;
    static constexpr int HiddenLayer = 18;

    engine::ObjectPathRef<engine::RectTransform> viewPort;

    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::RectTransform> m_rt;
};
