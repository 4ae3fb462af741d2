/*
 * Looks up the debug panel's widgets by fixed paths and stores them as references in the root's
 * public fields. RegisterUI does one lookup per field; widget fields go through Bind, while the
 * two groups are reached through their transforms. Until it has run, IsCommandField matches
 * neither input, since both fields are still empty.
 */
#include "ui/Monouidebug.h"

namespace {

template <class T>
engine::Ref<T> Bind(const Monouidebug& root, std::string_view path) {
    // A failed lookup is wrapped as an empty reference, so one absent node does not stop the later
    // binds.
    return engine::Ref<T>(root.FindUIObjectPath<T>(path));
}

}  // namespace

void Monouidebug::RegisterUI() {
    text_debuglog = Bind<engine::Text>(*this, "group_log/image_log/text_debuglog");
    placeholder = Bind<engine::Text>(*this, "group_log/inputfield_command/placeholder");
    text = Bind<engine::Text>(*this, "group_log/inputfield_command/text");
    text_top = Bind<engine::Text>(*this, "text_top");
    button_run = Bind<engine::Button>(*this, "group_log/button_run");
    button_upload = Bind<engine::Button>(*this, "group_log/button_upload");
    button_upload_all = Bind<engine::Button>(*this, "group_log/button_upload_all");
    button_run2 = Bind<engine::Button>(*this, "group_log/button_run2");
    template_button = Bind<engine::Button>(*this, "group_switch/uilist_switch/template_button");
    button_perf = Bind<engine::Button>(*this, "button_perf");
    button_fps = Bind<engine::Button>(*this, "button_fps");
    button_showhide = Bind<engine::Button>(*this, "button_showhide");
    button_switch = Bind<engine::Button>(*this, "button_switch");
    image_log = Bind<engine::Image>(*this, "group_log/image_log");
    inputfield_command = Bind<engine::InputField>(*this, "group_log/inputfield_command");
    inputfield_command2 = Bind<engine::InputField>(*this, "group_log/inputfield_command2");
    // The transform is tested before GetGameObject is called on it, since it is null for an absent
    // node; the variable is then reused for the second group.
    engine::Transform* group = FindObjectPath("group_log");
    group_log = engine::Ref<engine::GameObject>(group ? group->GetGameObject() : nullptr);
    group = FindObjectPath("group_switch");
    group_switch = engine::Ref<engine::GameObject>(group ? group->GetGameObject() : nullptr);
    uilist_switch = Bind<UIList>(*this, "group_switch/uilist_switch");
}
