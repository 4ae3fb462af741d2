#pragma once
// The screen the player pretends to draw on, and the device's sleep setting.
// Nothing is drawn; the values exist so that layout and settings code reads
// what it set. SystemInfo lives here too: both describe the device.

#include <string>
#include <vector>

namespace engine {

class Screen {
public:
    static constexpr int DefaultWidth = 1280;
    static constexpr int DefaultHeight = 720;

    static int width();
    static int height();
    static bool fullScreen();
    // A non-positive width or height is refused and leaves the resolution as it was.
    // A preferred refresh rate of 0 or less means the display's own rate.
    static void SetResolution(int width, int height, bool fullscreen);
    static void SetResolution(int width, int height, bool fullscreen, int preferredRefreshRate);
    static int refreshRate();  // of the current resolution, in hertz

    // The primary display's own size and rate (what the desktop runs at), whatever the
    // window's resolution. The host says what it is; non-positive values are refused.
    static constexpr int DefaultDisplayWidth = 1920;
    static constexpr int DefaultDisplayHeight = 1080;
    static constexpr int DefaultDisplayRefreshRate = 60;
    static int displayWidth();
    static int displayHeight();
    static void SetDisplaySize(int width, int height);

    // Where the desktop window's size is kept between runs (PlayerPrefs keys).
    static constexpr const char* WindowWidthPrefKey = "Screen Window Width";
    static constexpr const char* WindowHeightPrefKey = "Screen Window Height";

    // Screen brightness from 0 to 1 (1 at start); other values are clamped.
    static float brightness();
    static void SetBrightness(float value);

    // Sleep timeout: a number of seconds, NeverSleep, or SystemSetting (the start value).
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
    static int sleepTimeout();
    static void SetSleepTimeout(int timeout);

    static void ResetForTests();
};

enum class BatteryStatus { Unknown, Charging, Discharging, NotCharging, Full };

// A few honest facts about the machine the player runs on.
class SystemInfo {
public:
    // What the machine's first battery reports ("/sys/class/power_supply"), Unknown
    // without one, unless the host or a test has set a status.
    static BatteryStatus batteryStatus();
    static void SetBatteryStatus(BatteryStatus status);
    static void ClearBatteryStatus();  // back to what the machine reports

    // The machine's product name, else its architecture, unless the host set a model name.
    static std::string deviceModel();
    static void SetDeviceModel(std::string model);
    static void ClearDeviceModel();  // back to what the machine reports
    static int systemMemorySize();  // physical memory in megabytes, 0 when unknown
    static std::string operatingSystem();  // e.g. "Linux 6.1.0-18-amd64 x86_64"

    // ---- identity and graphics (SystemInfo.cpp)
    // 32 lower-case hexadecimal digits that stay the same across runs on one machine and never
    // show the machine id itself: a keyed hash of the machine id ("/etc/machine-id", else
    // "/var/lib/dbus/machine-id"), cut to 16 bytes. Without a machine id a random one is made
    // once and kept in the persistent-data folder (DeviceSeedFile). Worked out on first use.
    static std::string deviceUniqueIdentifier();
    // The host's (or a test's) own identifier, given unchanged; "" goes back to the derived one.
    static void SetDeviceUniqueIdentifier(std::string id);
    // Where the machine id is looked for, first readable non-empty file wins (tests point this
    // at fixtures); forgets the identifier worked out so far.
    static void SetMachineIdFiles(std::vector<std::string> paths);
    static constexpr const char* DeviceSeedFile = "device-seed";

    // The "model name" of "/proc/cpuinfo", else the machine's architecture.
    static std::string processorType();

    // The graphics device the player reports. It draws nothing: "headless", interface "Null",
    // version "headless 1.0", no memory, not multi-threaded, unless the host says otherwise.
    struct GraphicsDevice {
        std::string name = "headless";
        std::string type = "Null";  // the name of the graphics interface
        std::string version = "headless 1.0";
        int memorySize = 0;  // megabytes
        bool multiThreaded = false;
    };
    static const GraphicsDevice& graphicsDevice();
    static void SetGraphicsDevice(GraphicsDevice device);
    static std::string graphicsDeviceName() { return graphicsDevice().name; }
    static std::string graphicsDeviceType() { return graphicsDevice().type; }
    static std::string graphicsDeviceVersion() { return graphicsDevice().version; }
    static int graphicsMemorySize() { return graphicsDevice().memorySize; }
    static bool graphicsMultiThreaded() { return graphicsDevice().multiThreaded; }

    // Forgets the identifier, the machine-id files set and the graphics device set, and the
    // battery status set.
    static void ResetForTests();
};

}  // namespace engine
