// The script cipher's decryption on any bytes: it fails with a reason or gives a plain text that
// encrypts back to exactly the input (DES-CBC with a fixed key and IV is a bijection on padded
// texts).

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "script/LuaScriptCrypto.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    std::string error;
    const auto plain = LuaScriptCrypto::Decrypt(input, &error);
    if (!plain) {
        OVFUZZ_CHECK(!error.empty());
        return 0;
    }
    OVFUZZ_CHECK(plain->size() < size && size - plain->size() <= 8);
    const auto again = LuaScriptCrypto::Encrypt(*plain, &error);
    OVFUZZ_CHECK(again && *again == std::vector<std::uint8_t>(data, data + size));
    return 0;
}
