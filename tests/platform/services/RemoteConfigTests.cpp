/*
 * Tests the remote config service against a bundled defaults resource and a loopback HTTP server.
 * FetchOutcome records what a fetch completion reports, and it turns the main loop until that
 * completion has run. The first test leaves the URL empty, so its fetch ends in the not-configured
 * error. The second test shares one state file between two RemoteConfig instances under a manual
 * clock. This shows that fetched values and the fetch time outlive the first instance, and that
 * the minimum interval holds across them.
 */
#include "platform/core/Clock.h"
#include "platform/net/HttpClient.h"
#include "platform/services/CloudError.h"
#include "platform/services/RemoteConfig.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using services::RemoteConfigFetchStatus;
using testing_support::runMainUntil;

// The completion captures this, so the outcome must outlive the fetch; fetch() keeps it alive by
// not returning until the completion has been called.
struct FetchOutcome {
    int calls = 0;
    RemoteConfigFetchStatus status = RemoteConfigFetchStatus::Error;
    std::optional<core::Error> error;
    services::RemoteConfig::FetchCompletion block() {
        return [this](RemoteConfigFetchStatus s, std::optional<core::Error> e) {
            ++calls;
            status = s;
            error = std::move(e);
        };
    }
    void fetch(services::RemoteConfig& config) {
        config.fetchAndActivate(block());
        // A zero count right after fetchAndActivate means the completion never runs inside the
        // call; it arrives later through the main loop.
        EXPECT_EQ(calls, 0);
        // runMainUntil turns the main loop until the completion has run once; a false result means
        // it never came.
        EXPECT_TRUE(runMainUntil([this] { return calls > 0; }));
    }
};

TEST(RemoteConfig, DefaultsComeFromTheResource) {
    testing_support::TempDir dir;
    net::HttpClient client;
    // An empty URL leaves the config unconfigured, which the fetch at the end of this test relies
    // on.
    services::RemoteConfig config("", dir.path() / "state.json", client);
    EXPECT_FALSE(config.numberForKey("quality_old_device"));
    ASSERT_TRUE(config.setDefaultsFromPlist("RemoteConfigDefaults"));
    for (const char* key : {"quality_old_device", "quality_new_device"}) {
        auto quality = config.numberForKey(key);
        ASSERT_TRUE(quality) << key;
        EXPECT_GE(*quality, 1);
        EXPECT_LE(*quality, 10);
    }
    EXPECT_FALSE(config.numberForKey("missing"));
    EXPECT_FALSE(config.setDefaultsFromPlist("NoSuchResource"));

    FetchOutcome unconfigured;
    unconfigured.fetch(config);
    EXPECT_EQ(unconfigured.status, RemoteConfigFetchStatus::Error);
    // With the Error status the completion also hands over an error, whose code says the config is
    // not configured.
    EXPECT_EQ(unconfigured.error->code, services::kCloudErrorNotConfigured);
}

TEST(RemoteConfig, FetchedValuesReplaceDefaultsAndAreKeptForTheInterval) {
    core::ManualClockScope clock;
    testing_support::TempDir dir;
    testing_support::LoopbackServer server;
    // Numbers may come as strings or as JSON numbers: "3" and 9 both read back as numbers, and
    // "yes", which holds no number, reads back as 0.
    std::string answer = R"({"entries":{"quality_old_device":"3","quality_new_device":9,"flag":"yes"}})";
    int status = 200;
    // The handler reads answer and status by reference at each request, so reassigning them later
    // changes what the next fetch gets without restarting the server.
    server.server().Get("/config", [&](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content(answer, "application/json");
    });
    server.start();
    net::HttpClient client;
    const auto state = dir.path() / "state.json";
    {
        services::RemoteConfig config(server.url("/config"), state, client);
        // "other" is absent from the answer, so its default 2.5 survives; the default 4 for
        // quality_old_device gives way to the fetched 3.
        config.setDefaults({{"quality_old_device", core::Value(4)}, {"other", core::Value(2.5)}});
        config.setMinimumFetchInterval(60);
        FetchOutcome fetched;
        fetched.fetch(config);
        EXPECT_EQ(fetched.status, RemoteConfigFetchStatus::SuccessFetchedFromRemote);
        EXPECT_EQ(config.numberForKey("quality_old_device"), 3.0);
        EXPECT_EQ(config.numberForKey("quality_new_device"), 9.0);
        EXPECT_EQ(config.numberForKey("other"), 2.5);
        EXPECT_EQ(config.numberForKey("flag"), 0.0);
    }
    // The first instance was destroyed with its scope, so this one's values and last fetch time
    // can only come from the state file.
    services::RemoteConfig restarted(server.url("/config"), state, client);
    restarted.setMinimumFetchInterval(60);
    // 59 seconds is within the 60-second interval, so the fetch answers from stored data and the
    // server still counts one request.
    clock.advance(59);
    FetchOutcome cached;
    cached.fetch(restarted);
    EXPECT_EQ(cached.status, RemoteConfigFetchStatus::SuccessUsingPreFetchedData);
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(restarted.numberForKey("quality_old_device"), 3.0);

    // With 61 seconds gone the interval has passed, so a real request meets the 500 answer, and
    // the stored 3 is kept.
    clock.advance(2);
    status = 500;
    FetchOutcome failed;
    failed.fetch(restarted);
    EXPECT_EQ(failed.status, RemoteConfigFetchStatus::Error);
    EXPECT_EQ(restarted.numberForKey("quality_old_device"), 3.0);

    status = 200;
    // A JSON array is valid JSON but not the expected object with entries, so the error carries
    // the bad-answer code.
    answer = "[1,2]";
    FetchOutcome malformed;
    malformed.fetch(restarted);
    EXPECT_EQ(malformed.error->code, services::kCloudErrorBadAnswer);
}

} // namespace
