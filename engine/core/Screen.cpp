/*
 * Setters store what the host or a test supplies, and getters hand it back, from one process-wide
 * state that starts at the defaults. The machine facts take another path: a battery status or
 * device model that has been set wins, and otherwise the answer is read from the system on each
 * call, with nothing cached. When the system gives no usable answer, these readers return a
 * fallback value.
 */
#include "engine/core/Screen.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>

namespace engine {

namespace {

struct ScreenState {
    int width = Screen::DefaultWidth;
    int height = Screen::DefaultHeight;
    bool fullScreen = true;
    int refreshRate = Screen::DefaultDisplayRefreshRate;
    int displayWidth = Screen::DefaultDisplayWidth;
    int displayHeight = Screen::DefaultDisplayHeight;
    float brightness = 1.0f;
    int sleepTimeout = Screen::SystemSetting;
    // Tells a status set on purpose, even Unknown, from none set; batteryStatus reads the system
    // only while this is false.
    bool batterySet = false;
    BatteryStatus battery = BatteryStatus::Unknown;
};

ScreenState& State() {
    // Built on the first call, so code running during static initialisation already finds the
    // defaults in place.
    static ScreenState s_state;
    return s_state;
}

std::string Trimmed(std::string text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    while (!text.empty() && isSpace(text.back())) text.pop_back();
    // Text made only of blanks is already empty here, so start stays 0 and substr returns an empty
    // string.
    std::size_t start = 0;
    while (start < text.size() && isSpace(text[start])) ++start;
    return text.substr(start);
}

}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }
bool Screen::fullScreen() { return State().fullScreen; }

void Screen::SetResolution(int width, int height, bool fullscreen) { SetResolution(width, height, fullscreen, 0); }

void Screen::SetResolution(int width, int height, bool fullscreen, int preferredRefreshRate) {
    if (width <= 0 || height <= 0) return;
    State().width = width;
    State().height = height;
    State().fullScreen = fullscreen;
    // A preferred rate of 144 is kept as 144, while 0 or -1 becomes 60.
    State().refreshRate = preferredRefreshRate > 0 ? preferredRefreshRate : DefaultDisplayRefreshRate;
}

int Screen::refreshRate() { return State().refreshRate; }

int Screen::displayWidth() { return State().displayWidth; }
int Screen::displayHeight() { return State().displayHeight; }
void Screen::SetDisplaySize(int width, int height) {
    // Both sizes are checked before either is stored, so a refused call never leaves a new width
    // beside an old height.
    if (width <= 0 || height <= 0) return;
    State().displayWidth = width;
    State().displayHeight = height;
}

float Screen::brightness() { return State().brightness; }
void Screen::SetBrightness(float value) {
    // NaN compares false both ways and would slip through a clamp.
    if (!(value >= 0.0f)) value = 0.0f;
    // NaN and negatives are 0 by now, so only the upper bound is left: 1.5 becomes 1.
    State().brightness = value > 1.0f ? 1.0f : value;
}

int Screen::sleepTimeout() { return State().sleepTimeout; }
void Screen::SetSleepTimeout(int timeout) { State().sleepTimeout = timeout; }

// The battery override sits in the same state, so it is dropped too; the device model is held
// elsewhere and stays.
void Screen::ResetForTests() { State() = ScreenState{}; }

BatteryStatus SystemInfo::batteryStatus() {
    if (State().batterySet) return State().battery;
    std::error_code ec;
    // With the error code, a folder that cannot be opened yields an empty range instead of an
    // exception, and the result is Unknown.
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/power_supply", ec)) {
        std::ifstream type(entry.path() / "type");
        std::string kind;
        // Supplies of another type, such as a mains adapter, are passed over, as are entries whose
        // type cannot be read.
        if (!type || !std::getline(type, kind) || Trimmed(kind) != "Battery") continue;
        std::ifstream in(entry.path() / "status");
        std::string status;
        // The first battery decides: if its status is unreadable or unrecognised, later ones are
        // not tried.
        if (!in || !std::getline(in, status)) return BatteryStatus::Unknown;
        status = Trimmed(status);
        if (status == "Charging") return BatteryStatus::Charging;
        if (status == "Discharging") return BatteryStatus::Discharging;
        if (status == "Not charging") return BatteryStatus::NotCharging;
        if (status == "Full") return BatteryStatus::Full;
        return BatteryStatus::Unknown;
    }
    return BatteryStatus::Unknown;
}

void SystemInfo::SetBatteryStatus(BatteryStatus status) {
    State().batterySet = true;
    State().battery = status;
}

void SystemInfo::ClearBatteryStatus() {
    State().batterySet = false;
    State().battery = BatteryStatus::Unknown;
}

namespace {
std::optional<std::string>& DeviceModelOverride() {
    static std::optional<std::string> s_model;
    return s_model;
}
}  // namespace

void SystemInfo::SetDeviceModel(std::string model) { DeviceModelOverride() = std::move(model); }
void SystemInfo::ClearDeviceModel() { DeviceModelOverride().reset(); }

std::string SystemInfo::deviceModel() {
    // The optional records whether a model was set, so even an empty one is returned as given.
    if (const auto& set = DeviceModelOverride()) return *set;
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string name;
    if (in && std::getline(in, name)) {
        name = Trimmed(name);
        // A blank product name falls through to the architecture from uname.
        if (!name.empty()) return name;
    }
    utsname info{};
    if (uname(&info) == 0) return info.machine;
    return "unknown";
}

int SystemInfo::systemMemorySize() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // Widened before multiplying so the byte count fits where long has 32 bits: 4194304 pages of
    // 4096 bytes give 16384.
    const std::int64_t megabytes = static_cast<std::int64_t>(pages) * pageSize / (1024 * 1024);
    return megabytes > INT32_MAX ? INT32_MAX : static_cast<int>(megabytes);
}

std::string SystemInfo::operatingSystem() {
    utsname info{};
    if (uname(&info) != 0) return "unknown";
    return std::string(info.sysname) + " " + info.release + " " + info.machine;
}

}  // namespace engine
