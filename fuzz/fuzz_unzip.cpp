// The unzip of a downloaded package into a destination that already holds a link pointing
// outside it, with an escape oracle: whatever the archive says, nothing may appear outside the
// destination (the folder the link points to stays empty, and the folders around the destination
// hold nothing new).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "resources/ZipFile.h"

namespace {

namespace fs = std::filesystem;

// The names in a folder, not following links.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

void Escaped(const fs::path& where) {
    std::fprintf(stderr, "finding: unzip wrote outside its destination: %s\n", where.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // scratch/sandbox/a/b/c/{dst, outside}, dst/link -> ../outside: an archive climbing up to four
    // folders out of the destination, or writing through the link, is seen.
    static const fs::path sandbox = fs::path(ovfuzz::Scratch()) / "sandbox";
    static const fs::path around = sandbox / "a" / "b" / "c";
    static const fs::path dst = around / "dst";
    static const fs::path outside = around / "outside";
    static const std::string archive = ovfuzz::Scratch() + "/input.zip";

    std::error_code ec;
    fs::remove_all(sandbox, ec);
    fs::create_directories(dst, ec);
    fs::create_directories(outside, ec);
    fs::create_directory_symlink("../outside", dst / "link", ec);
    ovfuzz::WriteFile(archive, data, size);

    if (OVZip::ZipFile::UnZip(archive, dst.string())) {
        while (OVZip::ZipFile::Unzipping()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }

    if (!Names(outside).empty()) Escaped(outside / Names(outside).front());
    const std::vector<std::pair<fs::path, std::vector<std::string>>> expected = {
        {around, {"dst", "outside"}}, {sandbox / "a" / "b", {"c"}}, {sandbox / "a", {"b"}}, {sandbox, {"a"}}};
    for (const auto& [folder, names] : expected) {
        for (const std::string& name : Names(folder)) {
            if (std::find(names.begin(), names.end(), name) == names.end()) Escaped(folder / name);
        }
    }
    for (const std::string& name : Names(ovfuzz::Scratch())) {
        if (name != "sandbox" && name != "input.zip") Escaped(fs::path(ovfuzz::Scratch()) / name);
    }
    return 0;
}
