/*
 * Checks, measures, deletes and replaces single files without keeping any state. The filesystem
 * calls take an error_code, so a failure becomes a return value, with a reason in `error` where
 * the caller passes one, instead of an exception.
 */
#include "update/OVUpdateFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/PathGuard.h"

namespace fs = std::filesystem;

bool OVUpdateFiles::IsPlainFileName(std::string_view name) {
    return PathGuard::IsSafeRelativePath(name) && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find(':') == std::string_view::npos;
}

bool OVUpdateFiles::IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

std::int64_t OVUpdateFiles::FileLength(const std::string& path) {
    if (!IsFile(path)) return 0;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<std::int64_t>(size);
}

bool OVUpdateFiles::DeleteFile(const std::string& path, std::string& error) {
    std::error_code ec;
    // symlink_status looks at a link itself, so a link whose target is gone still counts as
    // present and gets removed.
    if (path.empty() || !fs::exists(fs::symlink_status(path, ec))) return true;
    if (fs::is_directory(fs::symlink_status(path, ec))) {
        error = "not a file: " + path;
        return false;
    }
    if (!fs::remove(path, ec) && ec) {
        error = ec.message();
        return false;
    }
    return true;
}

bool OVUpdateFiles::ReplaceFile(const std::string& path, std::string_view content, std::string& error) {
    const std::string temp = path + ".tmp";
    {
        // The block closes the stream before the rename, which Windows may refuse on an open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot create " + temp;
            return false;
        }
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Flushing brings a buffered write error, such as a full disk, to light before the test
        // below.
        out.flush();
        if (!out) {
            error = "cannot write " + temp;
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        // The message is copied first because the remove below overwrites ec.
        error = ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}
