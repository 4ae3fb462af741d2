#pragma once
// Hand-made bundle files for the reader's limits: archives written entry by entry (with
// manifests no packer would accept) and archives whose headers lie about an entry's size.

#include <zip.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace hostile {

// n opening brackets, the inner text, n closing ones: "[[[1]]]".
inline std::string Nest(std::size_t n, const std::string& inner = "1", char open = '[', char close = ']') {
    return std::string(n, open) + inner + std::string(n, close);
}

// n objects, each the only value of the one above: {"a":{"a":{}}} for 3.
inline std::string NestObjects(std::size_t n) {
    std::string text;
    for (std::size_t i = 1; i < n; ++i) text += R"({"a":)";
    return text + "{}" + std::string(n - 1, '}');
}

// A tree of nodes `levels` deep, each node the only child of the one above.
inline std::string Chain(std::size_t levels, const std::string& leafExtra = "") {
    std::string text;
    for (std::size_t i = 1; i < levels; ++i) text += R"({"name":"n)" + std::to_string(i) + R"(","children":[)";
    text += R"({"name":"leaf")" + leafExtra + "}";
    for (std::size_t i = 1; i < levels; ++i) text += "]}";
    return text;
}

inline std::string Manifest(const std::string& objects, const std::string& scenes = "") {
    std::string text = R"({"format":"ovbundle","version":1,"objects":[)" + objects + "]";
    if (!scenes.empty()) text += R"(,"scenes":[)" + scenes + "]";
    return text + "}";
}

// A zip archive holding these entries (deflated), written as given.
inline bool ZipWith(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    for (auto& [name, text] : entries) {
        zip_source_t* src = zip_source_buffer(z, text.data(), text.size(), 0);
        if (!src || zip_file_add(z, name.c_str(), src, 0) < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

// Rewrites the uncompressed size the archive declares for an entry, in its local header and in
// the central directory alike, leaving its data as it is. Sizes up to 4 GiB - 2 need no zip64.
inline bool DeclareSize(const std::string& path, const std::string& entry, std::uint32_t size) {
    std::vector<char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    auto u16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                          static_cast<std::uint8_t>(bytes[at + 1]) << 8);
    };
    auto put32 = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xff);
    };
    auto nameAt = [&](std::size_t at, std::size_t length) {
        return at + length <= bytes.size() ? std::string(bytes.data() + at, length) : std::string();
    };
    int patched = 0;
    for (std::size_t i = 0; i + 46 <= bytes.size(); ++i) {
        if (std::memcmp(&bytes[i], "PK\x03\x04", 4) == 0 && nameAt(i + 30, u16(i + 26)) == entry) {
            put32(i + 22);
            ++patched;
        } else if (std::memcmp(&bytes[i], "PK\x01\x02", 4) == 0 && nameAt(i + 46, u16(i + 28)) == entry) {
            put32(i + 24);
            ++patched;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return patched == 2 && static_cast<bool>(out);
}

}  // namespace hostile
