/*
 * Reads nodes of the cloud database through services::CloudBackend and keeps each answer in the
 * shared object cache. cachedQueryWithClassName is the entry point. Offline, it refuses a path
 * with no unexpired copy. It drops a copy stored under a different lifetime and returns any
 * remaining copy at once. Otherwise it signs in with the configured credentials and observes the
 * node once, racing a timeout. The cache key is the encoded path, and the lifetime last stored for
 * it is recorded in user defaults. setBackend replaces the shared backend for every later call.
 */
#include "content/SCBFirebaseManager.h"

#include "foundation/QRVErrors.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBUserDefaults.h"
#include "platform/core/Config.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/ObjectCache.h"
#include "platform/net/Reachability.h"
#include "platform/net/Url.h"
#include "platform/services/CloudBackend.h"

#include <atomic>
#include <memory>

namespace {

// Null means CloudBackend::shared() is used. The pointer is atomic, so setBackend and readers on
// other threads always see a whole value.
std::atomic<services::CloudBackend*> g_backend{nullptr};

services::CloudBackend& backend() {
    services::CloudBackend* installed = g_backend.load();
    return installed ? *installed : services::CloudBackend::shared();
}

// With the filter, only children whose isActive child equals true are returned.
services::DatabaseQuery queryFor(const std::string& path, bool filterByIsActive) {
    services::DatabaseQuery query{path};
    if (filterByIsActive) {
        query.orderByChild = "isActive";
        query.equalTo = core::Value(true);
    }
    return query;
}

} // namespace

// Encoding down to alphanumerics turns the path's slashes into escapes. A plain path such as
// "Quotes" keeps its own name as the key.
std::string SCBFirebaseManager::cacheKeyForPath(std::string_view path) {
    return net::percentEncodeAlphanumeric(path);
}

// For example, the key "Quotes" gives "kCLVLastCacheDurationForFirebaseQuery_Quotes".
std::string SCBFirebaseManager::lifetimeDefaultsKey(std::string_view cacheKey) {
    return "kCLVLastCacheDurationForFirebaseQuery_" + std::string(cacheKey);
}

void SCBFirebaseManager::setBackend(services::CloudBackend* backend) {
    g_backend = backend;
}

bool SCBFirebaseManager::isQueryCachedWithClassName(std::string_view path) {
    return net::ObjectCache::shared().hasUnexpiredObjectForKey(cacheKeyForPath(path));
}

void SCBFirebaseManager::signInWithAppUserCompletionBlock(SignInCompletion completion) {
    auto& client = backend();
    // A user who is already signed in gets success at once, inside this call.
    if (client.currentUser()) {
        if (completion) completion(std::nullopt);
        return;
    }
    const auto& config = core::Config::shared();
    client.signIn(config.string("cloud.email"), config.string("cloud.password"),
                  [completion](std::optional<services::CloudUser> user, std::optional<core::Error> error) {
                      if (!completion) return;
                      // Any failure, including a success that came with no user, becomes one
                      // generic authentication error; the backend's own error is not passed on.
                      if (error || !user)
                          completion(
                              SCBConstants::createErrorWithText("Authentication couldn't be completed"));
                      else
                          completion(std::nullopt);
                  });
}

void SCBFirebaseManager::cachedQueryWithClassName(const std::string& path, int cacheDurationSeconds,
                                                  bool filterByIsActive, QueryCompletion completion) {
    const std::string key = cacheKeyForPath(path);
    auto& cache = net::ObjectCache::shared();
    // Offline with an unexpired copy, the call goes on to the cache. Offline without one, it fails
    // inside this call.
    if (net::Reachability::shared().currentReachabilityStatus() == net::NotReachable &&
        !isQueryCachedWithClassName(path)) {
        if (completion) completion(std::nullopt, errorFromText(kSCBOfflineErrorText));
        return;
    }
    const services::DatabaseQuery query = queryFor(path, filterByIsActive);

    auto& defaults = core::UserDefaults::standard();
    const std::string lifetimeKey = lifetimeDefaultsKey(key);
    // If the lifetime recorded for this key differs from the one asked for, the copy is removed so
    // that a fresh read stores it under the new lifetime. For example, a copy stored with 172800
    // is removed when 604800 is asked for.
    if (defaults.integerForKey(lifetimeKey) != cacheDurationSeconds) cache.removeObjectForKey(key);

    // A cache hit completes inside this call, before any sign-in.
    if (auto cached = cache.objectForKey(key)) {
        if (completion) completion(std::move(cached), std::nullopt);
        return;
    }

    signInWithAppUserCompletionBlock([=](std::optional<core::Error> error) {
        if (error) {
            if (completion) completion(std::nullopt, error);
            return;
        }
        // Shared by the value, cancel and time-out handlers: the first to run completes the read.
        auto done = std::make_shared<bool>(false);
        // After kQueryTimeout the observers for this query are removed and "Time out!" is
        // reported, unless another handler ran first.
        auto timeout = core::dispatchMainAfter(kQueryTimeout, [=] {
            if (*done) return;
            *done = true;
            backend().removeAllObservers(query);
            if (completion) completion(std::nullopt, errorFromText("Time out!"));
        });
        backend().observeSingleEvent(
            query,
            [=](const core::Value& value) {
                if (*done) return;
                *done = true;
                timeout->invalidate();
                // A null node gives neither value nor error and is not cached, so the next call
                // reads it again.
                if (value.isNull()) {
                    if (completion) completion(std::nullopt, std::nullopt);
                    return;
                }
                net::ObjectCache::shared().setObject(value, key, cacheDurationSeconds);
                // The lifetime is recorded only after the value is stored, keeping the record in
                // step with the cached copy.
                SCBWriteUserDefault(cacheDurationSeconds, lifetimeKey);
                if (completion) completion(value, std::nullopt);
            },
            [=](const core::Error& cancelError) {
                if (*done) return;
                *done = true;
                timeout->invalidate();
                // A cancel passes the backend's own error on, with no value.
                if (completion) completion(std::nullopt, cancelError);
            });
    });
}
