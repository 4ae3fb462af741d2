#pragma once
// Process-wide facts about the running player: where its data lives, which
// platform it pretends to be, and whether a quit was asked for. The host program
// sets these once at start-up; everything else only reads them.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, WindowsEditor, IPhonePlayer, Android, OSXPlayer };

// How the device reaches the internet, as the operating system reports it: not at all, only over
// the carrier's data network, or over a local network (Wi-Fi or cable).
enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2
};

class Application {
public:
    static const std::string& dataPath();
    static void SetDataPath(std::string path);
    static const std::string& streamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);

    static RuntimePlatform platform();  // LinuxPlayer until set
    static void SetPlatform(RuntimePlatform platform);
    static bool isEditor();      // true when the platform is WindowsEditor
    static bool isDebugBuild();  // false until set
    static void SetDebugBuild(bool debug);

    // Frames per second the host should aim at; -1 (the start value) or any value of 0 or
    // less means the platform's default rate.
    static int targetFrameRate();
    static void SetTargetFrameRate(int rate);

    // The network the device reaches now; ReachableViaLocalAreaNetwork until set. The host (or a
    // test) sets it; the updaters ask it before and while they download.
    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability reachability);
    // Short names for the command line: "none", "carrier", "lan". Parsing ignores ASCII case; on
    // an unknown name it answers false and leaves `out` alone.
    static std::string ReachabilityName(NetworkReachability reachability);
    static bool ParseReachability(std::string_view text, NetworkReachability& out);

    // The application's version text: the build setting OV_APP_VERSION ("1.0.0" unless the build
    // says otherwise), or what the host set; an empty text goes back to the build's.
    static const std::string& version();
    static void SetVersion(std::string version);
    static const char* BuildVersion();

    // Hands a link to the host's handler, unchanged; without a handler nothing is opened. The
    // player never starts a program for a link, so scripts cannot start one on its machine.
    static void OpenURL(const std::string& url);
    static void SetOpenURLHandler(std::function<void(const std::string&)> handler);

    // Asks the host to stop after the current frame; the host polls IsQuitRequested.
    static void Quit();
    static bool IsQuitRequested();

    // Short names used on the command line: "linux", "windows", "editor",
    // "iphone", "android", "osx". Parsing ignores ASCII case; on an unknown
    // name it answers false and leaves `out` alone.
    static std::string PlatformName(RuntimePlatform platform);
    static bool ParsePlatform(std::string_view text, RuntimePlatform& out);

    // Back to the start-up state (empty paths, LinuxPlayer, no quit request, frame rate -1, local
    // network reachable, the build's version, no link handler).
    static void ResetForTests();
};

}  // namespace engine
