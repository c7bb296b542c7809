#pragma once
// SCBFirebaseManager is the application's one reader of the cloud database. It reads a node once,
// keeps the answer in the object cache for the lifetime the caller chooses, signs in with the
// application's fixed account before asking, and gives up 15 seconds after the sign-in. Class
// operations only; the catalogue (SCBContentManager) is its caller.
//
// Each read completes exactly once, on the main thread: before returning when the answer is
// cached or there is no network and nothing cached, later otherwise. The account comes from the
// configuration ("cloud.email", "cloud.password") and is never logged.

#include "platform/core/Error.h"
#include "platform/core/Value.h"
#include "platform/services/Forward.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class SCBFirebaseManager {
public:
    // The node's value (a dictionary, an array, a text or a number), or none.
    using QueryCompletion =
        std::function<void(std::optional<core::Value> value, std::optional<core::Error> error)>;
    using SignInCompletion = std::function<void(std::optional<core::Error> error)>;

    // Seconds after the sign-in that a read waits for its answer.
    static constexpr double kQueryTimeout = 15;

    // An unexpired cached value for the node.
    static bool isQueryCachedWithClassName(std::string_view path);

    // Reads the node: offline with nothing cached gives code 0 "The internet connection appears to
    // be offline."; a cached value stored with the same lifetime answers at once; otherwise sign
    // in (its failure gives "Authentication couldn't be completed"), then read with the "isActive"
    // = true filter when asked: a value is cached for cacheDurationSeconds, the null value gives
    // none and none, a refused read gives the backend's error, and no answer within 15 seconds
    // gives code 0 "Time out!".
    static void cachedQueryWithClassName(const std::string& path, int cacheDurationSeconds,
                                         bool filterByIsActive, QueryCompletion completion);

    // Makes sure the backend has a signed-in user; completes on the main thread.
    static void signInWithAppUserCompletionBlock(SignInCompletion completion);

    // The node's key in the cache: every byte other than a letter or digit as %XX ("/" is %2F).
    static std::string cacheKeyForPath(std::string_view path);
    // The user default holding the lifetime the node was last cached with.
    static std::string lifetimeDefaultsKey(std::string_view cacheKey);

    // The backend client to use (tests); nullptr goes back to services::CloudBackend::shared().
    static void setBackend(services::CloudBackend* backend);
};
