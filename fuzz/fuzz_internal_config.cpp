// "gameconfig/ovinternal.cfg", the tuning values read once at start-up, from any bytes.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/OVInternalConfig.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = ovfuzz::DataFile(OVInternalConfig::InternalCfgFile);
    ovfuzz::WriteFile(path, data, size);
    OVInternalConfig& config = OVInternalConfig::Instance();
    config.Init();
    // The screen-resolution lists are read together and stay parallel.
    const std::size_t n = config.ScreenResolutionWidth.size();
    OVFUZZ_CHECK(config.ScreenResolutionHeight.size() == n && config.ScreenResolutionPriority.size() == n &&
                 config.ScreenResolutionName.size() == n);
    return 0;
}
