#pragma once
// The update dialog's screen root: binds the widgets of "ui/uiupdate.ui" by their paths below the
// root when the root starts. A missing node leaves its field empty; the dialog skips it.

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ui/OVMonoDlg.h"

class Monouiupdate : public OVMonoDlg {
public:
    void RegisterUI() override;

    engine::Ref<engine::Text> text_versionold, text, text_versionnew;
    engine::Ref<engine::Text> text_dot1, text_dot2, text_dot3;
    engine::Ref<engine::Text> text_description, text_percent;
    engine::Ref<engine::Text> text_title, text_message;
    engine::Ref<engine::Text> text_exit, text_ok;
    engine::Ref<engine::Text> text_okhard, text_messagehard, text_cancelhard;
    engine::Ref<engine::Button> button_exit, button_ok;
    engine::Ref<engine::Button> button_okhard, button_cancelhard;
    engine::Ref<engine::Slider> slider_progress;
    engine::Ref<engine::Image> image_black, image_bg, image_bg2;
    engine::Ref<engine::Image> image_animationsplash;
    engine::Ref<engine::Image> background, fill, image_mogu;
    engine::Ref<engine::Image> image_voidbg, image, image_title, image_bg1;
    engine::Ref<engine::GameObject> group_animationsplash, group_bottom, group_dot;
    engine::Ref<engine::GameObject> group_confirm, group_bg, group_confirmhard;

    bool IsRegistered() const { return m_Registered; }

private:
    bool m_Registered = false;
};
