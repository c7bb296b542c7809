/*
 * Tests for the analytics layer: the JSON-lines file sink, the stored install user id, the HTTPS
 * collector sink and the Search Ads attribution handling in SCBAnalyticsManager. File tests write
 * into a fresh temporary folder, and the collector tests post to a loopback HTTP server.
 * Attribution tests build a fake platform answer from a field dictionary, run the manager's
 * attribution check against a private keychain store, and then read what ended up under
 * "SearchAdsAttribution". Parsing of attribution records and dates is also tested directly through
 * SCBSearchAdsAttribution's static helpers.
 */
#include "content/SCBAnalyticsManager.h"
#include "content/SCBAnalyticsUserId.h"
#include "content/SCBHttpsAnalyticsSink.h"
#include "content/SCBJsonLinesAnalyticsSink.h"

#include "platform/core/Uuid.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using core::Value;

// Answers the attribution request at once with the given details.
class FakeAttributionProvider : public SCBAttributionProvider {
public:
    // The provider calls the handler synchronously before returning, so a test can read the
    // keychain straight after checkSearchAdsAttribution.
    explicit FakeAttributionProvider(Value details)
        : m_details(std::move(details)) {}
    bool offersAttributionDetails() const override { return true; }
    void requestAttributionDetails(std::function<void(const Value&)> handler) override { handler(m_details); }

private:
    Value m_details;
};

// A keychain store of its own in a temporary folder.
struct TestKeychain {
    // The folder is declared before the store, so it exists when the store is built and is removed
    // only after the store is destroyed.
    testing_support::TempDir folder;
    core::KeychainStore store{folder.path() / "keychain.plist"};
};

Value details(Value::Dictionary fields) {
    // The fields are wrapped under a "Version3.1" key, which is the answer shape the attribution
    // code reads; the empty and "v" dictionaries in the record test lack this key and yield
    // nothing.
    return Value(Value::Dictionary{{"Version3.1", Value(std::move(fields))}});
}

Value::Dictionary fullAnswer() {
    return {{"iad-attribution", "true"},
            {"iad-adgroup-id", "1111"},
            {"iad-keyword", "typography"},
            {"iad-click-date", "2019-03-04T10:20:30Z"},
            {"iad-conversion-date", "2019-03-05T00:00:00Z"},
            {"iad-campaign-name", "Spring"},
            {"iad-adgroup-name", "Designers"}};
}

std::vector<nlohmann::json> readLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    // Each line must be one complete JSON object; a malformed line makes parse throw, which fails
    // the test.
    std::istringstream in(testing_support::readFile(file));
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(Analytics, EventsAndErrorsReachTheFileWithTheirParameters) {
    testing_support::TempDir folder;
    const auto file = folder.path() / "analytics.jsonl";
    TestKeychain keychain;
    SCBAnalyticsManager manager(std::make_unique<SCBJsonLinesAnalyticsSink>(file), "user-1",
                                std::make_unique<SCBNoAttributionProvider>(), keychain.store);
    manager.logEvent("App Opened");
    manager.logEvent(
        "Share",
        {{"Target", std::string("Instagram")}, {"Slab Text Count", std::int64_t(3)}, {"Quality", 7.5}});
    manager.logError("Export", "could not render", "bad size");

    const auto lines = readLines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "App Opened");
    EXPECT_EQ(lines[0]["user"], "user-1");
    // An event without parameters has no "parameters" key at all, not an empty object.
    EXPECT_FALSE(lines[0].contains("parameters"));
    EXPECT_EQ(lines[1]["parameters"]["Target"], "Instagram");
    EXPECT_EQ(lines[1]["parameters"]["Slab Text Count"], 3);
    // This checks that the int64 parameter is written as a JSON integer and not widened to a
    // float.
    EXPECT_TRUE(lines[1]["parameters"]["Slab Text Count"].is_number_integer());
    EXPECT_EQ(lines[1]["parameters"]["Quality"], 7.5);
    EXPECT_EQ(lines[2]["error"], "Export");
    EXPECT_EQ(lines[2]["message"], "could not render");
    EXPECT_EQ(lines[2]["exception"], "bad size");

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The log file must be readable and writable by its owner only (mode 0600).
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(Analytics, InstallUserIdIsARandomUuidKeptAcrossRuns) {
    testing_support::TempDir folder;
    const std::string first = SCBAnalyticsUserId::installUserId(folder.path());
    EXPECT_TRUE(core::isUuidString(first));
    EXPECT_EQ(SCBAnalyticsUserId::installUserId(folder.path()), first);
    // A damaged file is replaced by a fresh id.
    testing_support::writeFile(folder.path() / "analytics-user-id", "not an id\n");
    const std::string replaced = SCBAnalyticsUserId::installUserId(folder.path());
    EXPECT_TRUE(core::isUuidString(replaced));
    EXPECT_NE(replaced, first);
}

TEST(Analytics, APipeInPlaceOfItsFilesHoldsNothingUp) {
    testing_support::TempDir folder;
    const std::string offered = core::uuidString();
    std::string id;
    {
        testing_support::FeedingPipe pipe(folder.path() / "analytics-user-id", offered + "\n");
        id = SCBAnalyticsUserId::installUserId(folder.path());
    }
    EXPECT_TRUE(core::isUuidString(id));
    // The id offered through the pipe must not be adopted. A fresh one is made, and the next call
    // returns that same id, so it was stored as a regular file.
    ASSERT_NE(id, offered);
    EXPECT_EQ(SCBAnalyticsUserId::installUserId(folder.path()), id);

    // An event log that is a pipe with a reader gets no record (and one without would block).
    const auto log = folder.path() / "analytics.jsonl";
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    const int reader = ::open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // Because the reader is open, opening the FIFO for writing would not block, so any record
    // would become readable. The sink must write nothing.
    SCBJsonLinesAnalyticsSink(log).logEvent("user-1", "App Opened", {});
    char byte;
    // Either 0 (no writer) or -1 (no data with O_NONBLOCK) means no byte arrived; only a positive
    // count fails.
    EXPECT_LE(::read(reader, &byte, 1), 0);
    ::close(reader);
}

TEST(Analytics, CollectorMustBeHttps) {
    EXPECT_FALSE(SCBHttpsAnalyticsSink::create("http://collector.example/events", "KEY"));
    EXPECT_FALSE(SCBHttpsAnalyticsSink::create("file:///tmp/events", "KEY"));
    EXPECT_FALSE(SCBHttpsAnalyticsSink::create("collector.example", "KEY"));
    // The scheme check ignores case, while plain http, file URLs and strings with no scheme make
    // create return an empty result.
    EXPECT_TRUE(SCBHttpsAnalyticsSink::create("HTTPS://collector.example/events", "KEY"));
}

TEST(Analytics, CollectorReceivesEachRecordInOrderWithTheKeyInAHeader) {
    testing_support::LoopbackServer server;
    int answered = 0;
    server.server().Post("/events", [&](const httplib::Request&, httplib::Response& response) {
        // The first record meets a failing collector: it is dropped and the next one still goes.
        response.status = answered++ == 0 ? 500 : 204;
    });
    server.start();
    auto sink = SCBHttpsAnalyticsSink::create(server.url("/events"), "KEY");
    ASSERT_TRUE(sink);
    sink->logEvent("u", "first", {{"count", 2}});
    sink->logError("u", "E1", "broken", "");
    sink->logEvent("u", "third", {});
    sink->waitIdle();
    const auto requests = server.requests();
    // All three records reach the server, including the one that got a 500, and they arrive in the
    // order they were logged.
    ASSERT_EQ(requests.size(), 3u);
    std::vector<std::string> names;
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.headers.find("X-Api-Key")->second, "KEY");
        EXPECT_EQ(request.headers.find("Content-Type")->second, "application/json");
        const auto record = nlohmann::json::parse(request.body);
        // Error records carry their name under "error" and events under "event", so this takes
        // whichever is present.
        names.push_back(record.value("event", record.value("error", "")));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"first", "E1", "third"}));
    EXPECT_EQ(nlohmann::json::parse(requests[0].body)["parameters"]["count"], 2);

    // A collector that cannot be reached ends the wait too.
    const std::string closed = server.url("/events");
    server.stop();
    auto unreachable = SCBHttpsAnalyticsSink::create(closed, "KEY");
    unreachable->logEvent("u", "lost", {});
    // The only check is that waitIdle returns instead of hanging once the failed send is given up.
    unreachable->waitIdle();
}

TEST(Analytics, AttributionDecisionTable) {
    struct Case {
        const char* title;
        Value::Dictionary change;
        std::vector<std::string> remove;
        bool alreadyStored;
        bool writes;
    };
    // Each row changes or removes fields of the full answer, optionally pre-stores an old record,
    // and says whether a new record should be written.
    const Case cases[] = {
        {"full answer", {}, {}, false, true},
        {"attribution false", {{"iad-attribution", "false"}}, {}, false, false},
        {"attribution as a boolean", {{"iad-attribution", true}}, {}, false, true},
        {"attribution missing", {}, {"iad-attribution"}, false, false},
        {"test ad group", {{"iad-adgroup-id", "1234567890"}}, {}, false, false},
        {"record already stored", {}, {}, true, false},
        {"no keyword", {}, {"iad-keyword"}, false, false},
    };
    for (const Case& c : cases) {
        Value::Dictionary fields = fullAnswer();
        for (const auto& [key, value] : c.change)
            fields[key] = value;
        for (const auto& key : c.remove)
            fields.erase(key);
        TestKeychain keychain;
        const Value old(Value::Dictionary{{"iadKeyword", "old"}});
        if (c.alreadyStored) {
            ASSERT_TRUE(keychain.store.setValue(old, "SearchAdsAttribution").ok());
        }
        auto provider = std::make_unique<FakeAttributionProvider>(details(fields));
        // No sink is passed, since the attribution check writes only to the keychain here.
        SCBAnalyticsManager manager(nullptr, "u", std::move(provider), keychain.store);
        manager.checkSearchAdsAttribution();
        const Value stored = keychain.store.valueForKey("SearchAdsAttribution");
        if (c.writes) {
            EXPECT_EQ(stored["iadKeyword"], Value("typography")) << c.title;
            EXPECT_EQ(stored["logged"], Value(false)) << c.title;
            ASSERT_TRUE(stored["iadClickDate"].date()) << c.title;
            // 1551694830 seconds since 1970 is the "2019-03-04T10:20:30Z" click date from the full
            // answer.
            EXPECT_EQ(stored["iadClickDate"].date()->timeIntervalSince1970, 1551694830.0);
        } else if (c.alreadyStored) {
            // An existing record is left untouched even though the answer itself would qualify.
            EXPECT_EQ(stored, old) << c.title;
        } else {
            EXPECT_TRUE(stored.isNull()) << c.title;
        }
    }
}

TEST(Analytics, AttributionRecordFields) {
    const Value full = *SCBSearchAdsAttribution::attributionRecord(details(fullAnswer()), false);
    EXPECT_EQ(full["iadKeyword"], Value("typography"));
    ASSERT_TRUE(full["iadClickDate"].date());
    EXPECT_EQ(full["iadClickDate"].date()->timeIntervalSince1970, 1551694830.0);
    EXPECT_EQ(full["iadConversionDate"].date()->timeIntervalSince1970, 1551744000.0);
    EXPECT_EQ(full["iadCampaignName"], Value("Spring"));
    EXPECT_EQ(full["iadAdgroupName"], Value("Designers"));
    EXPECT_EQ(full["logged"], Value(false));

    Value::Dictionary partial = fullAnswer();
    // An empty keyword is stored as "Blank Keyword", and a click date not in the strict ISO form
    // is dropped from the record without rejecting it.
    partial["iad-keyword"] = "";
    partial["iad-click-date"] = "04/03/2019 10:20";
    partial.erase("iad-adgroup-name");
    const Value record = *SCBSearchAdsAttribution::attributionRecord(details(partial), false);
    EXPECT_EQ(record["iadKeyword"], Value("Blank Keyword"));
    EXPECT_FALSE(record.contains("iadClickDate"));
    EXPECT_TRUE(record.contains("iadConversionDate"));
    // A missing ad group name leaves its key out, while the other fields stay.
    EXPECT_FALSE(record.contains("iadAdgroupName"));
    EXPECT_TRUE(record.contains("iadCampaignName"));

    // Answers that carry nothing usable.
    EXPECT_FALSE(SCBSearchAdsAttribution::attributionRecord(Value(), false));
    EXPECT_FALSE(SCBSearchAdsAttribution::attributionRecord(Value(Value::Dictionary{}), false));
    EXPECT_FALSE(SCBSearchAdsAttribution::attributionRecord(Value(Value::Dictionary{{"v", "text"}}), false));
}

TEST(Analytics, AttributionDates) {
    // Only "YYYY-MM-DDTHH:MM:SSZ" with nothing after the Z parses. A missing Z, a space instead of
    // T, trailing text and the empty string all give no date.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"2019-03-04T10:20:30Z", 1551694830.0},     {"1970-01-01T00:00:00Z", 0.0},
        {"2019-03-04T10:20:30", std::nullopt},      {"2019-03-04 10:20:30Z", std::nullopt},
        {"2019-03-04T10:20:30Zjunk", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const auto date = SCBSearchAdsAttribution::parseAttributionDate(text);
        EXPECT_EQ(date.has_value(), expected.has_value()) << text;
        if (date && expected) {
            EXPECT_EQ(date->timeIntervalSince1970, *expected) << text;
        }
    }
}

TEST(Analytics, NoAttributionRequestWhenThePlatformOffersNone) {
    TestKeychain keychain;
    SCBAnalyticsManager manager(nullptr, "u", std::make_unique<SCBNoAttributionProvider>(), keychain.store);
    manager.checkSearchAdsAttribution();
    // With a provider that offers no details, the check stores nothing at all.
    EXPECT_FALSE(keychain.store.has("SearchAdsAttribution"));
}

} // namespace
