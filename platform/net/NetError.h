#pragma once
// Transport errors of the HTTP client: domain "net" with the platform's URL-loading codes, so the
// application can tell "no network" (-1009), "timed out" (-1001) and "cancelled" (-999) from the
// rest. Descriptions are fixed texts; none of them carries an address, which may hold a key.

#include "platform/core/Error.h"

namespace net {

inline constexpr const char* kNetErrorDomain = "net";

enum NetErrorCode : int {
    kNetErrorUnknown = -1,
    kNetErrorCancelled = -999,
    kNetErrorBadURL = -1000,
    kNetErrorTimedOut = -1001,
    kNetErrorUnsupportedURL = -1002, // not https (or loopback http where tests allow it)
    kNetErrorCannotFindHost = -1003,
    kNetErrorCannotConnectToHost = -1004,
    kNetErrorNetworkConnectionLost = -1005,
    kNetErrorTooManyRedirects = -1007,
    kNetErrorResourceUnavailable = -1008, // not in the cache, and the request may not load
    kNetErrorBadServerResponse = -1011,   // a status outside 200..299 where the caller needs success
    kNetErrorNotConnectedToInternet = -1009,
    kNetErrorCannotDecodeContent = -1016, // a body of a content type the caller does not accept
    kNetErrorCannotParseResponse = -1017, // a body the caller cannot read, or will not (over its limits)
    kNetErrorDataLengthExceedsMaximum = -1103,
    kNetErrorSecureConnectionFailed = -1200,
};

// The error of that code with its fixed description.
core::Error netError(int code);

} // namespace net
