#pragma once
// Sends one text to the HTTP translation service and hands the answer to a callback. Each request
// is a resumable routine on the entry component: the transfer runs on the HTTP client's worker,
// the routine looks once a frame whether it has ended, and the callback runs on the main thread.
//
// A failed transfer, an HTTP error status or a reply that is not the expected JSON object gives
// no answer at all; a service error (a "code" other than 0) comes back through the same callback,
// with the service's "msg" as the text.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"

class GoogleCloudTranslate {
public:
    using Callback = std::function<void(const std::string& text, int uid)>;

    // The default service (scheme, host and port before "/api/translate"), a setting of the build
    // (OV_TRANSLATE_SERVICE), and the default request template made from it.
    static const char* const k_Service;
    static const char* const k_Url;

    static GoogleCloudTranslate& Instance();

    // Starts the request on the entry component and returns at once. An empty `url` means the
    // default service address. Without the entry component nothing is sent.
    void Translate(const std::string& url, const std::string& targetLand, int uid, const std::string& text,
                   Callback callback);

    // The request address: the service address (the default when `url` is empty) followed by
    // "?language=" and "&text=" with both values percent-encoded as UTF-8.
    std::string RequestAddress(const std::string& url, const std::string& targetLand, const std::string& text) const;

    // Every byte but the unreserved characters (letters, digits, "-", "_", ".", "~") written as
    // "%" and two upper-case hexadecimal digits.
    static std::string EscapeDataString(std::string_view text);

    // The answer of a reply body: "translation" when "code" is 0, "msg" for any other code;
    // nothing when the body is not a JSON object with an integer "code" and that member as text.
    static std::optional<std::string> ReadAnswer(std::string_view body);

    // Points the default at another service (scheme, host and port), for tests.
    void SetDefaultServiceForTests(std::string service) { m_DefaultService = std::move(service); }

private:
    GoogleCloudTranslate() = default;

    static engine::Routine Request(std::string address, int uid, Callback callback);

    std::string m_DefaultService = k_Service;
};
