/*
 * Applies display settings to the engine and keeps CurScreenWidth and CurScreenHeight as the
 * shared record of the screen size. Init has to run first, since the refresh-rate step hands that
 * record back to the engine on phones. Afterwards a size change arrives either from Update, which
 * notices what the engine reports, or from SetScreenResolution, which asks for a new size; both
 * store the size before posting the event. Platform branches go through the bridge's answer, and
 * the desktop-release size comes from a pure selection function fed with configuration and display
 * values.
 */
#include "core/OVSettings.h"

#include "update/OVUserConfig.h"

#include <algorithm>

#include "actors/OVActorManager.h"
#include "core/OVEventManager.h"
#include "core/OVInternalConfig.h"
#include "core/OVLogManager.h"
#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Screen.h"
#include "platform/PlatformHelper.h"

namespace {

using Platform = PlatformHelper::RuntimePlatform;

constexpr int kPreferredFrameRate = 30;
// An exclusive upper bound: an entry with priority 99 or more is never chosen by the walk.
constexpr int kNoPriority = 99;

// The bridge's platform; without a bridge, what the base bridge answers.
Platform RuntimePlatform() {
    PlatformHelper* bridge = PlatformHelper::Instance();
    return bridge ? bridge->GetRuntimePlatform() : Platform::WindowsEditor;
}

// The resolution the player chose, from the user configuration; 0 means none, so
// the offered resolutions are walked by priority.
int ConfiguredResolutionIndex() { return OVUserConfig::Instance().GetConfigScreenResolutionIndex(); }

}  // namespace

OVSettings& OVSettings::Instance() {
    static OVSettings s_instance;
    return s_instance;
}

void OVSettings::Init() {
    // Must precede SetPreferredRefreshRate below, which on phones passes these two fields to
    // Screen::SetResolution; otherwise it would ask for a 0 by 0 screen.
    CurScreenWidth = engine::Screen::width();
    CurScreenHeight = engine::Screen::height();
    const Platform platform = RuntimePlatform();
    if (platform == Platform::WindowsPlayer || platform == Platform::WindowsEditor ||
        platform == Platform::IPhonePlayer) {
        SetQualityLevel(5);
    } else {
        SetQualityLevel(3);
    }
    SetPreferredRefreshRate(kPreferredFrameRate);
    if (!engine::Application::isEditor()) engine::QualitySettings::SetVSyncCount(0);
}

void OVSettings::Update() {
    const int width = engine::Screen::width();
    const int height = engine::Screen::height();
    if (height != CurScreenHeight || width != CurScreenWidth) {
        // Stored before the event is posted, so that a listener reading the fields sees the new
        // size, and so that the next step finds no difference and stays silent.
        CurScreenWidth = width;
        CurScreenHeight = height;
        OVEventManager::Instance().PostEvent(GameEventType::Game_ScreenSizeChanged);
    }
}

void OVSettings::SetQualityLevel(int level) { engine::QualitySettings::SetQualityLevel(level); }

int OVSettings::GetQualityLevel() const { return engine::QualitySettings::GetQualityLevel(); }

void OVSettings::SetPreferredRefreshRate(int rate) {
    engine::Application::SetTargetFrameRate(rate);
    const Platform platform = RuntimePlatform();
    if (platform == Platform::Android || platform == Platform::IPhonePlayer) {
        engine::Screen::SetResolution(CurScreenWidth, CurScreenHeight, true, rate);
    }
}

void OVSettings::SetScreenResolution(int width, int height, bool fullScreen) {
    const bool desktopRelease = RuntimePlatform() == Platform::WindowsRelease;
    if (desktopRelease) {
        // The caller's width and height are replaced here, while fullScreen is still passed on as
        // given.
        const Resolution chosen = GetDefaultScreenResolution();
        width = chosen.width;
        height = chosen.height;
    }
    // The engine refuses a size that is not positive; storing and announcing it anyway would
    // leave the UI laying out for a zero-sized screen until the next watch corrected it.
    if (width <= 0 || height <= 0) return;
    // This also skips the preference write below, so on the desktop release the window-size keys
    // are saved only when the size differs from the stored one.
    if (width == CurScreenWidth && height == CurScreenHeight) return;
    CurScreenWidth = width;
    CurScreenHeight = height;
    OVEventManager::Instance().PostEvent(GameEventType::Game_ScreenSizeChanged);
    engine::Screen::SetResolution(width, height, fullScreen);
    if (desktopRelease) {
        engine::PlayerPrefs::SetInt(engine::Screen::WindowWidthPrefKey, width);
        engine::PlayerPrefs::SetInt(engine::Screen::WindowHeightPrefKey, height);
        engine::PlayerPrefs::Save();
        OVLogManager::Instance().LogError("SetScreenResolution width: {0}, height: {1}", width, height);
    }
}

void OVSettings::SetRenderActorOutline(bool render) {
    // RenderActorOutline starts as true, so a first call with true does not reach the actors.
    if (render == RenderActorOutline) return;
    RenderActorOutline = render;
    OVActorManager::Instance().SetRenderOutline();
}

void OVSettings::SetScreenBrightness(float brightness) {
    const Platform platform = RuntimePlatform();
    if (platform == Platform::IPhonePlayer) {
        engine::Screen::SetBrightness(brightness);
    } else if (platform == Platform::Android) {
        // The bridge can't be null here: without one RuntimePlatform answers WindowsEditor, which
        // never leads to this branch.
        PlatformHelper::Instance()->SetBrightness(brightness);
    }
}

float OVSettings::GetScreenBrightness() const { return engine::Screen::brightness(); }

bool OVSettings::IsBatteryCharging() const {
    return engine::SystemInfo::batteryStatus() == engine::BatteryStatus::Charging;
}

OVSettings::Resolution OVSettings::ChooseDefaultResolution(int userIndex, int offeredCount,
                                                           const std::vector<std::int32_t>& widths,
                                                           const std::vector<std::int32_t>& heights,
                                                           const std::vector<std::int32_t>& priorities,
                                                           int displayWidth, int displayHeight) {
    // The lists are parallel; a shorter one bounds them all.
    const std::size_t entries = std::min({widths.size(), heights.size(), priorities.size()});
    // The index counts from 1, so 0 (no choice) falls through to the walk, as does an index beyond
    // the offered count or the shortest list. A valid choice is returned without being compared
    // with the display size.
    if (userIndex >= 1 && userIndex <= offeredCount && static_cast<std::size_t>(userIndex) <= entries) {
        const auto i = static_cast<std::size_t>(userIndex - 1);
        return {widths[i], heights[i]};
    }
    // Remains the answer when no entry fits the display with a priority below 99, including when
    // the lists are empty.
    Resolution best{displayWidth, displayHeight};
    int bestPriority = kNoPriority;
    for (std::size_t i = 0; i < entries; ++i) {
        // The strict comparison keeps the earliest entry on a tie. On a 1920x1080 display with
        // 2560x1440 (priority 1), 1920x1080 (2) and 1280x720 (2), the first is too large, the
        // second wins with 2 < 99, and the third fails 2 < 2.
        if (widths[i] <= displayWidth && heights[i] <= displayHeight && priorities[i] < bestPriority) {
            best = {widths[i], heights[i]};
            bestPriority = priorities[i];
        }
    }
    return best;
}

OVSettings::Resolution OVSettings::GetDefaultScreenResolution() const {
    const OVInternalConfig& config = OVInternalConfig::Instance();
    return ChooseDefaultResolution(ConfiguredResolutionIndex(), config.WindowReleaseDefaultScreenResolutionCount,
                                   config.ScreenResolutionWidth, config.ScreenResolutionHeight,
                                   config.ScreenResolutionPriority, engine::Screen::displayWidth(),
                                   engine::Screen::displayHeight());
}
