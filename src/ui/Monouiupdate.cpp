/*
 * Connects the update dialog's fields to nodes of its screen and then records that this was done.
 * RegisterUI hands component fields to Bind and plain objects to BindGroup, each with a full path
 * from the root. The flag it sets last is what IsRegistered answers, so a caller that sees true
 * knows every lookup has run, though a field may still be empty.
 */
#include "ui/Monouiupdate.h"

namespace {

template <class T>
void Bind(const OVMonoDlg& root, engine::Ref<T>& field, const char* path) {
    field = engine::Ref<T>(root.FindUIObjectPath<T>(path));
}

// Objects are reached through the node's transform; without a node the field is emptied, even if
// it held something before.
void BindGroup(const OVMonoDlg& root, engine::Ref<engine::GameObject>& field, const char* path) {
    engine::Transform* t = root.FindObjectPath(path);
    field = engine::Ref<engine::GameObject>(t ? t->GetGameObject() : nullptr);
}

}  // namespace

void Monouiupdate::RegisterUI() {
    Bind(*this, text_versionold, "group_bottom/text_versionold");
    Bind(*this, text, "group_bottom/text_versionold/text");
    Bind(*this, text_versionnew, "group_bottom/text_versionnew");
    Bind(*this, text_dot1, "group_bottom/group_dot/text_dot1");
    Bind(*this, text_dot2, "group_bottom/group_dot/text_dot2");
    Bind(*this, text_dot3, "group_bottom/group_dot/text_dot3");
    Bind(*this, text_description, "group_bottom/text_description");
    Bind(*this, text_percent, "group_bottom/text_percent");
    Bind(*this, text_title, "group_confirm/text_title");
    Bind(*this, text_message, "group_confirm/text_message");
    Bind(*this, text_exit, "group_confirm/button_exit/text_exit");
    Bind(*this, text_ok, "group_confirm/button_ok/text_ok");
    Bind(*this, text_okhard, "group_confirmhard/button_okhard/text_okhard");
    Bind(*this, text_messagehard, "group_confirmhard/text_messagehard");
    Bind(*this, text_cancelhard, "group_confirmhard/button_cancelhard/text_cancelhard");
    Bind(*this, button_exit, "group_confirm/button_exit");
    Bind(*this, button_ok, "group_confirm/button_ok");
    Bind(*this, button_okhard, "group_confirmhard/button_okhard");
    Bind(*this, button_cancelhard, "group_confirmhard/button_cancelhard");
    Bind(*this, slider_progress, "group_bottom/slider_progress");
    Bind(*this, image_black, "image_black");
    Bind(*this, image_bg, "image_bg");
    Bind(*this, image_bg2, "image_bg/image_bg2");
    Bind(*this, image_animationsplash, "group_animationsplash/image_animationsplash");
    Bind(*this, background, "group_bottom/slider_progress/background");
    // The node is named fillarea here, without the underscore that the download screen's slider
    // has in fill_area.
    Bind(*this, fill, "group_bottom/slider_progress/fillarea/fill");
    Bind(*this, image_mogu, "group_bottom/slider_progress/fillarea/fill/image_mogu");
    Bind(*this, image_voidbg, "group_confirm/image_voidbg");
    // This image_bg lies below group_confirm/group_bg; it is not the root-level node bound to the
    // image_bg field.
    Bind(*this, image, "group_confirm/group_bg/image_bg/image");
    Bind(*this, image_title, "group_confirm/group_bg/image_title");
    Bind(*this, image_bg1, "group_confirm/image_bg1");
    BindGroup(*this, group_animationsplash, "group_animationsplash");
    BindGroup(*this, group_bottom, "group_bottom");
    BindGroup(*this, group_dot, "group_bottom/group_dot");
    BindGroup(*this, group_confirm, "group_confirm");
    BindGroup(*this, group_bg, "group_confirm/group_bg");
    BindGroup(*this, group_confirmhard, "group_confirmhard");
    // Set after the last bind; nothing in the class clears it, so it stays true for the
    // component's life.
    m_Registered = true;
}
