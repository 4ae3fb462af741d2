/*
 * Feeds the download dialog from the patch manager and passes its switches back to it. OnInit
 * connects the toggles and the list callback; OnShow then starts the refresh timer and makes the
 * list fill its cells, and each filled row stores its package index. Update reads that index back
 * to refresh the row, and at a slower pace writes the speed, time and total lines. The static text
 * functions hold the arithmetic and keep no state.
 */
#include "ui/OVUIResourceDownload.h"

#include <algorithm>
#include <cmath>

#include "core/OVTimerManager.h"
#include "engine/core/Time.h"
#include "engine/text/Format.h"
#include "ui/OVUILanguage.h"
#include "ui/OVUIManager.h"
#include "ui/OVUIObject.h"
#include "ui/widgets/UILoopScrollRect.h"
#include "update/OVDownloadManager.h"
#include "update/OVPatchManager.h"

namespace {

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}

// The row's child node of that name; null when the row has none.
OVUIObject* RowChild(OVUIObject* row, const char* name) { return row ? row->FindChildEX(name) : nullptr; }

}  // namespace

// The dialog is created on the first call, and the static pointer keeps it alive, so the returned
// reference stays valid between calls.
OVUIResourceDownload& OVUIResourceDownload::Instance() {
    static const std::shared_ptr<OVUIResourceDownload> s_instance = OVUIManager::CreateDlg<OVUIResourceDownload>();
    return *s_instance;
}

// ResFile is the path without a language; SetShow or Preload replaces it while the dialog is still
// E_NEW.
OVUIResourceDownload::OVUIResourceDownload() {
    m_luaName = LuaName;
    m_resFileName = ResFile;
}

// ---- texts

double OVUIResourceDownload::MegaBytes(std::int64_t bytes) { return static_cast<double>(bytes) * 9.5367431640625e-07; }

// The division runs in double and only the quotient is narrowed, because a float cannot hold large
// byte counts exactly. The result is not clamped: 12 bytes of a listed 10 give 1.2.
float OVUIResourceDownload::DownloadShare(std::int64_t downloaded, std::int64_t size) {
    // A package listed without a size would divide by zero.
    if (size <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(downloaded) / static_cast<double>(size));
}

std::string OVUIResourceDownload::RowProgressText(std::int64_t downloaded, std::int64_t size) {
    const double percent = static_cast<double>(DownloadShare(downloaded, size)) * 100.0;
    return engine::Format("{0:F2}%({1:F2}MB/{2:F2}MB)", percent, MegaBytes(downloaded), MegaBytes(size));
}

// The cast cuts the fraction off, so 999 of 1000 bytes still read as 99%.
std::string OVUIResourceDownload::TickProgressText(std::int64_t downloaded, std::int64_t size) {
    const int percent = static_cast<int>(DownloadShare(downloaded, size) * 100.0f);
    return engine::Format("{0}%（{1:F2}M/{2:F2}M）", percent, MegaBytes(downloaded), MegaBytes(size));
}

// Less than one KiB per second shows as 0: 1023 / 1024 truncates to "0KB/s", while 1536 gives
// "1KB/s".
std::string OVUIResourceDownload::SpeedText(float bytesPerSecond) {
    return engine::Format("{0}KB/s", static_cast<std::int64_t>(bytesPerSecond / 1024.0f));
}

// For example, 10485760 bytes left at 1048576 bytes per second give 10. The negated comparison
// also catches a NaN speed, which a plain "<= 0" would let through to the cast.
std::int64_t OVUIResourceDownload::SecondsLeft(std::int64_t bytesLeft, float bytesPerSecond) {
    // More downloaded than listed (a size in package.xml too small) must not count backwards.
    if (!(bytesPerSecond > 0.0f) || bytesLeft <= 0) return 0;
    return static_cast<std::int64_t>(static_cast<double>(bytesLeft) / static_cast<double>(bytesPerSecond));
}

// 3725 seconds give 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, so "01:02:05"; 90000 seconds
// give "25:00:00". A negative input is raised to zero first.
std::string OVUIResourceDownload::TimeText(std::int64_t seconds) {
    seconds = std::max<std::int64_t>(0, seconds);
    return engine::Format("{0:00}:{1:00}:{2:00}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string OVUIResourceDownload::TotalText(std::int64_t downloaded, std::int64_t total) {
    return engine::Format("{0:F2}MB/{1:F2}MB", MegaBytes(downloaded), MegaBytes(total));
}

// ---- dialog

std::string OVUIResourceDownload::GetResFileName() { return OVUILanguage::Instance().GetMultipleBundlePath(ResFile); }

void OVUIResourceDownload::SetShow(bool bValue) {
    // The path has to be in place before the base class acts on the dialog; once the state has
    // left E_NEW the path is kept.
    if (m_dlgstate == E_NEW) SetResFileName(GetResFileName());
    OVDlgBase::SetShow(bValue);
}

void OVUIResourceDownload::Preload() {
    if (m_dlgstate == E_NEW) SetResFileName(GetResFileName());
    OVDlgBase::Preload();
}

// The handlers are built once and kept as members, so a repeated OnInit uses the same two objects.
void OVUIResourceDownload::EnsureHandlers() {
    if (m_bHandlersMade) return;
    m_bHandlersMade = true;
    m_onToggleDownload = engine::MulticastDelegate<bool>::Handler([this](bool on) { Ontoggle_download(on); });
    m_onToggleWifi = engine::MulticastDelegate<bool>::Handler([this](bool on) { Ontoggle_wifi(on); });
}

void OVUIResourceDownload::OnInit() {
    // This comes before the root check, so the patch manager is initialised even when the dialog
    // has no root.
    OVPatchManager::Instance().Init();
    EnsureHandlers();
    Monouiresourcedownload* ui = GetRoot();
    if (!ui) return;
    if (ui->toggle_download) ui->toggle_download->onValueChanged += m_onToggleDownload;
    if (ui->toggle_wifi) ui->toggle_wifi->onValueChanged += m_onToggleWifi;
    // Must be set before OnShow calls RefreshCells, since this callback is what fills the rows.
    if (ui->uilist_downloadlist)
        ui->uilist_downloadlist->onLoopSetData = [this](engine::GameObject* row, int index) {
            Onuilist_downloadlistLoopSetData(row, index);
        };
}

void OVUIResourceDownload::OnShow() {
    // Showing the dialog again replaces the earlier timer, so two refresh timers never run side by
    // side.
    if (m_Timer != 0) OVTimerManager::Instance().StopTimer(m_Timer);
    m_Timer = StartTimer(
        RefreshInterval, [this] { Update(); }, false);
    OVPatchManager& patches = OVPatchManager::Instance();
    Monouiresourcedownload* ui = GetRoot();
    if (ui) {
        // Setting the switches without notification only mirrors the current state; a notification
        // would reach the toggle handlers and start or stop the downloads.
        if (ui->toggle_download) ui->toggle_download->SetIsOnWithoutNotify(patches.IsRunning());
        if (ui->toggle_wifi) ui->toggle_wifi->SetIsOnWithoutNotify(patches.DownloadWithoutWifi());
        if (UIList* list = ui->uilist_downloadlist.Get()) {
            // The count goes first, because RefreshCells fills the cells according to it.
            list->LoopModeCount = patches.GetTotalFileCount();
            if (UILoopScrollRect* loop = list->parentLoopScrollRect()) loop->RefreshCells();
            list->SetRepositionNow(true);
        }
    }
    // Zero stands for "not refreshed yet", so the next tick writes the speed lines without waiting
    // for the interval.
    m_lastUpdateSpeedTime = 0;
}

void OVUIResourceDownload::OnHide() {}

void OVUIResourceDownload::OnDestroy() {
    if (m_Timer != 0) OVTimerManager::Instance().StopTimer(m_Timer);
    m_Timer = 0;
}

void OVUIResourceDownload::Onuilist_downloadlistLoopSetData(engine::GameObject* row, int index) {
    if (!row) return;
    OVUIObject* node = OVUIObject::GetOVUIObject(row->GetTransform());
    if (!node) return;
    // Update finds the row's package through this number, so it is stored before anything can
    // return early.
    node->SetUserDataNumber(index);
    const OVPatchManager::PatchPtr patch = OVPatchManager::Instance().GetPatchInfo(index);
    if (!patch) return;
    const std::int64_t downloaded = patch->GetDownloadedSize();
    // The name is written only here; the refresh tick changes just the progress text and the bar.
    if (OVUIObject* name = RowChild(node, "text_resourcename")) name->SetPureTextNoCache(patch->ShowText);
    if (OVUIObject* progress = RowChild(node, "text_progress"))
        progress->SetPureTextNoCache(RowProgressText(downloaded, patch->FileSize));
    if (OVUIObject* slider = RowChild(node, "slider_progress"))
        slider->SetSliderValue(DownloadShare(downloaded, patch->FileSize));
}

void OVUIResourceDownload::Update() {
    Monouiresourcedownload* ui = GetRoot();
    if (!ui) return;
    OVPatchManager& patches = OVPatchManager::Instance();
    if (UIList* list = ui->uilist_downloadlist.Get()) {
        for (int i = 0; i < list->GetItemCount(); ++i) {
            engine::GameObject* item = list->GetItemByIndex(i);
            OVUIObject* row = item ? OVUIObject::GetOVUIObject(item->GetTransform()) : nullptr;
            // A missing row or package ends the whole tick, not just this row, so the speed lines
            // below also wait for a later tick.
            if (!row) return;
            // The package comes from the number stored in the row, not from i, as a looping list
            // reuses its rows for other indices.
            const OVPatchManager::PatchPtr patch = patches.GetPatchInfo(static_cast<int>(row->GetUserDataNumber()));
            if (!patch) return;
            const std::int64_t downloaded = patch->GetDownloadedSize();
            if (OVUIObject* progress = RowChild(row, "text_progress"))
                progress->SetPureTextNoCache(TickProgressText(downloaded, patch->FileSize));
            if (OVUIObject* slider = RowChild(row, "slider_progress"))
                slider->SetSliderValue(DownloadShare(downloaded, patch->FileSize));
        }
    }

    const float now = engine::Time::time();
    // After a refresh at 10.0 s, a tick at 10.4 s stops here and the first tick past 10.5 s goes
    // on.
    if (m_lastUpdateSpeedTime != 0 && now - m_lastUpdateSpeedTime <= SpeedRefreshInterval) return;
    m_lastUpdateSpeedTime = now;

    const std::int64_t downloaded = patches.GetTotalDownloaded();
    const std::int64_t total = patches.GetAllFileSize();
    if (patches.IsRunning()) {
        const float speed = OVDownloadManager::Instance().GetDownloadSpeed();
        SetText(ui->text_speed, SpeedText(speed));
        // Without a speed there is no estimate, so the time and total lines keep their last text.
        if (!(speed > 0.0f)) return;
        SetText(ui->text_time, TimeText(SecondsLeft(total - downloaded, speed)));
    } else {
        SetText(ui->text_speed, "0KB/s");
        SetText(ui->text_time, "00:00:00");
    }
    SetText(ui->text_progress_total, TotalText(downloaded, total));
}

void OVUIResourceDownload::Ontoggle_download(bool toggleOn) {
    if (toggleOn) {
        // Lets the next tick show the new state at once instead of after the rest of the interval.
        m_lastUpdateSpeedTime = 0;
        OVPatchManager::Instance().Start(true);
    } else {
        OVPatchManager::Instance().Stop(true);
    }
}

void OVUIResourceDownload::Ontoggle_wifi(bool toggleOn) { OVPatchManager::Instance().SetDownloadWithoutWifi(toggleOn); }

void OVUIResourceDownload::Ontoggle_unlimit(bool toggleOn) {
    OVPatchManager::Instance().SetDownloadWithoutSpeedLimit(toggleOn);
}

void OVUIResourceDownload::RefreshOnPatchFinish() {
    // A hidden dialog needs no update, because OnShow reads the running state itself.
    if (!IsShow()) return;
    Monouiresourcedownload* ui = GetRoot();
    if (ui && ui->toggle_download) ui->toggle_download->SetIsOnWithoutNotify(OVPatchManager::Instance().IsRunning());
}
