#pragma once
// Resolves the game's relative data paths ("gameconfig/restotex.map", "ui/ui.bundle") into full
// paths and reads whole files.
//
// A data file is taken from the update folder when a file is there, else from the patch folder,
// else from the installed package; the Windows player and the editor read their data straight
// from the package. While OVGame::UseTestServer is on, the test-server roots take the place of
// the ordinary ones. The roots themselves come from the platform bridge; on the desktop runtime
// platforms every relative path first becomes its language copy.
//
// Relative paths may come from outside the client (scripts, downloaded lists), so every
// non-empty relative path is checked before it is joined to a root: a name that could leave its
// root is refused with one error line and resolves to "" (which no read finds). An empty relative
// path gives the root itself.
//
// The class holds no state; every operation is static. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class OVArchiveManager {
public:
    using Bytes = std::vector<std::uint8_t>;

    static OVArchiveManager& Instance();

    // Full path of a data file (configuration, scripts, raw files) after the override order:
    // update copy, patch copy (both skipped on the Windows player and the editor), then the
    // bridge's data path (the test-server one while the flag is on). Only a regular file counts
    // as present; a folder of that name does not.
    static std::string GetPath(const std::string& relativePath);
    // The path in the update folder (test-server form while the flag is on), language copy applied.
    static std::string GetUpdatePath(const std::string& relativePath);
    // The path in the patch folder (test-server form while the flag is on), language copy applied.
    static std::string GetPatchPath(const std::string& relativePath);
    // Where an asset bundle is loaded from asynchronously: the test-server bundle while the flag is
    // on and a file is there, else the bridge's bundle path (which itself prefers update and patch
    // copies).
    static std::string GetBundlePath(const std::string& relativePath);
    // Plain file path of a bundle for synchronous loads and existence tests (no test-server form).
    static std::string GetBundlePathWithoutWWW(const std::string& relativePath);
    // The writable copy (logs, records, downloaded state); no language copy.
    static std::string GetWritablePath(const std::string& relativePath);

    // True when the path is not empty and begins with "jar:file://" (a file inside the Android
    // package, read through the bridge's native loader).
    static bool IsAndroidAssetFile(const std::string& filePath);

    // The whole file, or nullopt when it does not exist (or, inside the Android package, when the
    // native loader has nothing). A folder is not a file. A file that exists but cannot be opened or
    // read also gives nullopt, with an error line naming it.
    static std::optional<Bytes> LoadFile(const std::string& filePath);

    // The whole file as UTF-8 text, for XML and line-based configuration files alike. The bytes
    // are decoded as a stream reader does it: UTF-8 by default, a byte-order mark (UTF-8, UTF-16,
    // UTF-32) honoured and stripped. A missing file gives "" without a log line; an unreadable
    // packaged file gives "" and the error "OVArchiveManager.LoadXMLString load xml file failed,
    // buf is null, File: {0}". Callers parse the text themselves (pugixml's load_string or the
    // line helpers of engine/text/TextUtil.h).
    static std::string LoadXMLString(const std::string& filePath);

private:
    OVArchiveManager() = default;
};
