#pragma once
// File helpers the two updaters share: the test for names that come from downloaded files, file
// lengths, deletion with the reason kept, and whole-file replacement through a temporary file.

#include <cstdint>
#include <string>
#include <string_view>

class OVUpdateFiles {
public:
    // A plain file name: a safe relative name (see PathGuard) without any folder part. Package
    // names read from downloaded files must be plain, so they land in the update or patch folder
    // itself and nowhere else.
    static bool IsPlainFileName(std::string_view name);

    // A regular file is at the path (a folder does not count).
    static bool IsFile(const std::string& path);
    // The length of the regular file at the path; 0 when there is none.
    static std::int64_t FileLength(const std::string& path);
    // Removes the regular file at the path; true when none is left. On failure `error` says why.
    static bool DeleteFile(const std::string& path, std::string& error);
    // Writes the content to "{path}.tmp" and renames it over the path, so a reader sees the old
    // file or the new one, never a part. The folder must exist. False with `error` on failure
    // (the old file stays).
    static bool ReplaceFile(const std::string& path, std::string_view content, std::string& error);
};
