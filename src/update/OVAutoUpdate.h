#pragma once
// The start-up updater.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <string>

class OVAutoUpdate {
public:
    static OVAutoUpdate& Instance();
    bool CheckUpdated();
    bool IsPatchDownloaded();
    void SdkLogEvent(const std::string& eventName);

    // MD5 as 32 upper-case hexadecimal digits, two per byte in byte order (compared
    // case-sensitively with the update information's). Data are hashed in large chunks.
    static std::string CreateMD5Hash(std::istream& stream);
    // Of a file; nullopt with "CreateMD5, cant find patch file! File: {0}" when it is missing or
    // "CreateMD5 open file failed! File: {0}" when it cannot be opened or read.
    static std::optional<std::string> CreateMD5Hash(const std::string& path);
    static std::string CreateMD5Hash(std::span<const std::uint8_t> bytes);
};
