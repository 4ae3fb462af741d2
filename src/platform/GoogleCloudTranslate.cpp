/*
 * Turns a text into a GET-style address, runs the transfer as a routine and passes the service's
 * answer to the caller's callback. Translate starts Request, which sends, waits frame by frame and
 * then lets ReadAnswer judge the body. The transfer's callbacks and the routine meet in one shared
 * Exchange, whose mutex guards the fields and whose atomic flag says that they are final. A
 * failure at any stage ends the routine without calling the callback.
 */
#include "platform/GoogleCloudTranslate.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <span>
#include <utility>

#include "core/GameInterface.h"
#include "engine/net/HttpRequest.h"

#ifndef OV_TRANSLATE_SERVICE
// Must be a string literal, because k_Url joins it to the path by literal concatenation.
#define OV_TRANSLATE_SERVICE "http://127.0.0.1:8080"
#endif

const char* const GoogleCloudTranslate::k_Service = OV_TRANSLATE_SERVICE;
const char* const GoogleCloudTranslate::k_Url = OV_TRANSLATE_SERVICE "/api/translate?language={0}&text={1}";

namespace {

constexpr const char* kPath = "/api/translate";
// A translation reply is a short JSON object; a body beyond this is not one, and is not kept.
constexpr std::size_t kMaxReplyBytes = 1 << 20;

// What the HTTP worker hands back to the routine.
struct Exchange {
    std::mutex lock;
    int status = 0;
    bool ok = false;
    std::string body;
    // Raised last, so a routine that sees it set finds the status, the verdict and the body
    // complete.
    std::atomic<bool> done{false};
};

// Ends a request that is still running when its routine goes (its host destroyed).
struct AbortOnExit {
    std::shared_ptr<engine::HttpRequest> request;
    // Runs on every way out of the routine, so Abort is also called on a request that has already
    // ended.
    ~AbortOnExit() {
        if (request) request->Abort();
    }
};

}  // namespace

GoogleCloudTranslate& GoogleCloudTranslate::Instance() {
    static GoogleCloudTranslate s_instance;
    return s_instance;
}

std::string GoogleCloudTranslate::EscapeDataString(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // A plain char may be signed; without the cast, bytes from 0x80 up could give a negative
        // index into kHex. The two bytes C3 A9 become "%C3%A9", a space "%20".
        const auto b = static_cast<unsigned char>(c);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                                b == '-' || b == '_' || b == '.' || b == '~';
        if (unreserved) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0F]);
        }
    }
    return out;
}

std::string GoogleCloudTranslate::RequestAddress(const std::string& url, const std::string& targetLand,
                                                 const std::string& text) const {
    // The values are appended, not formatted into the address, so braces in a caller's address
    // stay what they are.
    const std::string service = url.empty() ? m_DefaultService + kPath : url;
    // The query is appended to whatever address is given, so a caller's `url` must not carry one
    // already. Language "en" and text "a b" end as "?language=en&text=a%20b".
    return service + "?language=" + EscapeDataString(targetLand) + "&text=" + EscapeDataString(text);
}

std::optional<std::string> GoogleCloudTranslate::ReadAnswer(std::string_view body) {
    // With exceptions switched off, malformed text yields a discarded value, which the object test
    // then turns away.
    const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
    if (!reply.is_object()) return std::nullopt;
    const auto code = reply.find("code");
    if (code == reply.end() || !code->is_number_integer()) return std::nullopt;
    std::int64_t value = 0;
    // The parser stores non-negative integers as unsigned. They are compared before the cast, so a
    // huge code cannot wrap to a negative one: 2147483647 passes, 2147483648 gives no answer.
    if (code->is_number_unsigned()) {
        const auto u = code->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
        value = static_cast<std::int64_t>(u);
    } else {
        value = code->get<std::int64_t>();
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
            return std::nullopt;
        }
    }
    const auto answer = reply.find(value == 0 ? "translation" : "msg");
    if (answer == reply.end() || !answer->is_string()) return std::nullopt;
    return answer->get<std::string>();
}

void GoogleCloudTranslate::Translate(const std::string& url, const std::string& targetLand, int uid,
                                     const std::string& text, Callback callback) {
    // Without the entry component there is nobody to hear the answer: no request is made.
    GameInterface::StartRoutine(Request(RequestAddress(url, targetLand, text), uid, std::move(callback)),
                                GameInterface::RoutineFallback::None);
}

// The parameters are taken by value because the routine outlives the call to Translate; references
// would dangle after its first suspension.
engine::Routine GoogleCloudTranslate::Request(std::string address, int uid, Callback callback) {
    const std::shared_ptr<engine::HttpRequest> request = engine::HttpRequest::Create(address);
    if (!request) co_return;
    const AbortOnExit guard{request};
    // Shared with the three callbacks, so the memory stays valid for them even if the routine is
    // destroyed first.
    const auto exchange = std::make_shared<Exchange>();
    const bool sent = request->Send(
        [exchange](const engine::HttpResponse& response) {
            std::lock_guard<std::mutex> lock(exchange->lock);
            exchange->status = response.statusCode;
            return true;
        },
        [exchange](std::span<const std::uint8_t> data) {
            std::lock_guard<std::mutex> lock(exchange->lock);
            // Tested before the append, so the body never grows past 1048576 bytes.
            if (exchange->body.size() + data.size() > kMaxReplyBytes) return false;
            exchange->body.append(reinterpret_cast<const char*>(data.data()), data.size());
            return true;
        },
        [exchange](const engine::HttpResult& result) {
            {
                std::lock_guard<std::mutex> lock(exchange->lock);
                exchange->ok = result.status == engine::WebExceptionStatus::Success && result.responseReceived;
            }
            exchange->done.store(true, std::memory_order_release);
        });
    if (!sent) co_return;
    while (!exchange->done.load(std::memory_order_acquire)) co_await engine::NextFrame{};

    std::string body;
    {
        std::lock_guard<std::mutex> lock(exchange->lock);
        if (!exchange->ok || exchange->status >= 400) co_return;
        // Moved out under the lock, so that parsing and the callback run without holding it.
        body = std::move(exchange->body);
    }
    std::optional<std::string> answer = ReadAnswer(body);
    if (!answer) co_return;
    // Calling an empty std::function would throw, hence the test.
    if (callback) callback(*answer, uid);
}
