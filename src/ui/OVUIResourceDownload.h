#pragma once
// The resource-download dialog ("uiresourcedownload", screen "ui/uiresourcedownload.ui" in the
// current language's copy): the background resource packages while they download during play.
// One row per package (name, progress text, progress bar), the download speed, the time left
// and the total progress, and two switches: downloading on or off, and downloading over carrier
// data allowed. Title, award area and close button belong to the dialog's script table, which
// also shows and hides the dialog.
//
// While shown, one repeating 0.05 s timer refreshes the rows; the speed, time and total lines
// follow at most every 0.5 s of game time. The package downloader tells the dialog when no
// package is left, so the download switch shows that downloading has ended.
//
// The texts are made by the static functions below, so they can be checked without a screen.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/GameObject.h"
#include "ui/Monouiresourcedownload.h"
#include "ui/OVDlgBase.h"

class OVUIResourceDownload : public OVDlgBase<Monouiresourcedownload> {
public:
    static constexpr const char* ResFile = "ui/uiresourcedownload.ui";
    static constexpr const char* LuaName = "uiresourcedownload";
    static constexpr float RefreshInterval = 0.05f;
    // Game seconds between two refreshes of the speed, time and total lines.
    static constexpr float SpeedRefreshInterval = 0.5f;

    // The dialog of the process, registered with the UI manager on first use.
    static OVUIResourceDownload& Instance();
    OVUIResourceDownload();

    // ---- texts
    // Bytes as megabytes (2^20 bytes).
    static double MegaBytes(std::int64_t bytes);
    // The downloaded share of a package, 0 to 1; 0 for a package without a size.
    static float DownloadShare(std::int64_t downloaded, std::int64_t size);
    // A row as the list fills it: "25.00%(2.50MB/10.00MB)".
    static std::string RowProgressText(std::int64_t downloaded, std::int64_t size);
    // A row at a refresh tick, the percentage truncated: "25%（2.50M/10.00M）".
    static std::string TickProgressText(std::int64_t downloaded, std::int64_t size);
    // The speed in whole KiB per second, truncated: "500KB/s".
    static std::string SpeedText(float bytesPerSecond);
    // Whole seconds left at that speed, never negative; 0 for a speed not above 0.
    static std::int64_t SecondsLeft(std::int64_t bytesLeft, float bytesPerSecond);
    // "hh:mm:ss" (hours not cut at 24).
    static std::string TimeText(std::int64_t seconds);
    // "12.00MB/30.00MB".
    static std::string TotalText(std::int64_t downloaded, std::int64_t total);

    // ---- dialog
    std::string GetResFileName() override;
    std::string GetLuaName() override { return LuaName; }
    // Loads the current language's copy of the screen.
    void SetShow(bool bValue) override;
    void Preload() override;
    void OnInit() override;
    void OnShow() override;
    void OnHide() override;
    void OnDestroy() override;

    // The list asks for a row's data.
    void Onuilist_downloadlistLoopSetData(engine::GameObject* row, int index);
    // The refresh tick.
    void Update();
    void Ontoggle_download(bool toggleOn);
    void Ontoggle_wifi(bool toggleOn);
    void Ontoggle_unlimit(bool toggleOn);
    // The package downloader has no package left: the download switch follows it.
    void RefreshOnPatchFinish();

    std::int32_t TimerId() const { return m_Timer; }
    float LastUpdateSpeedTime() const { return m_lastUpdateSpeedTime; }

private:
    void EnsureHandlers();

    std::int32_t m_Timer = 0;
    float m_lastUpdateSpeedTime = 0;
    bool m_bHandlersMade = false;
    engine::MulticastDelegate<bool>::Handler m_onToggleDownload, m_onToggleWifi;
};
