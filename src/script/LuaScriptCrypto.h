#pragma once
// The script cipher: DES in CBC mode with PKCS7 padding, the 8-byte script key
// serving as key and as initialisation vector. DES runs through OpenSSL's legacy
// provider, loaded (with the default provider) into a library context of this
// class's own, so the process-wide default context is left alone.
//
// Errors are values: a decryption that fails (a length that is not a multiple of
// 8, bad padding, DES unavailable) answers nullopt and says why.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class LuaScriptCrypto {
public:
    using Bytes = std::vector<std::uint8_t>;

    // A fresh copy of the key bytes each call.
    static Bytes keyCode();
    static Bytes IVCode();

    static std::optional<Bytes> Encrypt(std::span<const std::uint8_t> data, std::string* error = nullptr);
    static std::optional<Bytes> Decrypt(std::span<const std::uint8_t> data, std::string* error = nullptr);
};
