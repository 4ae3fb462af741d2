// The identity and graphics facts of SystemInfo (declared in Screen.h with the others).

#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/utsname.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"

namespace engine {

namespace {

// Fixed for the application: the same machine gives the same identifier in every run, and a
// different application key would give another one, so the machine id itself never shows.
constexpr std::string_view kDeviceIdKey = "ovclient device identifier v1";
constexpr std::size_t kDeviceIdBytes = 16;

struct IdentityState {
    std::optional<std::vector<std::string>> machineIdFiles;
    std::string hostIdentifier;  // set by the host; wins when not empty
    std::string derived;         // worked out on first use
    SystemInfo::GraphicsDevice graphics;
};

IdentityState& State() {
    static IdentityState s_state;
    return s_state;
}

std::string Trimmed(std::string text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    while (!text.empty() && isSpace(text.back())) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && isSpace(text[start])) ++start;
    return text.substr(start);
}

std::string Hex(const unsigned char* bytes, std::size_t n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0f];
    }
    return out;
}

// The first line of the file, trimmed; "" when it cannot be read.
std::string FirstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return "";
    return Trimmed(line);
}

std::string ReadMachineId() {
    static const std::vector<std::string> kSystemFiles = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
    const auto& files = State().machineIdFiles ? *State().machineIdFiles : kSystemFiles;
    for (const std::string& file : files) {
        std::string id = FirstLine(file);
        if (!id.empty()) return id;
    }
    return "";
}

// A machine without a machine id gets a random one, made once and kept in the persistent-data
// folder (written to a temporary file first, so a half-written seed is never read back). Without
// that folder it lasts for the process only.
std::string DeviceSeed() {
    const std::string& folder = Application::persistentDataPath();
    std::filesystem::path file;
    if (!folder.empty()) {
        file = std::filesystem::path(folder) / SystemInfo::DeviceSeedFile;
        std::string kept = FirstLine(file);
        if (!kept.empty()) return kept;
    }
    std::array<unsigned char, kDeviceIdBytes> random{};
    if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) {
        Engine::LogError("SystemInfo: no random bytes for the device seed");
    }
    std::string seed = Hex(random.data(), random.size());
    if (!file.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        const std::filesystem::path temp = file.string() + ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << seed << "\n";
            if (!out) ec = std::make_error_code(std::errc::io_error);
        }
        if (!ec) std::filesystem::rename(temp, file, ec);
        if (ec) {
            std::filesystem::remove(temp, ec);
            Engine::LogError("SystemInfo: cannot keep the device seed in " + file.string());
        }
    }
    return seed;
}

std::string DeriveIdentifier() {
    std::string source = ReadMachineId();
    if (source.empty()) source = DeviceSeed();
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), kDeviceIdKey.data(), static_cast<int>(kDeviceIdKey.size()),
         reinterpret_cast<const unsigned char*>(source.data()), source.size(), mac.data(), &length);
    if (length < kDeviceIdBytes) return std::string(kDeviceIdBytes * 2, '0');
    return Hex(mac.data(), kDeviceIdBytes);
}

}  // namespace

std::string SystemInfo::deviceUniqueIdentifier() {
    IdentityState& s = State();
    if (!s.hostIdentifier.empty()) return s.hostIdentifier;
    if (s.derived.empty()) s.derived = DeriveIdentifier();
    return s.derived;
}

void SystemInfo::SetDeviceUniqueIdentifier(std::string id) { State().hostIdentifier = std::move(id); }

void SystemInfo::SetMachineIdFiles(std::vector<std::string> paths) {
    State().machineIdFiles = std::move(paths);
    State().derived.clear();
}

std::string SystemInfo::processorType() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (in && std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos || Trimmed(line.substr(0, colon)) != "model name") continue;
        std::string name = Trimmed(line.substr(colon + 1));
        if (!name.empty()) return name;
    }
    utsname info{};
    if (uname(&info) == 0) return info.machine;
    return "unknown";
}

const SystemInfo::GraphicsDevice& SystemInfo::graphicsDevice() { return State().graphics; }
void SystemInfo::SetGraphicsDevice(GraphicsDevice device) { State().graphics = std::move(device); }

void SystemInfo::ResetForTests() {
    State() = IdentityState{};
    ClearBatteryStatus();
}

}  // namespace engine
