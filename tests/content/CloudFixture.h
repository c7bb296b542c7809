/*
 * Gives cloud tests a local server with a sign-in route and a database route, and points the
 * shared config, backend, reachability check and object cache at it. Both routes call waitIfHeld
 * on a server thread before answering. A test can hold a node, wait with waitUntilHolding until a
 * request is parked there, move its clock, then release it. The mutex guards nodes, held and
 * holding, which the test thread and the server threads share.
 */
#pragma once
// A loopback stand-in for the cloud backend (sign-in and database) and the settings that point the
// application at it, for the tests of the cloud reads and catalogues. Nodes answer what a test puts
// in `nodes`; a node may be held until release().

#include "content/SCBFirebaseManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Config.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/ObjectCache.h"
#include "platform/net/Reachability.h"
#include "platform/services/CloudBackend.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <set>

namespace cloud_testing {

inline constexpr const char* kEmail = "app-account@example.com";
inline constexpr const char* kPassword = "Pw0rd-XyZ-9871"; // 14 characters
inline constexpr const char* kToken = "tok.en-SECRET-abc";
inline constexpr const char* kApiKey = "api-KEY-secret-123";

class CloudTest : public testing::Test {
protected:
    void SetUp() override {
        server.server().Post("/signin", [this](const httplib::Request& request, httplib::Response& response) {
            waitIfHeld("signin");
            auto body = core::Value::fromJson(request.body);
            // A body that fails to parse gets the same 400 answer as a wrong password, and
            // refuseSignIn rejects even the right one.
            if (refuseSignIn || !body || (*body)["password"].stringOr("") != kPassword) {
                response.status = 400;
                response.set_content(R"({"error":{"message":"INVALID_PASSWORD"}})", "application/json");
                return;
            }
            response.set_content(std::string(R"({"localId":"u1","idToken":")") + kToken +
                                     R"(","expiresIn":"3600"})",
                                 "application/json");
        });
        server.server().Get(
            R"(/db/(.*)\.json)", [this](const httplib::Request& request, httplib::Response& response) {
                const std::string node = request.matches[1];
                // Must run before the lock_guard below: it locks the same non-recursive mutex and
                // unlocks it before returning.
                waitIfHeld(node);
                std::lock_guard lock(mutex);
                auto it = nodes.find(node);
                // A wrong token and an unset node both give 403, which is how a test makes the
                // database refuse a read.
                if (request.get_param_value("auth") != kToken || it == nodes.end()) {
                    response.status = 403;
                    response.set_content(R"({"error":"Permission denied"})", "application/json");
                    return;
                }
                response.set_content(it->second, "application/json");
            });
        server.start();

        core::Config::shared().set("cloud.email", core::Value(kEmail));
        core::Config::shared().set("cloud.password", core::Value(kPassword));
        services::CloudBackendOptions options;
        options.authURL = server.url("/signin");
        options.databaseURL = server.url("/db");
        options.apiKey = kApiKey;
        // The fixture owns the backend and the manager gets only its raw pointer, so TearDown
        // clears that pointer before resetting it.
        backend = std::make_unique<services::CloudBackend>(options);
        SCBFirebaseManager::setBackend(backend.get());
        net::Reachability::shared().setStatusProvider(
            [this] { return online ? net::ReachableViaWiFi : net::NotReachable; });
        net::ObjectCache::shared().removeAllObjects();
        for (const char* node :
             {"Quotes", "Backgrounds", "Settings/PrivacyPolicyAndToU", "Settings/DefaultImageSearch/US",
              "Settings/DefaultImageSearch/DE", "Empty", "Node"})
            core::UserDefaults::standard().remove(
                SCBFirebaseManager::lifetimeDefaultsKey(SCBFirebaseManager::cacheKeyForPath(node)));
    }
    void TearDown() override {
        // Held server threads are freed first and the main queue then runs briefly, so late
        // answers finish while the backend still exists.
        release();
        testing_support::runMainUntil([] { return false; }, 0.05);
        SCBFirebaseManager::setBackend(nullptr);
        backend.reset();
        net::Reachability::shared().setStatusProvider({});
        core::RunLoop::main().cancelAllTimers();
    }

    void hold(const std::string& node) {
        std::lock_guard lock(mutex);
        held.insert(node);
    }
    // Clearing holding as well means a later waitUntilHolding for the same node waits for a new
    // request instead of returning at once.
    void release() {
        {
            std::lock_guard lock(mutex);
            held.clear();
            holding.clear();
        }
        changed.notify_all();
    }
    // Waits (real time, running the main queue) until a held request has reached the server.
    bool waitUntilHolding(const std::string& node) {
        return testing_support::runMainUntil([&] {
            std::lock_guard lock(mutex);
            return holding.count(node) > 0;
        });
    }
    void setNode(const std::string& node, std::string json) {
        std::lock_guard lock(mutex);
        nodes[node] = std::move(json);
    }
    // Matches the path without its query, so filtered and unfiltered reads of one node count
    // together.
    std::size_t requestsFor(const std::string& path) const {
        std::size_t count = 0;
        for (const auto& request : server.requests())
            if (request.path == path) ++count;
        return count;
    }

    bool online = true;
    bool refuseSignIn = false;
    testing_support::LoopbackServer server;
    std::unique_ptr<services::CloudBackend> backend;

private:
    // If the node is held, records it in holding, wakes waitUntilHolding, and blocks this server
    // thread until release empties held.
    void waitIfHeld(const std::string& node) {
        std::unique_lock lock(mutex);
        if (!held.count(node)) return;
        holding.insert(node);
        changed.notify_all();
        changed.wait(lock, [&] { return !held.count(node); });
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, std::string> nodes;
    std::set<std::string> held, holding;
};

} // namespace cloud_testing
