/*
 * Tests the manager's cached cloud read against the fixture's server: each outcome of a read,
 * answers from the cache, and the time-out. A read may answer inside the call, when offline or
 * cached, or later on the main queue after a sign-in and a node request. A manual clock means
 * cache lifetimes and the time-out move only when a test advances it. Server requests take real
 * time and are awaited with runMainUntil.
 */
#include "content/SCBFirebaseManager.h"
#include "foundation/QRVErrors.h"
#include "tests/content/CloudFixture.h"

namespace {

using cloud_testing::CloudTest;
using testing_support::runMainUntil;

// calls shows both whether the completion has run yet and that it ran only once; each run
// overwrites value and error.
struct Read {
    int calls = 0;
    std::optional<core::Value> value;
    std::optional<core::Error> error;
    SCBFirebaseManager::QueryCompletion block() {
        return [this](std::optional<core::Value> v, std::optional<core::Error> e) {
            ++calls;
            value = std::move(v);
            error = std::move(e);
        };
    }
};

class FirebaseManagerTest : public CloudTest {
protected:
    Read read(const std::string& path, int lifetime = 100, bool filter = true) {
        Read outcome;
        SCBFirebaseManager::cachedQueryWithClassName(path, lifetime, filter, outcome.block());
        return outcome;
    }
    // Reads and waits (real time) for the completion.
    Read readAndWait(const std::string& path, int lifetime = 100, bool filter = true) {
        Read outcome;
        SCBFirebaseManager::cachedQueryWithClassName(path, lifetime, filter, outcome.block());
        EXPECT_TRUE(runMainUntil([&] { return outcome.calls > 0; })) << path;
        return outcome;
    }
};

TEST_F(FirebaseManagerTest, CacheKeyEncodesEverythingButLettersAndDigits) {
    EXPECT_EQ(SCBFirebaseManager::cacheKeyForPath("Settings/DefaultImageSearch/US"),
              "Settings%2FDefaultImageSearch%2FUS");
    EXPECT_EQ(SCBFirebaseManager::lifetimeDefaultsKey("Quotes"),
              "kCLVLastCacheDurationForFirebaseQuery_Quotes");
}

TEST_F(FirebaseManagerTest, OutcomesOfARead) {
    core::ManualClockScope clock;
    setNode("Node", R"({"a":{"quoteText":"x","isActive":true}})");
    setNode("Empty", "null");

    // Offline with nothing cached: at once, before returning, and nothing is sent.
    online = false;
    // With no connection and nothing cached, the completion runs inside the call and the server
    // sees no request.
    Read offline = read("Node");
    ASSERT_EQ(offline.calls, 1);
    EXPECT_EQ(offline.error->code, 0);
    EXPECT_EQ(offline.error->description, "The internet connection appears to be offline.");
    EXPECT_EQ(server.requestCount(), 0u);
    online = true;

    // Sign-in refused.
    refuseSignIn = true;
    Read refused = read("Node");
    EXPECT_EQ(refused.calls, 0);
    ASSERT_TRUE(runMainUntil([&] { return refused.calls > 0; }));
    EXPECT_EQ(refused.error->code, 0);
    EXPECT_EQ(refused.error->description, "Authentication couldn't be completed");
    refuseSignIn = false;

    // The database refuses the read: its own error.
    Read cancelled = readAndWait("Missing");
    EXPECT_EQ(cancelled.error->domain, "cloud");

    // The node holds nothing: none and none, and nothing is cached.
    Read empty = readAndWait("Empty");
    EXPECT_FALSE(empty.value);
    EXPECT_FALSE(empty.error);
    EXPECT_FALSE(SCBFirebaseManager::isQueryCachedWithClassName("Empty"));

    // A value: cached with its lifetime, which is remembered.
    Read value = readAndWait("Node", 100);
    ASSERT_TRUE(value.value);
    EXPECT_EQ((*value.value)["a"]["quoteText"].stringOr(""), "x");
    EXPECT_TRUE(SCBFirebaseManager::isQueryCachedWithClassName("Node"));
    EXPECT_EQ(core::UserDefaults::standard().integerForKey(
                  SCBFirebaseManager::lifetimeDefaultsKey(SCBFirebaseManager::cacheKeyForPath("Node"))),
              100);
    EXPECT_NE(server.requests().back().target.find("orderBy=%22isActive%22&equalTo=true"), std::string::npos);

    // Every completion ran exactly once.
    runMainUntil([] { return false; }, 0.1);
    for (const Read* outcome : {&offline, &refused, &cancelled, &empty, &value})
        EXPECT_EQ(outcome->calls, 1);
}

TEST_F(FirebaseManagerTest, CachedValuesAnswerAtOnceUntilTheLifetimeChanges) {
    core::ManualClockScope clock;
    setNode("Node", R"({"k":1})");
    ASSERT_TRUE(readAndWait("Node", 100).value);
    const std::size_t sent = requestsFor("/db/Node.json");

    Read cached = read("Node", 100);
    ASSERT_EQ(cached.calls, 1); // before returning
    EXPECT_EQ((*cached.value)["k"].intOr(0), 1);
    online = false;
    Read offlineCached = read("Node", 100);
    ASSERT_EQ(offlineCached.calls, 1);
    EXPECT_TRUE(offlineCached.value);
    online = true;
    EXPECT_EQ(requestsFor("/db/Node.json"), sent);

    // Another caller with another lifetime throws the entry away and asks again.
    setNode("Node", R"({"k":2})");
    // 50 differs from the stored 100, so the entry is dropped and the node is fetched again: k
    // becomes 2 and exactly one request is added.
    Read other = read("Node", 50);
    EXPECT_EQ(other.calls, 0);
    ASSERT_TRUE(runMainUntil([&] { return other.calls > 0; }));
    EXPECT_EQ((*other.value)["k"].intOr(0), 2);
    EXPECT_EQ(requestsFor("/db/Node.json"), sent + 1);

    // The entry expires with its lifetime.
    clock.advance(51);
    EXPECT_FALSE(SCBFirebaseManager::isQueryCachedWithClassName("Node"));
}

TEST_F(FirebaseManagerTest, TimeOutCountsFromTheEndOfTheSignInAndWinsOnce) {
    core::ManualClockScope clock;
    setNode("Node", R"({"late":true})");
    hold("signin");
    hold("Node");
    // Both routes are held, so the test decides how long the sign-in and the node request each
    // take.
    Read outcome = read("Node");
    ASSERT_TRUE(waitUntilHolding("signin"));
    clock.advance(10); // a slow sign-in
    EXPECT_EQ(outcome.calls, 0);
    // release clears held, so Node is held again before the sign-in reply lets the node request
    // reach the server.
    release();
    hold("Node");
    ASSERT_TRUE(waitUntilHolding("Node"));
    runMainUntil([] { return false; }, 0.05);
    // Ten seconds of sign-in plus 14.9 would already exceed 15 if the time-out counted from the
    // start of the read; it fires only 15 s after the sign-in ended.
    clock.advance(14.9);
    EXPECT_EQ(outcome.calls, 0);
    clock.advance(0.1);
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.error->code, 0);
    EXPECT_EQ(outcome.error->description, "Time out!");

    release(); // the answer comes too late: no second completion, nothing cached
    runMainUntil([] { return false; }, 0.2);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(SCBFirebaseManager::isQueryCachedWithClassName("Node"));
}

TEST_F(FirebaseManagerTest, ASignInThatNeverAnswersEndsWithTheSignInError) {
    core::ManualClockScope clock;
    hold("signin");
    // Here the sign-in never answers, and after 15 s the read ends with the authentication error
    // rather than the time-out message.
    Read outcome = read("Node");
    ASSERT_TRUE(waitUntilHolding("signin"));
    clock.advance(15);
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.error->description, "Authentication couldn't be completed");
}

} // namespace
