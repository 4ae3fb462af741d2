#pragma once
// Reads a bundle file (a zip archive with "manifest.json" and payload files, described in
// docs/bundle-format.md) and checks it completely, so that a bundle that reads is one whose every
// object can be made. Faults are answers: false and a message naming the fault.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/BundleData.h"

namespace engine {

class BundleReader {
public:
    static constexpr const char* ManifestName = "manifest.json";
    static constexpr const char* FormatName = "ovbundle";
    static constexpr int FormatVersion = 1;

    // How deeply a manifest may nest (docs/bundle-format.md, "Limits"): trees at most
    // PrefabNode::MaxDepth nodes deep, and every value whose shape the format leaves open
    // (component fields, unknown keys) at most MaxValueDepth levels. MaxDocumentDepth is the
    // deepest a manifest within those bounds can reach: a scene root sits at level 5 of the
    // document, every node below it two levels deeper, its component's fields three below it.
    static constexpr std::size_t MaxValueDepth = 64;
    static constexpr std::size_t MaxDocumentDepth = 5 + 2 * (PrefabNode::MaxDepth - 1) + 2 + MaxValueDepth;
    static constexpr const char* TooDeep = "malformed manifest: nested too deeply";

    // The most bytes one entry may hold, by what it is (docs/bundle-format.md, "Limits"). An entry
    // is refused when the archive declares it larger, and reading stops once the bytes inflated
    // pass the limit; the buffer grows with the bytes inflated, never with what a header declares.
    static constexpr std::size_t MiB = std::size_t(1) << 20;
    static constexpr std::size_t MaxManifestBytes = 16 * MiB;
    static constexpr std::size_t MaxTextBytes = 64 * MiB;      // a text asset's file
    static constexpr std::size_t MaxTextureBytes = 256 * MiB;  // a texture's pixels
    static constexpr std::size_t MaxClipBytes = 128 * MiB;     // an audio clip's data
    static constexpr std::size_t MaxFontBytes = 64 * MiB;      // a font's file
    static constexpr std::size_t MaxOtherBytes = 16 * MiB;     // a file named by an object of any other kind
    // The widest and highest texture a bundle may describe, in pixels.
    static constexpr int MaxTextureSide = 16384;
    // The most bind poses a mesh may declare: as many 4 x 4 float matrices as a mesh's 16 MiB
    // of data could hold.
    static constexpr int MaxBindposes = static_cast<int>(MaxOtherBytes / 64);
    // The limit for the payload of an object of that type.
    static std::size_t PayloadLimit(std::string_view type);
    // The fault of a manifest larger than MaxManifestBytes.
    static std::string ManifestTooLarge();

    // The manifest text parsed, refused before it is parsed when it is larger than
    // MaxManifestBytes or nests deeper than any sound manifest can, and after when a tree or a
    // value is deeper than its bound.
    static bool ParseManifestText(std::string_view text, nlohmann::json& out, std::string& error);

    // The file at path.
    static bool Read(const std::string& path, BundleData& out, std::string& error);
    // A manifest and a way to fetch the payloads it names, each at most limit bytes; shared by
    // the file reader and by the packer, which checks a source folder before writing. Outside:
    // the packer refuses to look the name up, as it would lead out of the source folder.
    enum class Fetch { Ok, Missing, TooLarge, Unreadable, Outside };
    // What follows "payload '<file>' of object <n> ('<name>')" when a fetch answers Outside.
    static constexpr const char* OutsideFolder =
        " lies outside the source folder (a payload is named by a relative path without '..', '.', empty parts, "
        "'\\' or a leading '/')";
    using PayloadFetch =
        std::function<Fetch(const std::string& file, std::size_t limit, std::vector<std::uint8_t>& bytes)>;
    static bool Parse(const nlohmann::json& manifest, const PayloadFetch& fetch, BundleData& out, std::string& error);

    static const std::vector<std::string>& ObjectTypes();

private:
    BundleReader() = delete;
    // Parse without its guard against the JSON library's exceptions.
    static bool ParseChecked(const nlohmann::json& manifest, const PayloadFetch& fetch, BundleData& out,
                             std::string& error);
};

}  // namespace engine
