#pragma once
// Reads a bundle file (a zip archive with "manifest.json" and payload files, described in
// docs/bundle-format.md) and checks it completely, so that a bundle that reads is one whose every
// object can be made. Faults are answers: false and a message naming the fault.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <functional>

#include "engine/assets/BundleData.h"

namespace engine {

class BundleReader {
public:
    static constexpr const char* ManifestName = "manifest.json";
    static constexpr const char* FormatName = "ovbundle";
    static constexpr int FormatVersion = 1;

    // The file at path.
    static bool Read(const std::string& path, BundleData& out, std::string& error);
    // A manifest and a way to fetch the payloads it names (false when the payload is missing);
    // shared by the file reader and by the packer, which checks a source folder before writing.
    using PayloadFetch = std::function<bool(const std::string& file, std::vector<std::uint8_t>& bytes)>;
    static bool Parse(const nlohmann::json& manifest, const PayloadFetch& fetch, BundleData& out, std::string& error);

    static const std::vector<std::string>& ObjectTypes();

private:
    BundleReader() = delete;
};

}  // namespace engine
