/*
 * Tests the catalogues SCBContentManager fetches from the cloud through the CloudTest fixture.
 * These are the stock backgrounds with their seasonal Christmas set, the background-child parser,
 * quotes, the locale-dependent default search keyword and the privacy-policy version. Each test
 * seeds nodes with setNode, sets online, and clears the shared object cache so the next request
 * reaches the fixture. It then runs the main loop until the completion block fires. A manual clock
 * sets the date that decides whether the seasonal campaign is active.
 */
#include "content/SCBBackgroundImageObject.h"
#include "content/SCBContentManager.h"
#include "tests/content/CloudFixture.h"
#include "tests/support/TestSupport.h"

#include <ctime>

namespace {

using cloud_testing::CloudTest;
using testing_support::runMainUntil;

// Noon on the 15th of the month of 2026, local time.
core::Date midMonth(int month) {
    // tm_year counts from 1900, and tm_isdst of -1 lets mktime decide daylight saving, so the
    // result is local noon whatever the season.
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = month - 1;
    local.tm_mday = 15;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    return core::Date{static_cast<double>(std::mktime(&local))};
}

// Builds one JSON member keyed by id for a Backgrounds node, with file and thumbnail URLs ending
// in the same file name and isActive set to true.
std::string child(const std::string& id, const std::string& file, int order, bool isNew = false) {
    return "\"" + id + R"(":{"objectId":")" + id +
           R"(","backgroundFileURL":"https://cdn.example/Backgrounds/)" + file +
           R"(","backgroundThumbnailURL":"https://cdn.example/t/)" + file + R"(","order":)" +
           std::to_string(order) + R"(,"isNew":)" + (isNew ? "true" : "false") + R"(,"isActive":true})";
}

class CloudCatalogueTest : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        // The seasonal image and thumbnail URLs are built from this base.
        core::Config::shared().set("content.seasonalBaseURL", core::Value("https://content.example/"));
    }

    // Records how many times the block ran, together with the last list and error it was given.
    template <typename Result> struct Outcome {
        int calls = 0;
        std::optional<Result> result;
        std::optional<core::Error> error;
    };
    Outcome<SCBContentManager::BackgroundList> backgrounds() {
        Outcome<SCBContentManager::BackgroundList> outcome;
        SCBContentManager::getAppStockImagesWithCompletionBlock([&](auto list, auto error) {
            ++outcome.calls;
            outcome.result = std::move(list);
            outcome.error = std::move(error);
        });
        // Fails the test if runMainUntil returns before the block has run.
        EXPECT_TRUE(runMainUntil([&] { return outcome.calls > 0; }));
        return outcome;
    }
};

TEST_F(CloudCatalogueTest, BackgroundsBySeasonSkipListAndOrder) {
    core::ManualClockScope clock;
    // Of the four children, only c (10.jpg, order 0) and b (72.jpg, order 5, new) survive. They
    // come sorted by order, so c precedes b.
    setNode("Backgrounds", "{" + child("b", "72.jpg", 5, true) + "," + child("a", "x/73.jpg", 1) + "," +
                               child("c", "10.jpg", 0) + "," + child("d", "99.jpg", 2) + "}");
    struct Case {
        int month;
        bool seasonal;
    };
    // December and January fall inside the campaign, while February and November do not.
    for (const Case c : {Case{12, true}, Case{1, true}, Case{2, false}, Case{11, false}}) {
        clock.clock().setDate(midMonth(c.month));
        EXPECT_EQ(SCBContentManager::isChristmasCampaignActive(), c.seasonal) << c.month;
        auto outcome = backgrounds();
        ASSERT_TRUE(outcome.result) << c.month;
        const auto& list = *outcome.result;
        // In season, 24 Christmas entries come before the two cloud entries.
        ASSERT_EQ(list.size(), c.seasonal ? 26u : 2u) << c.month;
        if (c.seasonal) {
            // Identifier k+1 maps to the picture number at position k, which is not sequential.
            const int pictures[] = {2,  1,  11, 3,  5,  4,  7,  8,  9,  10, 16, 18,
                                    17, 14, 15, 13, 12, 26, 20, 19, 21, 22, 23, 25};
            for (int k = 0; k < 24; ++k) {
                EXPECT_EQ(list[k]->identifier, "Christmas-bg-" + std::to_string(k + 1));
                // Orders run from -480 for the first entry to -20 for the 24th, all below the
                // cloud orders, so the seasonal entries stay ahead.
                EXPECT_EQ(list[k]->order, -20 * (24 - k));
                EXPECT_EQ(list[k]->imageURL, "https://content.example/Backgrounds/Christmas/Christmas" +
                                                 std::to_string(pictures[k]) + ".jpg");
                EXPECT_EQ(list[k]->thumbnailImageURL,
                          "https://content.example/Backgrounds/Christmas/Christmas" +
                              std::to_string(pictures[k]) + "_thumbnail.jpg");
                EXPECT_EQ(list[k]->imageSource, SCBStockImagesSourceBundle);
            }
        }
        // 73 and 99 are no longer offered; 72 is.
        const auto& c10 = list[list.size() - 2];
        const auto& c72 = list.back();
        EXPECT_EQ(c10->identifier, "c");
        EXPECT_EQ(c72->identifier, "b");
        EXPECT_TRUE(c72->isNew);
        EXPECT_EQ(c72->order, 5);
        EXPECT_EQ(c72->imageSource, SCBStockImagesSourceBundle);
        EXPECT_EQ(c72->thumbnailImageURL, "https://cdn.example/t/72.jpg");
    }

    // An error in December gives the error alone.
    clock.clock().setDate(midMonth(12));
    // Going offline and clearing the cache makes the fetch fail. Even in December the seasonal set
    // is then not returned on its own.
    online = false;
    net::ObjectCache::shared().removeAllObjects();
    auto failed = backgrounds();
    EXPECT_FALSE(failed.result);
    ASSERT_TRUE(failed.error);
}

TEST_F(CloudCatalogueTest, BackgroundChildrenOfTheWrongShapeAreLeftOut) {
    // The entries are a null, a number, a non-string URL, a missing thumbnail, an invalid URL, and
    // one valid entry whose optional fields have the wrong types.
    const auto value =
        core::Value::fromJson(R"([null, 5, {"backgroundFileURL":7}, {"backgroundFileURL":"https://h/1.jpg"},
        {"backgroundFileURL":"not a url","backgroundThumbnailURL":"x"},
        {"backgroundFileURL":"https://h/2.jpg","backgroundThumbnailURL":"https://h/2t.jpg","order":"3","isNew":"yes","objectId":4}])");
    ASSERT_TRUE(value);
    auto list = SCBContentManager::backgroundsFromValue(*value, false);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->imageURL, "https://h/2.jpg");
    // Wrongly typed order, isNew and objectId are read as 0, false and absent rather than
    // rejecting the entry.
    EXPECT_EQ(list[0]->order, 0);
    EXPECT_FALSE(list[0]->isNew);
    EXPECT_FALSE(list[0]->identifier);

    // With an empty base URL no seasonal entries are built.
    core::Config::shared().set("content.seasonalBaseURL", core::Value(""));
    EXPECT_TRUE(SCBContentManager::seasonalBackgrounds().empty());
}

TEST_F(CloudCatalogueTest, QuotesKeywordAndVersion) {
    // q3 has no quoteText and is dropped, and the non-ASCII quote is kept as it stands.
    setNode(
        "Quotes",
        R"({"q1":{"quoteText":"Carpe diem","isActive":true},"q2":{"quoteText":"日本語","isActive":true},"q3":{"isActive":true}})");
    std::optional<std::vector<std::string>> quotes;
    SCBContentManager::getQuoteswithCompletionBlock(
        [&](auto list, auto) { quotes = list.value_or(std::vector<std::string>{"failed"}); });
    ASSERT_TRUE(runMainUntil([&] { return quotes.has_value(); }));
    EXPECT_EQ(*quotes, (std::vector<std::string>{"Carpe diem", "日本語"}));

    struct KeywordCase {
        const char* lang;
        const char* node; // the node's JSON, or none
        std::optional<std::string> keyword;
    };
    // The locale picks the node: en_US reads US and de_DE reads DE, while C reads neither and
    // gives no keyword without an error. An empty keyword, a missing key or a null node also give
    // no keyword.
    const KeywordCase keywordCases[] = {{"en_US.UTF-8", R"({"Keyword":"beach"})", "beach"},
                                        {"en_US.UTF-8", R"({"Keyword":""})", std::nullopt},
                                        {"en_US.UTF-8", R"({"Other":1})", std::nullopt},
                                        {"en_US.UTF-8", "null", std::nullopt},
                                        {"de_DE", R"({"Keyword":"Wald"})", "Wald"},
                                        {"C", R"({"Keyword":"never asked"})", std::nullopt}};
    for (const auto& c : keywordCases) {
        testing_support::ScopedEnv lang("LC_ALL", c.lang);
        // Clearing the cache each round makes the request read the node just set.
        net::ObjectCache::shared().removeAllObjects();
        setNode("Settings/DefaultImageSearch/US", c.node);
        setNode("Settings/DefaultImageSearch/DE", c.node);
        int calls = 0;
        // Starting at "unset" shows whether the block assigned the keyword at all.
        std::optional<std::string> keyword = "unset";
        std::optional<core::Error> error;
        SCBContentManager::getDefaultSearchImageKeywordForUserWithCompletionBlock([&](auto k, auto e) {
            ++calls;
            keyword = k;
            error = e;
        });
        ASSERT_TRUE(runMainUntil([&] { return calls > 0; })) << c.lang << " " << c.node;
        EXPECT_FALSE(error) << c.node;
        EXPECT_EQ(keyword, c.keyword) << c.lang << " " << c.node;
    }

    struct VersionCase {
        const char* node;
        bool online;
        int version;
    };
    // The version is read when present, is 0 when the key or node is missing, and is -1 with an
    // error when offline.
    for (const auto& c : {VersionCase{R"({"Version":3})", true, 3}, VersionCase{R"({"Other":3})", true, 0},
                          VersionCase{"null", true, 0}, VersionCase{R"({"Version":3})", false, -1}}) {
        net::ObjectCache::shared().removeAllObjects();
        setNode("Settings/PrivacyPolicyAndToU", c.node);
        online = c.online;
        // -2 separates a block that never ran from the real answers 0 and -1.
        int calls = 0, version = -2;
        std::optional<core::Error> error;
        SCBContentManager::getPrivacyPolicyAndToUVersionWithCompletionBlock([&](int v, auto e) {
            ++calls;
            version = v;
            error = e;
        });
        ASSERT_TRUE(runMainUntil([&] { return calls > 0; })) << c.node;
        EXPECT_EQ(version, c.version) << c.node;
        EXPECT_EQ(error.has_value(), !c.online) << c.node;
    }
}

} // namespace
