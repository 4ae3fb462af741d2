#pragma once
// The debug panel's root: binds the panel's widgets by their paths below the root when the root
// starts. A missing node leaves its field empty; the panel skips it. The two groups are bound as
// their objects (the panel only switches them on and off).

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "ui/OVMonoDlg.h"
#include "ui/widgets/UIList.h"

class Monouidebug : public OVMonoDlg {
public:
    void RegisterUI() override;
    // Whether the field is one of the panel's two command inputs.
    bool IsCommandField(const engine::InputField* field) const {
        return field && (field == inputfield_command.Get() || field == inputfield_command2.Get());
    }

    engine::Ref<engine::Text> text_debuglog, placeholder, text, text_top;
    engine::Ref<engine::Button> button_run, button_upload, button_upload_all, button_run2;
    engine::Ref<engine::Button> template_button, button_perf, button_fps, button_showhide, button_switch;
    engine::Ref<engine::Image> image_log;
    engine::Ref<engine::InputField> inputfield_command, inputfield_command2;
    engine::Ref<engine::GameObject> group_log, group_switch;
    engine::Ref<UIList> uilist_switch;
};
