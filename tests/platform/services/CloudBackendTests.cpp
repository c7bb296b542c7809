#include "platform/core/Clock.h"
#include "platform/net/HttpClient.h"
#include "platform/services/CloudBackend.h"
#include "platform/services/CloudError.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using testing_support::LoopbackServer;
using testing_support::runMainUntil;

struct SignInOutcome {
    int calls = 0;
    std::optional<services::CloudUser> user;
    std::optional<core::Error> error;
    services::CloudBackend::SignInCompletion block() {
        return [this](std::optional<services::CloudUser> u, std::optional<core::Error> e) {
            ++calls;
            user = std::move(u);
            error = std::move(e);
        };
    }
};

struct ReadOutcome {
    int calls = 0;
    std::optional<core::Value> value;
    std::optional<core::Error> error;
    void read(services::CloudBackend& backend, const services::DatabaseQuery& query) {
        backend.observeSingleEvent(
            query,
            [this](const core::Value& v) {
                ++calls;
                value = v;
            },
            [this](const core::Error& e) {
                ++calls;
                error = e;
            });
    }
};

class CloudBackendTest : public testing::Test {
protected:
    void SetUp() override {
        server.server().Post("/signin", [this](const httplib::Request& request, httplib::Response& response) {
            if (holdSignIn) gate.wait();
            auto body = core::Value::fromJson(request.body);
            if (!body || (*body)["password"].stringOr("") != "fourteen-chars" ||
                request.get_param_value("key") != "k&y") {
                response.status = 400;
                response.set_content(R"({"error":{"code":400,"message":"INVALID_PASSWORD"}})",
                                     "application/json");
                return;
            }
            response.set_content(tokenAnswer, "application/json");
        });
        server.server().Get(
            R"(/db/.*)", [this](const httplib::Request& request, httplib::Response& response) {
                if (request.get_param_value("auth") != "t/k+n") {
                    response.status = 401;
                    return;
                }
                if (request.path == "/db/Quotes.json")
                    response.set_content(R"({"q1":{"quoteText":"Hi","isActive":true}})", "application/json");
                else if (request.path == "/db/Empty.json")
                    response.set_content("null", "application/json");
                else if (request.path == "/db/Forbidden.json")
                    response.status = 403;
                else if (request.path == "/db/Broken.json")
                    response.set_content("{not json", "application/json");
                else
                    response.status = 500;
            });
        server.start();
        options.authURL = server.url("/signin");
        options.databaseURL = server.url("/db/");
        options.apiKey = "k&y";
    }
    void TearDown() override {
        gate.release();
        client.cancelAll();
        runMainUntil([this] { return client.tasks().empty(); });
    }
    void signIn(services::CloudBackend& backend) {
        SignInOutcome outcome;
        backend.signIn("app@example.com", "fourteen-chars", outcome.block());
        ASSERT_TRUE(runMainUntil([&] { return outcome.calls > 0; }));
        ASSERT_TRUE(outcome.user) << outcome.error->description;
    }

    std::string tokenAnswer =
        R"({"localId":"u1","email":"app@example.com","idToken":"t/k+n","expiresIn":"3600"})";
    std::atomic<bool> holdSignIn{false};
    testing_support::Gate gate;
    LoopbackServer server;
    net::HttpClient client;
    services::CloudBackendOptions options;
};

TEST_F(CloudBackendTest, SignInGivesAUserAfterReturnAndSendsTheAccount) {
    services::CloudBackend backend(options, client);
    EXPECT_FALSE(backend.currentUser());
    SignInOutcome outcome;
    backend.signIn("app@example.com", "fourteen-chars", outcome.block());
    EXPECT_EQ(outcome.calls, 0);
    ASSERT_TRUE(runMainUntil([&] { return outcome.calls > 0; }));
    ASSERT_TRUE(outcome.user);
    EXPECT_EQ(outcome.user->uid, "u1");
    EXPECT_FALSE(outcome.error);
    ASSERT_TRUE(backend.currentUser());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    auto body = core::Value::fromJson(requests[0].body);
    EXPECT_EQ((*body)["email"].stringOr(""), "app@example.com");
    EXPECT_TRUE((*body)["returnSecureToken"].boolOr(false));
}

TEST_F(CloudBackendTest, SignInFailures) {
    services::CloudBackend backend(options, client);
    SignInOutcome refused;
    backend.signIn("app@example.com", "wrong", refused.block());
    ASSERT_TRUE(runMainUntil([&] { return refused.calls > 0; }));
    EXPECT_EQ(refused.error->code, services::kCloudErrorSignInFailed);

    tokenAnswer = R"({"email":"app@example.com"})"; // success without a user
    SignInOutcome noUser;
    backend.signIn("app@example.com", "fourteen-chars", noUser.block());
    ASSERT_TRUE(runMainUntil([&] { return noUser.calls > 0; }));
    EXPECT_EQ(noUser.error->code, services::kCloudErrorSignInFailed);
    EXPECT_FALSE(backend.currentUser());

    services::CloudBackend unconfigured(services::CloudBackendOptions{}, client);
    SignInOutcome none;
    unconfigured.signIn("app@example.com", "fourteen-chars", none.block());
    EXPECT_EQ(none.calls, 0);
    ASSERT_TRUE(runMainUntil([&] { return none.calls > 0; }));
    EXPECT_EQ(none.error->code, services::kCloudErrorNotConfigured);
}

TEST_F(CloudBackendTest, SignInTimesOutOnceByTheClock) {
    core::ManualClockScope clock;
    holdSignIn = true;
    services::CloudBackend backend(options, client);
    SignInOutcome outcome;
    backend.signIn("app@example.com", "fourteen-chars", outcome.block());
    ASSERT_TRUE(gate.waitForWaiting(1));
    clock.advance(14.9);
    EXPECT_EQ(outcome.calls, 0);
    clock.advance(0.1);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.error->code, services::kCloudErrorSignInTimedOut);
    TearDown(); // lets the held answer go
    runMainUntil([] { return false; }, 0.2);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(backend.currentUser());
}

TEST_F(CloudBackendTest, TheUserEndsWithItsToken) {
    core::ManualClockScope clock;
    services::CloudBackend backend(options, client);
    signIn(backend);
    clock.advance(3600 - 61);
    EXPECT_TRUE(backend.currentUser());
    clock.advance(2);
    EXPECT_FALSE(backend.currentUser());
}

TEST_F(CloudBackendTest, ReadsSendTheTokenAndFilterAndEncodeThePath) {
    services::CloudBackend backend(options, client);
    signIn(backend);
    ReadOutcome quotes;
    quotes.read(backend, {"Quotes", "isActive", core::Value(true)});
    EXPECT_EQ(quotes.calls, 0);
    ASSERT_TRUE(runMainUntil([&] { return quotes.calls > 0; }));
    ASSERT_TRUE(quotes.value);
    EXPECT_EQ((*quotes.value)["q1"]["quoteText"].stringOr(""), "Hi");
    const auto request = server.requests().back();
    EXPECT_EQ(request.target.substr(0, request.target.find('?')), "/db/Quotes.json");
    EXPECT_NE(request.target.find("orderBy=%22isActive%22&equalTo=true"), std::string::npos)
        << request.target;

    ReadOutcome odd;
    odd.read(backend, {"Settings/Default Image#Search/a&b"});
    ASSERT_TRUE(runMainUntil([&] { return odd.calls > 0; }));
    EXPECT_EQ(server.requests().back().path, "/db/Settings/Default Image#Search/a&b.json");
}

TEST_F(CloudBackendTest, ReadOutcomes) {
    services::CloudBackend backend(options, client);
    ReadOutcome early;
    early.read(backend, {"Quotes"});
    ASSERT_TRUE(runMainUntil([&] { return early.calls > 0; }));
    EXPECT_EQ(early.error->code, services::kCloudErrorPermissionDenied);

    signIn(backend);
    struct Case {
        const char* path;
        int error; // 0: a value
    };
    const Case cases[] = {{"Empty", 0},
                          {"Forbidden", services::kCloudErrorPermissionDenied},
                          {"Broken", services::kCloudErrorBadAnswer},
                          {"Other", services::kCloudErrorServerError},
                          {"Settings/../Quotes", services::kCloudErrorBadPath}};
    for (const auto& c : cases) {
        ReadOutcome outcome;
        outcome.read(backend, {c.path});
        ASSERT_TRUE(runMainUntil([&] { return outcome.calls > 0; })) << c.path;
        EXPECT_EQ(outcome.calls, 1);
        if (c.error == 0) {
            ASSERT_TRUE(outcome.value) << c.path;
            EXPECT_TRUE(outcome.value->isNull());
        } else {
            ASSERT_TRUE(outcome.error) << c.path;
            EXPECT_EQ(outcome.error->code, c.error) << c.path;
        }
    }
}

TEST_F(CloudBackendTest, RemovedObserversNeverRun) {
    services::CloudBackend backend(options, client);
    signIn(backend);
    ReadOutcome removed, kept;
    const services::DatabaseQuery query{"Quotes", "isActive", core::Value(true)};
    removed.read(backend, query);
    kept.read(backend, {"Quotes"});
    backend.removeAllObservers(query);
    ASSERT_TRUE(runMainUntil([&] { return kept.calls > 0; }));
    runMainUntil([] { return false; }, 0.2);
    EXPECT_EQ(removed.calls, 0);
}

} // namespace
