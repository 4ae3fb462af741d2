#pragma once
// The resource-download dialog's screen root: binds the widgets of "ui/uiresourcedownload.ui" by
// their paths below the root when the root starts. The dialog itself uses the two switches, the
// speed, time and total texts and the download list; the rest is bound for the dialog's script
// table and the screen's own layout. A missing node leaves its field empty; the dialog skips it.

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "ui/OVMonoDlg.h"
#include "ui/widgets/UIList.h"

class Monouiresourcedownload : public OVMonoDlg {
public:
    static constexpr const char* DownloadListPath =
        "group_downloadlist/scrollview_downloadlist/viewport/uilist_downloadlist";

    void RegisterUI() override;

    // What the dialog drives.
    engine::Ref<engine::Toggle> toggle_download, toggle_wifi;
    engine::Ref<engine::Text> text_speed, text_time, text_progress_total;
    engine::Ref<UIList> uilist_downloadlist;

    // For the script table and the layout.
    engine::Ref<engine::Text> text_title, text_resourcename, text_progress, text_speedstatic, text_timestatic,
        text_progressstatic, text_, text, text_wifi, text_awardstatic, text_num, text_awardinfo, text_award,
        text_oldplayer;
    engine::Ref<engine::Button> button_close, button_item, button_award;
    engine::Ref<engine::Slider> slider_progress;
    engine::Ref<engine::Image> image_graybg, image_bg, image_bg2, image_bg3, image_bg4, image_bg5, image, background,
        fill, image_qualitybg, image_icon, image_sequence;
    engine::Ref<engine::GameObject> group_bg, group_downloadlist, group_downloadinfo, group_downloadchosen,
        group_downloadunchosen, group_wifichosen, group_wifiunchosen, group_item_effect, group_effect_gold,
        group_effect_quality5, group_effect_quality6;
    engine::Ref<UIList> uilist_item;
};
