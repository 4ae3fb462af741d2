/*
 * Checks an address with libcurl's URL parser before a request object exists, then guards the two
 * one-way switches in a request's life, sent and aborted. Both flags are flipped by
 * compare-exchange, so when callers race, one goes on to the shared client and the others return
 * at once. The transfer itself is left to the client's worker thread.
 */
#include "engine/net/HttpRequest.h"

#include <curl/curl.h>

#include <cctype>

#include "engine/net/HttpClient.h"

namespace engine {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::shared_ptr<HttpRequest> HttpRequest::Create(const std::string& url, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return std::shared_ptr<HttpRequest>();
    };
    if (url.empty()) return fail("The address is empty.");
    CURLU* parsed = curl_url();
    if (parsed == nullptr) return fail("Out of memory.");
    // With flags 0 curl neither guesses nor defaults a scheme, so "example.com/a" fails here as
    // invalid.
    const CURLUcode rc = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0);
    std::string scheme;
    bool hasHost = false;
    if (rc == CURLUE_OK) {
        char* part = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &part, 0) == CURLUE_OK && part) {
            scheme = Lower(part);
            curl_free(part);
        }
        part = nullptr;
        if (curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK && part) {
            hasHost = part[0] != '\0';
            curl_free(part);
        }
    }
    curl_url_cleanup(parsed);
    if (rc != CURLUE_OK) return fail(std::string("Invalid URI: ") + curl_url_strerror(rc));
    if (scheme != "http" && scheme != "https") return fail("The URI scheme is not supported: " + scheme);
    if (!hasHost) return fail("Invalid URI: The hostname could not be parsed.");
    return std::shared_ptr<HttpRequest>(new HttpRequest(url));
}

HttpRequest::~HttpRequest() = default;

bool HttpRequest::Send(ResponseHandler onResponse, DataHandler onData, CompleteHandler onComplete) {
    bool expected = false;
    // Claimed before the handlers are stored, so a second Send cannot overwrite the ones in use.
    if (!m_Sent.compare_exchange_strong(expected, true)) return false;
    m_OnResponse = std::move(onResponse);
    m_OnData = std::move(onData);
    m_OnComplete = std::move(onComplete);
    // m_Sent stays set when Submit returns false, so a refused request cannot be sent again.
    return HttpClient::Instance().Submit(shared_from_this());
}

void HttpRequest::Abort() {
    bool expected = false;
    if (!m_Aborted.compare_exchange_strong(expected, true)) return;
    if (m_Sent.load()) HttpClient::Instance().RequestAbort(shared_from_this());
}

}  // namespace engine
