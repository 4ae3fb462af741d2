#pragma once
// The language dialog's screen root: binds the widgets of "ui/uilanguage.ui" by their paths below
// the root when the root starts. A missing node leaves its field empty; the dialog skips it.

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/OVMonoDlg.h"

class Monouilanguage : public OVMonoDlg {
public:
    // The list item template below the list.
    static constexpr const char* TemplateName = "template_language";

    void RegisterUI() override;

    engine::Ref<engine::Text> text_ok;
    engine::Ref<engine::Text> text_title;
    engine::Ref<engine::Text> text_language;
    engine::Ref<engine::Text> text_useentitle;
    engine::Ref<engine::Text> text_useenok;
    engine::Ref<engine::Text> text_useencancel;
    engine::Ref<engine::Text> text_useen;
    engine::Ref<engine::Button> button_close;
    engine::Ref<engine::Button> button_ok;
    engine::Ref<engine::Button> button_language;
    engine::Ref<engine::Button> button_useenok;
    engine::Ref<engine::Button> button_useencancel;
    engine::Ref<engine::Image> image_graybg;
    engine::Ref<engine::Image> image_bg;
    engine::Ref<engine::Image> image_txtbg;
    engine::Ref<engine::Image> image_titlebg;
    engine::Ref<engine::Image> image_bgbuttom01;
    engine::Ref<engine::Image> image_bgbuttom02;
    engine::Ref<engine::Image> image_bgbuttom03;
    engine::Ref<engine::Image> image_bgbuttom04;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Image> image_bgkuang;
    engine::Ref<engine::Image> image_contry;
    engine::Ref<engine::Image> image_bgkuang2;
    engine::Ref<engine::Image> image_bg1;
    engine::Ref<engine::Image> image_title;
    engine::Ref<engine::GameObject> group_changelanguage;
    engine::Ref<engine::GameObject> group_chosen;
    engine::Ref<engine::GameObject> group_unchosen;
    engine::Ref<engine::GameObject> group_useen;
    engine::Ref<engine::GameObject> group_bg;
    engine::Ref<engine::GameObject> uilist_language;  // the language list
};
