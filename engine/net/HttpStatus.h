#pragma once
// Names of HTTP answers and of transport failures, as the class library spells them in its
// status-code and web-exception enumerations ("PartialContent", "RequestedRangeNotSatisfiable",
// "ConnectFailure"), so that log lines read the same whatever carries the request.

#include <string>

namespace engine {

// Why a request produced no usable answer.
enum class WebExceptionStatus {
    Success,
    NameResolutionFailure,
    ConnectFailure,
    ReceiveFailure,
    SendFailure,
    RequestCanceled,
    ProtocolError,
    ConnectionClosed,
    TrustFailure,
    SecureChannelFailure,
    ServerProtocolViolation,
    Timeout,
    ProxyNameResolutionFailure,
    UnknownError,
};

class HttpStatus {
public:
    // The enumeration name of a status code ("OK", "NotFound"); the number itself for a code the
    // enumeration lacks, as an enumeration value without a name prints.
    static std::string CodeName(int statusCode);
    static const char* StatusName(WebExceptionStatus status);
};

}  // namespace engine
