#pragma once
// Helpers for tests that serve update content: packages are made with the system's `zip -r` and
// their MD5 taken with `md5sum` (upper-cased, as the update files carry it), so the client is
// checked against tools it shares nothing with.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace updtest {

inline std::string Quote(const std::string& text) { return "'" + text + "'"; }

// The command's standard output.
inline std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        std::size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return out;
}

// Packs everything under `folder` (names relative to it) into a new archive.
inline void ZipFolder(const std::string& folder, const std::string& archive) {
    std::remove(archive.c_str());
    const std::string command = "cd " + Quote(folder) + " && zip -q -r " + Quote(archive) + " .";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// `md5sum` of the file, in upper case.
inline std::string Md5Upper(const std::string& path) {
    std::string digest = Capture("md5sum " + Quote(path)).substr(0, 32);
    for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return digest;
}

inline std::string Md5Lower(const std::string& path) { return Capture("md5sum " + Quote(path)).substr(0, 32); }

// Runs `step` until `done` holds or the limit passes. The work runs on the HTTP client's thread,
// so this polls; the engine's frame time stays whatever `step` makes it.
inline bool PumpUntil(const std::function<void()>& step, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        step();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace updtest
