/*
 * Turns a net error code into a core::Error in kNetErrorDomain whose description is a fixed text
 * chosen by the code.
 */
#include "platform/net/NetError.h"

namespace net {

core::Error netError(int code) {
    // Codes without a case, kNetErrorUnknown among them, get this generic text but keep their own
    // code.
    const char* text = "An unknown error occurred.";
    switch (code) {
    case kNetErrorCancelled:
        text = "cancelled";
        break;
    case kNetErrorBadURL:
        text = "bad URL";
        break;
    case kNetErrorTimedOut:
        text = "The request timed out.";
        break;
    case kNetErrorUnsupportedURL:
        text = "unsupported URL";
        break;
    case kNetErrorCannotFindHost:
        text = "A server with the specified hostname could not be found.";
        break;
    case kNetErrorCannotConnectToHost:
        text = "Could not connect to the server.";
        break;
    case kNetErrorNetworkConnectionLost:
        text = "The network connection was lost.";
        break;
    case kNetErrorTooManyRedirects:
        text = "too many HTTP redirects";
        break;
    case kNetErrorResourceUnavailable:
        text = "The resource is not available.";
        break;
    case kNetErrorBadServerResponse:
        text = "The server did not answer with success.";
        break;
    case kNetErrorNotConnectedToInternet:
        text = "The Internet connection appears to be offline.";
        break;
    case kNetErrorCannotDecodeContent:
        text = "The answer is not of an accepted content type.";
        break;
    case kNetErrorCannotParseResponse:
        text = "The answer cannot be read.";
        break;
    case kNetErrorDataLengthExceedsMaximum:
        text = "The answer is larger than allowed.";
        break;
    case kNetErrorSecureConnectionFailed:
        text = "An SSL error has occurred and a secure connection to the server cannot be made.";
        break;
    // An unlisted code is not changed to kNetErrorUnknown; only its text falls back.
    default:
        break;
    }
    // The code passed in is always the one returned, so callers can compare it with
    // kNetErrorNotConnectedToInternet, kNetErrorTimedOut or kNetErrorCancelled.
    return core::Error(kNetErrorDomain, code, text);
}

} // namespace net
