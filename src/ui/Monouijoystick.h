#pragma once
// The joystick dialog's root: binds the stick's background, the stick and the touch zone below
// "group_touchzone" when the root starts. A missing node leaves its field empty.

#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/OVMonoDlg.h"

class Monouijoystick : public OVMonoDlg {
public:
    void RegisterUI() override;

    engine::Ref<engine::Image> image_background;
    engine::Ref<engine::Image> image_joystick;
    engine::Ref<engine::RectTransform> group_touchzone;
};
