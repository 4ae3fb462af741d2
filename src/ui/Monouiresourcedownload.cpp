/*
 * Connects the download dialog's fields to nodes of its screen. RegisterUI first builds shared
 * path prefixes, then gives each field its path, with a prefix where one applies; Bind looks up a
 * component of the field's type and BindGroup takes a node's object. Both write an empty reference
 * when nothing is found, so one missing node does not affect the other fields. DownloadListPath in
 * the header feeds both the list and the row template paths, so a change there moves them
 * together.
 */
#include "ui/Monouiresourcedownload.h"

#include <string>

namespace {

// Meant for component types: a GameObject field goes to BindGroup, because this template would
// search for T itself at the path.
template <class T>
void Bind(const OVMonoDlg& root, engine::Ref<T>& field, const std::string& path) {
    field = engine::Ref<T>(root.FindUIObjectPath<T>(path));
}

void BindGroup(const OVMonoDlg& root, engine::Ref<engine::GameObject>& field, const std::string& path) {
    // The lookup yields a transform or null; the test below keeps a missing node from being
    // dereferenced.
    engine::Transform* t = root.FindObjectPath(path);
    field = engine::Ref<engine::GameObject>(t ? t->GetGameObject() : nullptr);
}

}  // namespace

void Monouiresourcedownload::RegisterUI() {
    // The prefixes end in a slash and are joined directly: info + "toggle_wifi/text_wifi" gives
    // "group_downloadinfo/toggle_wifi/text_wifi".
    const std::string info = "group_downloadinfo/";
    // Kept without a trailing slash, since it is also the full path of the list itself.
    const std::string list = DownloadListPath;
    // The row template's children; the rows of the list are copies of it.
    const std::string row = list + "/item/";
    const std::string award = "group_bg/group_award/";

    Bind(*this, toggle_download, info + "toggle_download");
    Bind(*this, toggle_wifi, info + "toggle_wifi");
    Bind(*this, text_speed, info + "text_speed");
    Bind(*this, text_time, info + "text_time");
    Bind(*this, text_progress_total, info + "text_progress_total");
    Bind(*this, uilist_downloadlist, list);

    Bind(*this, text_title, "group_bg/text_title");
    Bind(*this, text_resourcename, row + "text_resourcename");
    Bind(*this, text_progress, row + "text_progress");
    Bind(*this, text_speedstatic, info + "text_speedstatic");
    Bind(*this, text_timestatic, info + "text_timestatic");
    Bind(*this, text_progressstatic, info + "text_progressstatic");
    // text_ and text are two separate siblings below toggle_download; the trailing underscore is
    // part of the node name.
    Bind(*this, text_, info + "toggle_download/text_");
    Bind(*this, text, info + "toggle_download/text");
    Bind(*this, text_wifi, info + "toggle_wifi/text_wifi");
    Bind(*this, text_awardstatic, award + "text_awardstatic");
    Bind(*this, text_num, award + "text_num");
    Bind(*this, text_awardinfo, award + "text_awardinfo");
    Bind(*this, text_award, award + "button_award/text_award");
    Bind(*this, text_oldplayer, award + "text_oldplayer");

    Bind(*this, button_close, "group_bg/button_close");
    Bind(*this, button_item, award + "uilist_item/button_item");
    Bind(*this, button_award, award + "button_award");
    Bind(*this, slider_progress, row + "slider_progress");

    Bind(*this, image_graybg, "image_graybg");
    Bind(*this, image_bg, "group_bg/image_bg");
    Bind(*this, image_bg2, "group_bg/image_bg2");
    Bind(*this, image_bg3, "group_bg/image_bg3");
    Bind(*this, image_bg4, "group_bg/image_bg4");
    Bind(*this, image_bg5, "group_bg/image_bg5");
    Bind(*this, image, row + "image");
    Bind(*this, background, row + "slider_progress/background");
    Bind(*this, fill, row + "slider_progress/fill_area/fill");
    Bind(*this, image_qualitybg, award + "uilist_item/button_item/image_qualitybg");
    Bind(*this, image_icon, award + "uilist_item/button_item/image_icon");
    Bind(*this, image_sequence, award + "uilist_item/button_item/group_item_effect/image_sequence");

    BindGroup(*this, group_bg, "group_bg");
    BindGroup(*this, group_downloadlist, "group_downloadlist");
    BindGroup(*this, group_downloadinfo, "group_downloadinfo");
    BindGroup(*this, group_downloadchosen, info + "toggle_download/group_downloadchosen");
    BindGroup(*this, group_downloadunchosen, info + "toggle_download/group_downloadunchosen");
    BindGroup(*this, group_wifichosen, info + "toggle_wifi/group_wifichosen");
    BindGroup(*this, group_wifiunchosen, info + "toggle_wifi/group_wifiunchosen");
    BindGroup(*this, group_item_effect, award + "uilist_item/button_item/group_item_effect");
    BindGroup(*this, group_effect_gold, award + "uilist_item/button_item/group_item_effect/group_effect_gold");
    BindGroup(*this, group_effect_quality5, award + "uilist_item/button_item/group_item_effect/group_effect_quality5");
    BindGroup(*this, group_effect_quality6, award + "uilist_item/button_item/group_item_effect/group_effect_quality6");
    // The field is a UIList component, so it goes through Bind although it stands among the
    // groups.
    Bind(*this, uilist_item, award + "uilist_item");
}
