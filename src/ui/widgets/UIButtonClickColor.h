#pragma once
// Makes a button tint whichever of its two images is visible: every frame the button's target
// graphic is image1 while it is active, else image2 while that is active, else it stays.

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ObjectPath.h"

class UIButtonClickColor : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIButtonClickColor";

    engine::ObjectPathRef<engine::Image> image1;
    engine::ObjectPathRef<engine::Image> image2;

    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Button> btn;
};
