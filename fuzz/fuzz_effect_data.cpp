// The effect configuration files from any bytes: "gameconfig/oveffect.data" through the binary
// reader and the same bytes as "gameconfig/oveffect.cfg" through the XML reader. A binary file
// that loads must survive a round trip: written and read back it gives the same table, and
// writing that again gives the same bytes.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "effects/OVEffectManager.h"
#include "fuzz/FuzzSupport.h"

namespace {
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string input = ovfuzz::Scratch() + "/oveffect.data";
    static const std::string xml = ovfuzz::Scratch() + "/oveffect.cfg";
    static const std::string first = ovfuzz::Scratch() + "/first.data";
    static const std::string second = ovfuzz::Scratch() + "/second.data";
    OVEffectManager& m = OVEffectManager::Instance();
    ovfuzz::WriteFile(input, data, size);
    if (m.LoadFromData(input)) {
        const int count = m.GetEffectDataMapCount();
        OVFUZZ_CHECK(m.SaveToData(first));
        OVFUZZ_CHECK(m.LoadFromData(first));
        OVFUZZ_CHECK(m.GetEffectDataMapCount() == count);
        OVFUZZ_CHECK(m.SaveToData(second));
        OVFUZZ_CHECK(ReadAll(first) == ReadAll(second));
    } else {
        OVFUZZ_CHECK(m.GetEffectDataMapCount() == 0);
    }
    ovfuzz::WriteFile(xml, data, size);
    m.LoadFromXml(xml);
    return 0;
}
