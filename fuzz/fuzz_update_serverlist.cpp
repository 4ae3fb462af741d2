// The downloaded server list "server.cfg" (header test and element walk).

#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "update/OVUpdateConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = ovfuzz::DataFile(std::string("gameconfig/") + OVUpdateConfig::ServerListFile);
    ovfuzz::WriteFile(path, data, size);
    OVUpdateConfig config;
    config.onStopSplash = [] {};
    config.ParseServerListInfo();
    return 0;
}
