#pragma once
// The screen the player pretends to draw on, and the device's sleep setting.
// Nothing is drawn; the values exist so that layout and settings code reads
// what it set. SystemInfo lives here too: both describe the device.

#include <string>

namespace engine {

class Screen {
public:
    static constexpr int DefaultWidth = 1280;
    static constexpr int DefaultHeight = 720;

    static int width();
    static int height();
    static bool fullScreen();
    // A non-positive width or height is refused and leaves the resolution as it was.
    static void SetResolution(int width, int height, bool fullscreen);

    // Sleep timeout: a number of seconds, NeverSleep, or SystemSetting (the start value).
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
    static int sleepTimeout();
    static void SetSleepTimeout(int timeout);

    static void ResetForTests();
};

// A few honest facts about the machine the player runs on.
class SystemInfo {
public:
    static std::string deviceModel();  // the machine's product name, else its architecture
    static int systemMemorySize();  // physical memory in megabytes, 0 when unknown
    static std::string operatingSystem();  // e.g. "Linux 6.1.0-18-amd64 x86_64"
};

}  // namespace engine
