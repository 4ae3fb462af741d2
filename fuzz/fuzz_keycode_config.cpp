// The player's key bindings "tempdata/keycode.cfg", from any bytes: every binding read must be
// the one the look-up answers.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/OVKeyCodeConfig.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = ovfuzz::WritableFile(OVKeyCodeConfig::Path_KeyCodeConfig);
    ovfuzz::WriteFile(path, data, size);
    OVKeyCodeConfig& config = OVKeyCodeConfig::Instance();
    config.Init();
    const auto& bindings = config.Bindings();
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        for (std::size_t j = i + 1; j < bindings.size(); ++j) OVFUZZ_CHECK(bindings[i].first != bindings[j].first);
        OVFUZZ_CHECK(config.GetKeyCodeSetting(bindings[i].first) == bindings[i].second);
    }
    return 0;
}
