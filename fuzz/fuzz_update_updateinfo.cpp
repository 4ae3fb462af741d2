// The downloaded "updateinfo.xml": the server version and the package to fetch. A package name
// that is accepted must stay inside the update folder.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "resources/OVArchiveManager.h"
#include "update/OVUpdateConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = [] {
        ovfuzz::UseGameTree();
        return OVArchiveManager::GetUpdatePath(OVUpdateConfig::UpdateInfoFile);
    }();
    static const std::string updateFolder = OVArchiveManager::GetUpdatePath("");
    ovfuzz::WriteFile(path, data, size);
    OVUpdateConfig config;
    config.m_strUpdateInfoPath = path;
    if (config.ParseUpdateInfo() && !config.m_strPatchFile.empty()) {
        const std::string& target = config.m_strPatchFilePath;
        OVFUZZ_CHECK(target.compare(0, updateFolder.size(), updateFolder) == 0);
        OVFUZZ_CHECK(("/" + target.substr(updateFolder.size()) + "/").find("/../") == std::string::npos);
    }
    return 0;
}
