#pragma once
// Unpacks a zip archive on a worker thread of its own while the updaters poll its progress every
// frame; packs a folder into an archive (nothing in the client uses that direction; tests do).
//
// Shared state is atomic: the worker publishes the outcome before it clears the busy flag, so a
// poller that sees Unzipping() false reads the final outcome. Only one unzip runs at a time; a
// second UnZip while one runs is refused.
//
// Archives come from content servers, so every entry, folder entries included, is checked before
// anything at all is created: an entry whose name (back-slashes read as "/") is absolute, carries a
// drive letter or climbs out of the destination with ".." fails the unzip with nothing written, and
// so does one whose folder resolves outside the destination through a link already there (the
// deepest existing part of its path is resolved; a dangling link counts as outside). Each entry is
// checked again right before its folder and file are made. Inner "." and ".." steps are taken out
// of a name before it is used. Symbolic-link entries are never created (they are skipped); a link
// standing where a file is written is replaced by the file, never written through. Each entry's
// data must match its length and CRC, or the unzip fails, and no entry writes more than the length
// its record declares; files written before such a failure stay.
//
// A packaged "gameconfig/localinfo.xml" lands beside the live one as "gameconfig/localinfo.xmltmp";
// the updater moves it into place only after the whole package is unpacked.

#include <atomic>
#include <cstdint>
#include <string>

namespace OVZip {

class ZipFile {
public:
    // Bytes read and written per step of an unzip; the progress grows by each block once it is
    // written. Large enough that the system calls cost nothing beside the inflating, small enough
    // that the progress a dialog polls once a frame still moves many times a second.
    static constexpr int BlockSize = 256 * 1024;

    // Starts unpacking `szSrcFile` into `szDstDir` on a new thread and answers true. False, with an
    // error line, when the archive does not exist or an unzip is still running (nothing starts).
    static bool UnZip(const std::string& szSrcFile, const std::string& szDstDir);

    // Packs every file under `szDir` (recursively, names relative to it with "/") into a new
    // archive at `szDstFile` with the deflate level `compressLevel` (0 stores). False, with an
    // error line, on any failure; no partial archive is left.
    static bool Zip(const std::string& szDir, const std::string& szDstFile, int compressLevel);

    // Every back-slash replaced by a slash.
    static std::string NormalizePath(const std::string& path);

    // Bytes written by the running or last unzip (uncompressed).
    static std::int64_t UnzippedSize();
    static void SetUnzippedSize(std::int64_t value);
    // Length of the archive file being unpacked (its compressed size, so the ratio can pass 1).
    static std::int64_t NeedUnzippedSize();
    static void SetNeedUnzippedSize(std::int64_t value);
    static bool Unzipping();
    static void SetUnzipping(bool value);
    static bool UnzipSuccess();
    static void SetUnzipSuccess(bool value);

    // The paths of the current (or last) unzip, normalised.
    static std::string SrcFile();
    static std::string DstFile();

private:
    static void Worker(std::string srcFile, std::string dstDir);
};

}  // namespace OVZip
