// "gameconfig/localinfo.xml" as the start-up updater reads it: any bytes, any encoding mark.

#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "update/OVUpdateConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = ovfuzz::DataFile(OVUpdateConfig::LocalInfoFile);
    ovfuzz::WriteFile(path, data, size);
    OVUpdateConfig config;
    config.ParseLocalInfo();
    return 0;
}
