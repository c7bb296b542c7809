#pragma once
// Errors of the cloud backend client and the remote configuration: domain "cloud". Transport
// failures keep their own net errors (platform/net/NetError.h).

#include "platform/core/Error.h"

namespace services {

inline constexpr const char* kCloudErrorDomain = "cloud";

enum CloudErrorCode : int {
    kCloudErrorNotConfigured = 1,    // no address or account in the configuration
    kCloudErrorSignInFailed = 2,     // the service refused the account, or answered without a user
    kCloudErrorSignInTimedOut = 3,   // no sign-in answer within its time-out
    kCloudErrorPermissionDenied = 4, // the database refused the read (401, 403)
    kCloudErrorServerError = 5,      // another status outside 200..299
    kCloudErrorBadAnswer = 6,        // an answer that is not the JSON expected
    kCloudErrorBadPath = 7,          // a node path with "." or ".." components
};

core::Error cloudError(int code, std::string description);

} // namespace services
