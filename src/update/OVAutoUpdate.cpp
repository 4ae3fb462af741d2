#include "update/OVAutoUpdate.h"

#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "core/OVLogManager.h"

OVAutoUpdate& OVAutoUpdate::Instance() {
    static OVAutoUpdate s_instance;
    return s_instance;
}

bool OVAutoUpdate::CheckUpdated() { return false; }
bool OVAutoUpdate::IsPatchDownloaded() { return false; }
void OVAutoUpdate::SdkLogEvent(const std::string& eventName) { (void)eventName; }

// ---------------------------------------------------------------- MD5 text

namespace {

constexpr std::size_t kMd5Chunk = 1 << 20;

struct Md5Context {
    Md5Context() : ctx(EVP_MD_CTX_new()) { ok = ctx && EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1; }
    ~Md5Context() { EVP_MD_CTX_free(ctx); }
    Md5Context(const Md5Context&) = delete;
    Md5Context& operator=(const Md5Context&) = delete;

    void Update(const void* data, std::size_t n) {
        if (ok && n > 0) ok = EVP_DigestUpdate(ctx, data, n) == 1;
    }
    std::string Hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!ok || EVP_DigestFinal_ex(ctx, digest, &length) != 1) return "";
        static const char* digits = "0123456789ABCDEF";
        std::string out;
        out.reserve(length * 2);
        for (unsigned int i = 0; i < length; ++i) {
            out += digits[digest[i] >> 4];
            out += digits[digest[i] & 0x0F];
        }
        return out;
    }

    EVP_MD_CTX* ctx;
    bool ok = false;
};

}  // namespace

std::string OVAutoUpdate::CreateMD5Hash(std::istream& stream) {
    Md5Context md5;
    std::vector<char> buffer(kMd5Chunk);
    while (stream) {
        stream.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        md5.Update(buffer.data(), static_cast<std::size_t>(stream.gcount()));
    }
    return md5.Hex();
}

std::optional<std::string> OVAutoUpdate::CreateMD5Hash(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        OVLogManager::Instance().LogError("CreateMD5, cant find patch file! File: {0}", path);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        OVLogManager::Instance().LogError("CreateMD5 open file failed! File: {0}", path);
        return std::nullopt;
    }
    std::string hash = CreateMD5Hash(in);
    if (in.bad()) {
        OVLogManager::Instance().LogError("CreateMD5 open file failed! File: {0}", path);
        return std::nullopt;
    }
    return hash;
}

std::string OVAutoUpdate::CreateMD5Hash(std::span<const std::uint8_t> bytes) {
    Md5Context md5;
    md5.Update(bytes.data(), bytes.size());
    return md5.Hex();
}
