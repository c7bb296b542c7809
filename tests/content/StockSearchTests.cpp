/*
 * Tests the stock image search in SCBContentManager against a loopback HTTP server that imitates
 * the Pixabay and Unsplash endpoints, with the answer chosen by the query text or by a flag. SetUp
 * registers the routes, points the shared configuration at the server and empties the shared
 * object cache, so no test starts with cached answers. Each search goes through run(), which
 * starts it with a recording completion and pumps the main loop until that completion fires.
 * requestsTo() reads back what the server received, which is how a test tells a cached answer from
 * a fresh request.
 */
#include "content/SCBBackgroundImageObject.h"
#include "content/SCBContentManager.h"
#include "foundation/QRVErrors.h"
#include "platform/core/Clock.h"
#include "platform/core/Config.h"
#include "platform/core/Dispatch.h"
#include "platform/net/ObjectCache.h"
#include "platform/net/Reachability.h"
#include "platform/net/Url.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using List = SCBContentManager::BackgroundList;
using testing_support::runMainUntil;

// Loads a canned answer, by file name, from the answers folder of the test data.
std::string fixture(const std::string& name) {
    return testing_support::readFile(testing_support::testData("answers/" + name));
}

// Replaces every occurrence, resuming after the inserted text so a replacement that itself
// contains the pattern is not rescanned; for example ("{{api}}x{{api}}", "{{api}}", "u/") replaces
// at 0, then finds the next match at 3 and gives "u/xu/".
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Records what the completion delivered: how many times it ran, whether it ran on the main thread,
// and the last list and error it received.
struct Search {
    int calls = 0;
    bool onMain = false;
    std::optional<List> list;
    std::optional<core::Error> error;
    // The completion captures this, so it writes into this Search object; each call bumps the
    // count and overwrites the list and error.
    SCBContentManager::BackgroundsCompletion block() {
        return [this](std::optional<List> l, std::optional<core::Error> e) {
            ++calls;
            onMain = core::isMainThread();
            list = std::move(l);
            error = std::move(e);
        };
    }
};

class StockSearchTest : public testing::Test {
protected:
    void SetUp() override {
        // The Pixabay route picks its answer from the q parameter: "slow" blocks first, "error"
        // gives a 503 page, "identical" a plain-text rate-limit message, "binary" a JSON-like body
        // with bytes that are not text, "notjson" an HTML page, and any other query the fixture.
        server.server().Get(
            "/pixabay/api/", [this](const httplib::Request& request, httplib::Response& response) {
                const std::string q = request.get_param_value("q");
                // Holds this server thread until the gate is released; the timeout test depends on
                // this, and TearDown releases it so the handler can finish.
                if (q == "slow") gate.wait();
                if (q == "error") {
                    response.status = 503;
                    response.set_content("<html>Service Unavailable</html>", "text/html");
                } else if (q == "identical") {
                    response.set_content("[ERROR 429] Identical Requests MUST be cached!", "text/plain");
                } else if (q == "binary") {
                    response.set_content(std::string("{\"hits\":[\xff\xfe]}"), "application/json");
                } else if (q == "notjson") {
                    response.set_content("<html>hello</html>", "text/html");
                } else {
                    response.set_content(fixture("pixabay-search.json"), "application/json");
                }
            });
        // The fixture's {{api}} placeholders become this server's /unsplash/ address, so the
        // download links in the answer point back at this server.
        server.server().Get("/unsplash/search/photos",
                            [this](const httplib::Request&, httplib::Response& response) {
                                response.set_content(replaced(fixture("unsplash-search.json"), "{{api}}",
                                                              server.url("/unsplash/")),
                                                     "application/json");
                            });
        server.server().Get("/unsplash/photos/random",
                            [this](const httplib::Request&, httplib::Response& response) {
                                // When failRandom is set, the random route answers 500 with no
                                // body.
                                if (failRandom) {
                                    response.status = 500;
                                    return;
                                }
                                response.set_content(replaced(fixture("unsplash-random.json"), "{{api}}",
                                                              server.url("/unsplash/")),
                                                     "application/json");
                            });
        // Matches any photo's download path, with or without a trailing slash.
        server.server().Get(R"(/unsplash/photos/[^/]+/download/?)",
                            [](const httplib::Request&, httplib::Response& response) {
                                response.set_content("{}", "application/json");
                            });
        server.start();
        // The code under test reads every endpoint and credential from the shared configuration,
        // so setting them here sends all requests to the loopback server; the site address appears
        // only in attribution links.
        auto& config = core::Config::shared();
        config.set("stock.pixabayURL", core::Value(server.url("/pixabay/api/")));
        config.set("stock.pixabayKey", core::Value("pixabay-KEY-secret"));
        config.set("stock.unsplashURL", core::Value(server.url("/unsplash/")));
        config.set("stock.unsplashClientId", core::Value("unsplash-CLIENT-secret"));
        config.set("stock.unsplashSiteURL", core::Value("https://site.example"));
        // Emptied so that an answer cached by an earlier test cannot satisfy a search in this one.
        net::ObjectCache::shared().removeAllObjects();
    }
    void TearDown() override {
        // Releases a handler still blocked on "slow", then runs the main loop for 0.05 so late
        // completions are delivered before the reachability override is cleared.
        gate.release();
        runMainUntil([] { return false; }, 0.05);
        net::Reachability::shared().setStatusProvider({});
    }

    // Starts the search, checks that the completion has not run yet, then waits on the main loop
    // for it; both checks hold even for cache hits.
    Search run(const std::function<void(SCBContentManager::BackgroundsCompletion)>& start) {
        Search search;
        start(search.block());
        EXPECT_EQ(search.calls, 0); // never before returning, cache hits included
        EXPECT_TRUE(runMainUntil([&] { return search.calls > 0; }));
        EXPECT_TRUE(search.onMain);
        return search;
    }
    // The defaults of page 1 and 48 per page match the cache keys that ErrorMapping looks up.
    Search pixabay(const std::string& query, int page = 1, int count = 48) {
        return run([&](auto block) {
            SCBContentManager::searchPixabayImageWithSearchQuery(query, page, count, block);
        });
    }
    // A missing or empty term asks for random photos instead of a search.
    Search unsplash(std::optional<std::string> term, int page = 1, int count = 48) {
        return run([&](auto block) {
            SCBContentManager::searchUnsplashImageWithSearchTerm(term, page, count, block);
        });
    }
    // Compares the path exactly, so query parameters are ignored but a trailing slash counts.
    std::vector<testing_support::RecordedRequest> requestsTo(const std::string& path) const {
        std::vector<testing_support::RecordedRequest> found;
        for (auto& request : server.requests())
            if (request.path == path) found.push_back(request);
        return found;
    }

    testing_support::Gate gate;
    bool failRandom = false;
    testing_support::LoopbackServer server;
};

// Pins the exact request addresses and cache keys. The cache keys leave out the key and client id;
// the Pixabay key is percent-encoded, down to "_" as %5F, and includes the language taken from
// LC_ALL.
TEST_F(StockSearchTest, RequestsAndCacheKeys) {
    testing_support::ScopedEnv french("LC_ALL", "fr_FR.UTF-8");
    const std::string pixabay = server.url("/pixabay/api/");
    const std::string unsplash = server.url("/unsplash/");
    EXPECT_EQ(SCBContentManager::pixabaySearchURL("rock", 2, 48),
              pixabay +
                  "?key=pixabay-KEY-secret&response_group=high_resolution&q=rock&image_type=photo&page=2"
                  "&per_page=48&min_width=1280&min_height=1280&safesearch=true&lang=fr");
    EXPECT_EQ(SCBContentManager::pixabayCacheKey("rock", 2, 48),
              "type%3Dimage%26q%3Drock%26image%5Ftype%3Dphoto%26page%3D2%26per%5Fpage%3D48%26lang%3Dfr");
    EXPECT_EQ(SCBContentManager::unsplashSearchURL("rock", 3, 30),
              unsplash + "search/photos?client_id=unsplash-CLIENT-secret&query=rock&page=3&per_page=30");
    EXPECT_EQ(SCBContentManager::unsplashSearchCacheKey("rock", 3, 30),
              "search/photos&query=rock&page=3&per_page=30");
    EXPECT_EQ(SCBContentManager::unsplashRandomURL(30),
              unsplash + "photos/random?client_id=unsplash-CLIENT-secret&featured=true&count=30");
    EXPECT_EQ(SCBContentManager::unsplashRandomCacheKey(30), "photos/random&featured=true&count=30");

    // "xx_YY" and "C" fall back to en, while pt_BR and zh_CN reduce to two letters. The language
    // is checked in the cache key too, so searches in different languages do not share cached
    // answers.
    for (const char* other : {"xx_YY", "C", "pt_BR", "zh_CN"}) {
        testing_support::ScopedEnv lang("LC_ALL", other);
        const std::string expected = std::string(other) == "pt_BR"   ? "pt"
                                     : std::string(other) == "zh_CN" ? "zh"
                                                                     : "en";
        EXPECT_EQ(SCBContentManager::pixabayLanguage(), expected) << other;
        EXPECT_NE(SCBContentManager::pixabayCacheKey("a", 1, 1).find("lang%3D" + expected),
                  std::string::npos);
    }

    // An address configured with a query of its own gets the rest after "&".
    core::Config::shared().set("stock.pixabayURL", core::Value("https://api.example/api/?v=2"));
    // rfind from position 0 returning 0 is a prefix test.
    EXPECT_EQ(SCBContentManager::pixabaySearchURL("a", 1, 1).rfind("https://api.example/api/?v=2&key=", 0),
              0u);
}

// Each query holds a character that has a meaning inside a URL. It must reach the service as
// exactly one q value, and must not add parameters; unescaped, "a&per_page=200" would add a second
// per_page.
TEST_F(StockSearchTest, QueriesReachTheServiceAsOneValue) {
    for (const char* query : {"a&per_page=200", "x+y", "../", "rock & roll", "東京 タワー", "50%=#?"}) {
        ASSERT_TRUE(pixabay(query).list) << query;
        // The latest request is the one for this query, because each new query misses the cache.
        const auto request = requestsTo("/pixabay/api/").back();
        EXPECT_EQ(request.params.count("q"), 1u) << query;
        EXPECT_EQ(request.params.find("q")->second, query);
        EXPECT_EQ(request.params.find("per_page")->second, "48");
        EXPECT_EQ(request.params.count("per_page"), 1u) << query;

        ASSERT_TRUE(unsplash(std::string(query)).list);
        const auto search = requestsTo("/unsplash/search/photos").back();
        EXPECT_EQ(search.params.find("query")->second, query);
        EXPECT_EQ(search.params.count("per_page"), 1u) << query;
    }
}

// The fixture holds three hits. They keep their position as order, and the third has no full-size
// picture.
TEST_F(StockSearchTest, ServiceAAnswersAreParsedSortedAndCached) {
    Search fresh = pixabay("flowers");
    ASSERT_TRUE(fresh.list);
    const List& list = *fresh.list;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->imageURL, "https://cdn.photos.example/get/ed6a9369fd0a76647_1920.jpg");
    EXPECT_EQ(list[0]->thumbnailImageURL,
              "https://cdn.photos.example/photo/2013/10/15/09/12/flower-195893_150.jpg");
    EXPECT_EQ(list[1]->order, 1);
    EXPECT_FALSE(list[2]->imageURL); // no full picture offered
    for (const auto& record : list) {
        EXPECT_EQ(record->imageSource, SCBStockImagesSourcePixabay);
        EXPECT_FALSE(record->isNew);
    }

    // The same search again: from the cache, without a request, every field kept.
    Search cached = pixabay("flowers");
    // A request count that stays at 1 shows the second search was served from the cache.
    EXPECT_EQ(requestsTo("/pixabay/api/").size(), 1u);
    ASSERT_TRUE(cached.list);
    ASSERT_EQ(cached.list->size(), 3u);
    EXPECT_EQ((*cached.list)[0]->imageURL, list[0]->imageURL);
    EXPECT_EQ((*cached.list)[1]->imageSource, SCBStockImagesSourcePixabay);
    EXPECT_EQ((*cached.list)[1]->order, 1);

    // Another page is another search.
    pixabay("flowers", 2);
    EXPECT_EQ(requestsTo("/pixabay/api/").size(), 2u);
}

// Unsplash results keep the answer's order. A download-tracking link is kept only when it points
// at the configured service host, and it is stored without the client id, which is added only when
// the tracking request is sent.
TEST_F(StockSearchTest, ServiceBAnswersKeepTheirOrderAndTrackingStaysOnTheServiceHost) {
    Search fresh = unsplash(std::string("coffee"));
    ASSERT_TRUE(fresh.list);
    const List& list = *fresh.list;
    ASSERT_EQ(list.size(), 3u);
    const std::string api = server.url("/unsplash/");
    EXPECT_EQ(list[0]->author, "Jeff Sheldon");
    EXPECT_EQ(list[0]->imageURL, "https://images.example/photo-1416339306562-f3d12fefd36f?q=75&fm=jpg");
    EXPECT_EQ(list[0]->thumbnailImageURL,
              "https://images.example/photo-1416339306562-f3d12fefd36f?q=75&fm=jpg&w=200&fit=max");
    EXPECT_EQ(list[0]->attributionURL,
              "https://site.example/@ugmonk?utm_source=Scriblo&utm_medium=referral&utm_campaign=api-credit");
    // The stored address has no client id; the request sent from it carries one, as checked below.
    EXPECT_EQ(list[0]->downloadLocation, api + "photos/eOLpJytrbsQ/download"); // no client id kept
    EXPECT_EQ(list[1]->author, "Анна Петрова");
    EXPECT_EQ(list[1]->downloadLocation, api + "photos/Qu3ry/download?ixid=M3w5");
    // The test expects no tracking link for the third record, because its link is on another host;
    // its author and thumbnail are also expected to be absent.
    EXPECT_FALSE(list[2]->downloadLocation); // another host
    EXPECT_FALSE(list[2]->author);
    EXPECT_FALSE(list[2]->thumbnailImageURL);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i]->order, i);
        EXPECT_EQ(list[i]->imageSource, SCBStockImagesSourceUnsplash);
    }

    // The cached answer must rebuild author, attribution and tracking link, not only the image
    // addresses.
    Search cached = unsplash(std::string("coffee"));
    EXPECT_EQ(requestsTo("/unsplash/search/photos").size(), 1u);
    ASSERT_EQ(cached.list->size(), 3u);
    // From the cache, a record still credits its author and tracks its download.
    for (int i = 0; i < 3; ++i) {
        const auto& again = (*cached.list)[i];
        EXPECT_EQ(again->author, list[i]->author);
        EXPECT_EQ(again->attributionURL, list[i]->attributionURL);
        EXPECT_EQ(again->downloadLocation, list[i]->downloadLocation);
        EXPECT_EQ(again->order, i);
        EXPECT_EQ(again->imageSource, SCBStockImagesSourceUnsplash);
    }
    // The cached answers on disk hold no client id.
    for (const auto& suffix : {"", "-wal"}) {
        // Reads the cache file and the same name with "-wal" appended; a missing file reads as
        // empty and passes.
        auto file = net::ObjectCache::shared().file();
        file += suffix;
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find("unsplash-CLIENT-secret"), std::string::npos) << file;
    }

    // Download tracking: sent to the service's host, refused elsewhere.
    std::optional<std::optional<core::Error>> tracked, refused;
    // Two calls: one to a link on the service host and one to a foreign host, which must be
    // refused with code -1.
    SCBContentManager::sendUnsplashImageDownloadRequesToURL(*list[0]->downloadLocation,
                                                            [&](auto e) { tracked = e; });
    SCBContentManager::sendUnsplashImageDownloadRequesToURL("https://tracker.example/x",
                                                            [&](auto e) { refused = e; });
    // Neither completion may run before the main loop runs.
    EXPECT_FALSE(tracked);
    ASSERT_TRUE(runMainUntil([&] { return tracked && refused; }));
    // An outer value holding no error means the tracking request succeeded.
    EXPECT_FALSE(*tracked);
    ASSERT_TRUE(*refused);
    EXPECT_EQ((*refused)->code, -1);
    // The test expects the server to record this request with a trailing slash, and the one below
    // without it.
    const auto downloads = requestsTo("/unsplash/photos/eOLpJytrbsQ/download/");
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].params.find("client_id")->second, "unsplash-CLIENT-secret");

    // An address with a query of its own gets the client id after it.
    tracked.reset();
    SCBContentManager::sendUnsplashImageDownloadRequesToURL(*list[1]->downloadLocation,
                                                            [&](auto e) { tracked = e; });
    ASSERT_TRUE(runMainUntil([&] { return tracked.has_value(); }));
    const auto withQuery = requestsTo("/unsplash/photos/Qu3ry/download");
    ASSERT_EQ(withQuery.size(), 1u);
    EXPECT_EQ(withQuery[0].params.find("ixid")->second, "M3w5");
    EXPECT_EQ(withQuery[0].params.find("client_id")->second, "unsplash-CLIENT-secret");
}

// A failed random request must leave nothing in the cache; the later success must be cached. In
// both cases the page argument is dropped and the count is always 30.
TEST_F(StockSearchTest, NoTermGivesThirtyRandomPhotosAndAFailedRandomRequestCachesNothing) {
    failRandom = true;
    // Page 4 is passed but, as checked below, no page parameter is sent.
    Search failed = unsplash(std::nullopt, 4);
    EXPECT_TRUE(failed.error);
    EXPECT_FALSE(
        net::ObjectCache::shared().hasUnexpiredObjectForKey(SCBContentManager::unsplashRandomCacheKey(30)));

    failRandom = false;
    Search random = unsplash(std::string(""), 7);
    ASSERT_TRUE(random.list);
    ASSERT_EQ(random.list->size(), 2u);
    EXPECT_EQ((*random.list)[1]->author, "李小龙");
    EXPECT_FALSE((*random.list)[0]->downloadLocation); // random photos carry no tracking address
    EXPECT_EQ((*random.list)[0]->imageSource, SCBStockImagesSourceUnsplash);
    const auto requests = requestsTo("/unsplash/photos/random");
    // Two requests, the failed one and this one, show the failure was not served from the cache.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests.back().params.find("count")->second, "30");
    EXPECT_EQ(requests.back().params.count("page"), 0u);
    EXPECT_TRUE(
        net::ObjectCache::shared().hasUnexpiredObjectForKey(SCBContentManager::unsplashRandomCacheKey(30)));
}

// A 503 page maps to -1. The rate-limit text and the undecodable bytes both map to code 0 with the
// same message. None of these answers is cached.
TEST_F(StockSearchTest, ErrorMapping) {
    struct Case {
        const char* query;
        int code;
        const char* description;
    };
    const Case cases[] = {
        {"error", -1, "Unknown error occured"},
        {"identical", 0, "Identical requests must be cached"},
        {"binary", 0, "Identical requests must be cached"},
    };
    for (const auto& c : cases) {
        Search search = pixabay(c.query);
        EXPECT_FALSE(search.list) << c.query;
        ASSERT_TRUE(search.error) << c.query;
        EXPECT_EQ(search.error->domain, "com.company");
        EXPECT_EQ(search.error->code, c.code) << c.query;
        EXPECT_EQ(search.error->description, c.description) << c.query;
        EXPECT_FALSE(net::ObjectCache::shared().hasUnexpiredObjectForKey(
            SCBContentManager::pixabayCacheKey(c.query, 1, 48)))
            << c.query;
    }

    // Not JSON: an empty list, cached like any answer.
    Search notJson = pixabay("notjson");
    // An answer that is not JSON still counts as a success: an empty list, and it is cached.
    ASSERT_TRUE(notJson.list);
    EXPECT_TRUE(notJson.list->empty());
    EXPECT_TRUE(net::ObjectCache::shared().hasUnexpiredObjectForKey(
        SCBContentManager::pixabayCacheKey("notjson", 1, 48)));

    // Transport: nothing listening, with and without a network.
    testing_support::LoopbackServer closed;
    // Starting and then stopping gives an address on which nothing listens, so the connection is
    // refused.
    closed.start();
    const std::string nowhere = closed.url("/api/");
    closed.stop();
    core::Config::shared().set("stock.pixabayURL", core::Value(nowhere));
    // Reachability decides the error: offline gives code 0 and "No internet connection", while
    // reachable but refused gives -1.
    net::Reachability::shared().setStatusProvider([] { return net::NotReachable; });
    Search offline = pixabay("a");
    EXPECT_EQ(offline.error->code, 0);
    EXPECT_EQ(offline.error->description, "No internet connection");
    net::Reachability::shared().setStatusProvider([] { return net::ReachableViaWiFi; });
    Search refused = pixabay("b");
    EXPECT_EQ(refused.error->code, -1);
}

// Time is driven by a manual clock. The request must be pending at 9.9 seconds and fail with the
// time-out code at exactly 10.
TEST_F(StockSearchTest, TenSecondsWithoutAnAnswerIsTheTimeOutError) {
    core::ManualClockScope clock;
    Search search;
    SCBContentManager::searchPixabayImageWithSearchQuery("slow", 1, 48, search.block());
    // Waits until the request is blocked in the server handler, so the clock starts with the
    // request in flight.
    ASSERT_TRUE(gate.waitForWaiting(1));
    clock.advance(9.9);
    // Runs the main loop briefly so that a time-out firing too early would show up here.
    runMainUntil([] { return false; }, 0.15);
    EXPECT_EQ(search.calls, 0);
    clock.advance(0.1);
    ASSERT_TRUE(runMainUntil([&] { return search.calls > 0; }));
    EXPECT_EQ(search.error->code, kSCBStockSearchTimedOutCode);
    EXPECT_EQ(search.error->description,
              "Image search is temporarily down. Please try again at a later time.");
}

// Malformed answers, such as wrong types, non-object hits, null fields and deep nesting, go
// straight to the parsers. Each parser may return records, but none may carry an image address or
// an author.
TEST_F(StockSearchTest, AnswersOfTheWrongShapeNeverCrash) {
    const char* answers[] = {
        "",
        "null",
        "[]",
        "{}",
        "{\"hits\":5}",
        "{\"hits\":[1,\"x\",null,[],{}]}",
        "{\"hits\":[{\"fullHDURL\":5,\"previewURL\":{\"a\":1}}]}",
        "{\"results\":{\"a\":1}}",
        "{\"results\":[{\"user\":\"x\",\"urls\":[1,2],\"links\":{\"download_location\":7}}]}",
        "[{\"user\":{\"name\":[\"x\"],\"username\":null},\"urls\":{\"full\":true}}]",
        "[[[[[[[[]]]]]]]]",
    };
    for (const char* answer : answers) {
        // Built with strlen, so the empty answer becomes empty data.
        const core::Data bytes(answer, answer + std::strlen(answer));
        for (const auto& list : {SCBContentManager::pixabayRecordsFromAnswer(bytes),
                                 SCBContentManager::unsplashRecordsFromAnswer(bytes, true),
                                 SCBContentManager::unsplashRecordsFromAnswer(bytes, false)})
            for (const auto& record : list) {
                EXPECT_FALSE(record->imageURL) << answer;
                EXPECT_FALSE(record->author) << answer;
            }
    }
}

} // namespace
