/*
 * Keeps the process-wide settings in one state object that the static accessors reach through
 * State(): setters store a value, getters read it back, and a reset assigns a freshly built
 * object. Nothing here takes a lock or announces a change, so callers on several threads must
 * order their own access. Two constant tables pair enum values with short names; the name and
 * parse functions search the same table in opposite directions, so a listed value survives the
 * round trip.
 */
#include "engine/core/Application.h"

#include <array>
#include <utility>

#ifndef OV_APP_VERSION
// A definition from the build wins over this one. It has to be a C string, since BuildVersion
// returns it as it stands.
#define OV_APP_VERSION "1.0.0"
#endif

namespace engine {

namespace {

// These initial values are also the reset values: ResetForTests assigns a new object of this type,
// so a field added with its initialiser here needs no reset code.
struct ApplicationState {
    std::string dataPath;
    std::string streamingAssetsPath;
    std::string persistentDataPath;
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    bool debugBuild = false;
    bool quitRequested = false;
    int targetFrameRate = -1;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string version = OV_APP_VERSION;
    std::function<void(const std::string&)> openURL;
};

// Built on the first call, so static initialisers in other source files can already use it.
ApplicationState& State() {
    static ApplicationState s_state;
    return s_state;
}

struct PlatformNameEntry {
    RuntimePlatform platform;
    std::string_view name;
};

// The count must match the rows: a larger one would add a zeroed entry, whose empty name makes
// empty text parse as LinuxPlayer.
constexpr std::array<PlatformNameEntry, 6> kPlatformNames{{
    {RuntimePlatform::LinuxPlayer, "linux"},
    {RuntimePlatform::WindowsPlayer, "windows"},
    {RuntimePlatform::WindowsEditor, "editor"},
    {RuntimePlatform::IPhonePlayer, "iphone"},
    {RuntimePlatform::Android, "android"},
    {RuntimePlatform::OSXPlayer, "osx"},
}};

// Folds only A to Z, so the locale has no influence: 'L' (76) becomes 76 - 65 + 97 = 108, which is
// 'l'. "LAN" equals "lan", while "lan " already fails on its length.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

struct ReachabilityNameEntry {
    NetworkReachability reachability;
    std::string_view name;
};

constexpr std::array<ReachabilityNameEntry, 3> kReachabilityNames{{
    {NetworkReachability::NotReachable, "none"},
    {NetworkReachability::ReachableViaCarrierDataNetwork, "carrier"},
    {NetworkReachability::ReachableViaLocalAreaNetwork, "lan"},
}};

}  // namespace

// The reference points into the shared state and shows later changes; copy the text to keep the
// old value.
const std::string& Application::dataPath() { return State().dataPath; }
void Application::SetDataPath(std::string path) { State().dataPath = std::move(path); }
const std::string& Application::streamingAssetsPath() { return State().streamingAssetsPath; }
void Application::SetStreamingAssetsPath(std::string path) { State().streamingAssetsPath = std::move(path); }
const std::string& Application::persistentDataPath() { return State().persistentDataPath; }
void Application::SetPersistentDataPath(std::string path) { State().persistentDataPath = std::move(path); }

RuntimePlatform Application::platform() { return State().platform; }
void Application::SetPlatform(RuntimePlatform platform) { State().platform = platform; }
bool Application::isEditor() { return State().platform == RuntimePlatform::WindowsEditor; }
bool Application::isDebugBuild() { return State().debugBuild; }
void Application::SetDebugBuild(bool debug) { State().debugBuild = debug; }

int Application::targetFrameRate() { return State().targetFrameRate; }
void Application::SetTargetFrameRate(int rate) { State().targetFrameRate = rate; }

NetworkReachability Application::internetReachability() { return State().reachability; }
void Application::SetInternetReachability(NetworkReachability reachability) { State().reachability = reachability; }

std::string Application::ReachabilityName(NetworkReachability reachability) {
    for (const auto& entry : kReachabilityNames) {
        if (entry.reachability == reachability) return std::string(entry.name);
    }
    return "unknown";
}

bool Application::ParseReachability(std::string_view text, NetworkReachability& out) {
    for (const auto& entry : kReachabilityNames) {
        if (EqualsIgnoreAsciiCase(text, entry.name)) {
            out = entry.reachability;
            return true;
        }
    }
    return false;
}

const std::string& Application::version() { return State().version; }
void Application::SetVersion(std::string version) {
    // After SetVersion("2.0"), SetVersion("") gives the compiled-in text again, not "2.0".
    State().version = version.empty() ? std::string(OV_APP_VERSION) : std::move(version);
}
const char* Application::BuildVersion() { return OV_APP_VERSION; }

void Application::OpenURL(const std::string& url) {
    if (State().openURL) State().openURL(url);
}
void Application::SetOpenURLHandler(std::function<void(const std::string&)> handler) {
    State().openURL = std::move(handler);
}

// Only raises a flag, which stays up until ResetForTests.
void Application::Quit() { State().quitRequested = true; }
bool Application::IsQuitRequested() { return State().quitRequested; }

std::string Application::PlatformName(RuntimePlatform platform) {
    for (const auto& entry : kPlatformNames) {
        if (entry.platform == platform) return std::string(entry.name);
    }
    // This word has no row in the table, so ParsePlatform refuses it.
    return "unknown";
}

bool Application::ParsePlatform(std::string_view text, RuntimePlatform& out) {
    for (const auto& entry : kPlatformNames) {
        if (EqualsIgnoreAsciiCase(text, entry.name)) {
            out = entry.platform;
            return true;
        }
    }
    return false;
}

void Application::ResetForTests() { State() = ApplicationState{}; }

}  // namespace engine
