// The bundle reader on a hostile file: a zip archive (or not) with a manifest (or not). Reading
// answers true or false with a fault; it must neither crash nor allocate more than the input
// can justify.

#include <cstdint>
#include <string>

#include "engine/assets/BundleData.h"
#include "engine/assets/BundleReader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = ovfuzz::Scratch() + "/input.bundle";
    ovfuzz::WriteFile(path, data, size);
    engine::BundleData bundle;
    std::string error;
    engine::BundleReader::Read(path, bundle, error);
    return 0;
}
