/*
 * Connects the language dialog's fields to nodes of its loaded screen. RegisterUI passes each
 * field with a path to Bind, and the field's declared type picks the overload: component
 * references are looked up by that type, object references through the node's transform. The paths
 * fall into two panels, group_changelanguage and group_useen, plus image_graybg beside them. No
 * bind depends on another, so their order is free.
 */
#include "ui/Monouilanguage.h"

namespace {

// T is deduced from the field, so changing a field's type in the header also changes which
// component is looked up at its path.
template <class T>
void Bind(const OVMonoDlg& root, engine::Ref<T>& field, const char* path) {
    field = engine::Ref<T>(root.FindUIObjectPath<T>(path));
}

// For a GameObject field this non-template overload wins over the template on an equal match, so
// objects are found by transform, not by component type.
void Bind(const OVMonoDlg& root, engine::Ref<engine::GameObject>& field, const char* path) {
    engine::Transform* t = root.FindObjectPath(path);
    field = engine::Ref<engine::GameObject>(t ? t->GetGameObject() : nullptr);
}

}  // namespace

void Monouilanguage::RegisterUI() {
    Bind(*this, text_ok, "group_changelanguage/button_ok/text_ok");
    Bind(*this, text_title, "group_changelanguage/text_title");
    // The path passes through template_language, the item template, so this field and the others
    // bound below that node refer to the template's own widgets, not to a row of the list.
    Bind(*this, text_language, "group_changelanguage/group_language/scrollview_language/viewport/uilist_language/template_language/button_language/text_language");
    Bind(*this, text_useentitle, "group_useen/group_bg/text_useentitle");
    Bind(*this, text_useenok, "group_useen/button_useenok/text_useenok");
    Bind(*this, text_useencancel, "group_useen/button_useencancel/text_useencancel");
    Bind(*this, text_useen, "group_useen/text_useen");
    Bind(*this, button_close, "group_changelanguage/button_close");
    Bind(*this, button_ok, "group_changelanguage/button_ok");
    Bind(*this, button_language, "group_changelanguage/group_language/scrollview_language/viewport/uilist_language/template_language/button_language");
    Bind(*this, button_useenok, "group_useen/button_useenok");
    Bind(*this, button_useencancel, "group_useen/button_useencancel");
    Bind(*this, image_graybg, "image_graybg");
    Bind(*this, image_bg, "group_changelanguage/image_bg");
    Bind(*this, image_txtbg, "group_changelanguage/image_txtbg");
    Bind(*this, image_titlebg, "group_changelanguage/image_titlebg");
    Bind(*this, image_bgbuttom01, "group_changelanguage/image_bgbuttom/image_bgbuttom01");
    Bind(*this, image_bgbuttom02, "group_changelanguage/image_bgbuttom/image_bgbuttom02");
    Bind(*this, image_bgbuttom03, "group_changelanguage/image_bgbuttom/image_bgbuttom03");
    Bind(*this, image_bgbuttom04, "group_changelanguage/image_bgbuttom/image_bgbuttom04");
    Bind(*this, image, "group_changelanguage/button_close/image");
    Bind(*this, image_bgkuang, "group_changelanguage/group_language/scrollview_language/viewport/uilist_language/template_language/button_language/image_bgkuang");
    Bind(*this, image_contry, "group_changelanguage/group_language/scrollview_language/viewport/uilist_language/template_language/button_language/image_contry");
    Bind(*this, image_bgkuang2, "group_changelanguage/group_language/scrollview_language/viewport/uilist_language/template_language/button_language/group_chosen/image_bgkuang2");
    Bind(*this, image_bg1, "group_useen/group_bg/image_bg/image_bg1");
    Bind(*this, image_title, "group_useen/group_bg/image_title");
    Bind(*this, group_changelanguage, "group_changelanguage");
    Bind(*this, group_chosen, "group_changelanguage/group_language/scrollview_language/viewport/uilist_language/template_language/button_language/group_chosen");
    Bind(*this, group_unchosen, "group_changelanguage/group_language/scrollview_language/viewport/uilist_language/template_language/button_language/group_unchosen");
    Bind(*this, group_useen, "group_useen");
    Bind(*this, group_bg, "group_useen/group_bg");
    // The field is declared as a GameObject, so this takes the non-template overload and holds the
    // list's object, not a list component.
    Bind(*this, uilist_language, "group_changelanguage/group_language/scrollview_language/viewport/uilist_language");
}
