#pragma once
// Swaps a toggle's on and off visuals: transToggleOn shows while the toggle is on, transToggleOff
// while it is off, and the toggle's target graphic is the first image of the shown one. Checked
// on the first frame and every frame after, so a toggle switched from a script updates its
// visuals on the next frame. Needs a toggle on its object.

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/Toggle.h"

class UIToggleExtend : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIToggleExtend";

    engine::ObjectPathRef<engine::GameObject> transToggleOn;
    engine::ObjectPathRef<engine::GameObject> transToggleOff;

    void Start() override;
    void Update() override;

    engine::Image* imageOn() const { return m_imageOn.Get(); }
    engine::Image* imageOff() const { return m_imageOff.Get(); }

private:
    void Apply(bool on);

    engine::Ref<engine::Image> m_imageOn;
    engine::Ref<engine::Image> m_imageOff;
    engine::Ref<engine::Toggle> m_toggle;
    bool bValue = false;
};
