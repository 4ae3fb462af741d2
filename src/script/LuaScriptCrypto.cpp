/*
 * Encrypt and Decrypt are both thin calls into Run, which differs only by a direction flag. Run
 * borrows the DES cipher from a DesContext built on first use and creates a new cipher context for
 * each call, so no chaining state carries over from one script to the next.
 */
#include "script/LuaScriptCrypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <climits>
#include <memory>

#include "script/OVScriptBuildConfig.h"

namespace {

// The private library context with the providers DES needs, made on first use and kept for
// the life of the process.
class DesContext {
public:
    static DesContext& Get() {
        // The constructor runs once, on the first call. If it fails, the null cipher and its error
        // text stay, and every later call reports that same error without trying again.
        static DesContext s_context;
        return s_context;
    }

    const EVP_CIPHER* Cipher() const { return m_Cipher; }
    const std::string& Error() const { return m_Error; }

    ~DesContext() {
        // Released in reverse order of creation, because the cipher comes from a provider and the
        // providers live in the library context. After a failed setup some members are null; the
        // free functions accept that, and the unloads are guarded.
        EVP_CIPHER_free(m_Cipher);
        if (m_Default != nullptr) OSSL_PROVIDER_unload(m_Default);
        if (m_Legacy != nullptr) OSSL_PROVIDER_unload(m_Legacy);
        OSSL_LIB_CTX_free(m_Ctx);
    }
    DesContext(const DesContext&) = delete;
    DesContext& operator=(const DesContext&) = delete;

private:
    DesContext() {
        m_Ctx = OSSL_LIB_CTX_new();
        if (m_Ctx == nullptr) {
            m_Error = "cannot create an OpenSSL library context";
            return;
        }
        m_Legacy = OSSL_PROVIDER_load(m_Ctx, "legacy");
        // Loading a provider explicitly turns off OpenSSL's automatic fallback to the default one,
        // so it has to be loaded by name as well.
        m_Default = OSSL_PROVIDER_load(m_Ctx, "default");
        if (m_Legacy == nullptr || m_Default == nullptr) {
            m_Error = "cannot load the OpenSSL legacy and default providers";
            ERR_clear_error();
            return;
        }
        m_Cipher = EVP_CIPHER_fetch(m_Ctx, "DES-CBC", nullptr);
        if (m_Cipher == nullptr) {
            m_Error = "DES-CBC is not available";
            ERR_clear_error();
        }
    }

    OSSL_LIB_CTX* m_Ctx = nullptr;
    OSSL_PROVIDER* m_Legacy = nullptr;
    OSSL_PROVIDER* m_Default = nullptr;
    EVP_CIPHER* m_Cipher = nullptr;
    std::string m_Error;
};

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

std::optional<LuaScriptCrypto::Bytes> Run(std::span<const std::uint8_t> data, bool encrypt, std::string* error) {
    auto fail = [error](const std::string& why) -> std::optional<LuaScriptCrypto::Bytes> {
        if (error != nullptr) *error = why;
        // Empties this thread's OpenSSL error queue, so that a later, unrelated OpenSSL call does
        // not pick up a stale error.
        ERR_clear_error();
        return std::nullopt;
    };
    const DesContext& des = DesContext::Get();
    if (des.Cipher() == nullptr) return fail(des.Error());
    // OpenSSL takes the length as an int. The margin of 16 also keeps the output size below within
    // int range.
    if (data.size() > static_cast<std::size_t>(INT_MAX - 16)) return fail("data too large");
    if (!encrypt && data.size() % 8 != 0) return fail("length of the data to decrypt is not a multiple of 8");
    const auto key = LuaScriptCrypto::keyCode();
    const auto iv = LuaScriptCrypto::IVCode();
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return fail("cannot create a cipher context");
    // No lengths are passed: OpenSSL reads 8 bytes from each buffer, so the script key must have
    // at least 8.
    if (EVP_CipherInit_ex2(ctx.get(), des.Cipher(), key.data(), iv.data(), encrypt ? 1 : 0, nullptr) != 1) {
        return fail("cannot set up DES");
    }
    // Padding adds 1 to 8 bytes when encrypting: 5 bytes become 8, and 8 become 16. The spare 16
    // bytes cover that, and the resize at the end trims the rest.
    LuaScriptCrypto::Bytes out(data.size() + 16);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, data.data(), static_cast<int>(data.size())) != 1) {
        return fail(encrypt ? "encryption failed" : "decryption failed");
    }
    int last = 0;
    // When decrypting, the update step holds back the last block until its padding is checked
    // here: 16 bytes in give 8 from the update and 0 to 7 more now. Empty input passes the length
    // check but fails here, having no block to unpad.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        return fail(encrypt ? "encryption failed" : "padding is invalid and cannot be removed");
    }
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

}  // namespace

LuaScriptCrypto::Bytes LuaScriptCrypto::keyCode() {
    return Bytes(ovscript::kScriptKey.begin(), ovscript::kScriptKey.end());
}

LuaScriptCrypto::Bytes LuaScriptCrypto::IVCode() { return keyCode(); }

std::optional<LuaScriptCrypto::Bytes> LuaScriptCrypto::Encrypt(std::span<const std::uint8_t> data, std::string* error) {
    return Run(data, true, error);
}

std::optional<LuaScriptCrypto::Bytes> LuaScriptCrypto::Decrypt(std::span<const std::uint8_t> data, std::string* error) {
    return Run(data, false, error);
}
