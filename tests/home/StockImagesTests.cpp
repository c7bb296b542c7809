// The STOCK IMAGES tab of the home screen on an offscreen phone, with both photo services, their
// thumbnails and full pictures served by a loopback server.

#include "content/SCBBackgroundImageObject.h"
#include "content/SCBContentManager.h"
#include "editor/SCBProjectEditViewController.h"
#include "foundation/SCBButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBWebViewController.h"
#include "foundation/UIImageExtension.h"
#include "home/SCBBackgroundSelectViewController.h"
#include "home/SCBCropViewController.h"
#include "home/SCBHomeCells.h"
#include "model/SCBProject.h"
#include "model/SCBSharedObject.h"
#include "platform/core/Clock.h"
#include "platform/core/Config.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/host/OffscreenHost.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ObjectCache.h"
#include "platform/net/Reachability.h"
#include "platform/ui/collection/CollectionView.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/screens/Window.h"
#include "platform/ui/text/TextField.h"
#include "tests/home/HomeTestSupport.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScreenSupport.h"
#include "tests/support/ScriptedRandom.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using Home = SCBBackgroundSelectViewController;
using testing_support::runMainUntil;
using Records = std::vector<SCBBackgroundImageObjectPtr>;

// UserDefaults key that makes the tab open on a search. SetUp and TearDown both remove it, so only
// the tests that set it see a search at start.
constexpr const char* kDefaultKeyword = "DefaultSearchImageKeywordForUser";

// Encodes a solid-colour image as PNG bytes for the loopback routes. If encoding fails, the body
// is empty instead of an error being thrown, so the download of that picture fails in the test
// that asks for it.
std::string png(const gfx::Color& color, gfx::Size size) {
    auto bytes = gfx::encodePNG(*imageFromColor(color, size));
    return bytes.ok() ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Delegate for the picker test. Each image the controller hands back is appended, so the test can
// wait on the count and check the first image's size.
struct Receiver : SCBBackgroundSelectViewControllerDelegate {
    std::vector<gfx::ImagePtr> images;
    // Only records the image and does nothing else.
    void backgroundSelectViewControllerSelectedImage(Home&, const gfx::ImagePtr& i) override {
        images.push_back(i);
    }
};

// Fixture with one offscreen screen, one home controller, and a loopback server that answers for
// both photo services. SetUp registers routes and config, start() builds the screen, and the
// helpers drive searches and scrolling from the test thread while runMainUntil pumps the main
// queue.
class StockTabTest : public ::testing::Test {
protected:
    testing_support::TempDir folder;
    // Declared after folder so the temp directory exists before the environment variable points at
    // it. Member order sets construction order.
    testing_support::ScopedEnv env{"SCRIBLO_HOME", folder.path().string()};
    // Manual clock, installed for the fixture's lifetime. Only the stalled-thumbnail test advances
    // it.
    core::ManualClockScope clock;
    testing_support::LoopbackServer server;
    // Routes that call gate.wait() block on a server thread until release(). This lets a test hold
    // one response in flight, and waitForWaiting(n) confirms that a handler is parked.
    testing_support::Gate gate;
    // Read by the reachability provider installed in SetUp. Setting it to false makes the app see
    // no network without touching the server.
    std::atomic<bool> online{true};
    std::unique_ptr<host::OffscreenHost> screen;
    std::shared_ptr<Home> home;

    // Three records a page. Keywords: "gate" holds its second page until release(), "fail"
    // answers its second page with 503, "none" finds nothing.
    void SetUp() override {
        registerModelArchiveClasses();
        // Search route of the first service. The flag passed to answerSearch picks the JSON shape
        // and the query parameter name.
        server.server().Get("/pixabay/api/",
                            [this](const httplib::Request& request, httplib::Response& response) {
                                answerSearch(request, response, false);
                            });
        server.server().Get("/unsplash/search/photos",
                            [this](const httplib::Request& request, httplib::Response& response) {
                                answerSearch(request, response, true);
                            });
        // Download-tracking pings get an empty JSON object. Tests count requests under
        // /unsplash/photos/ to see whether a ping went out.
        server.server().Get(R"(/unsplash/photos/[^/]+/download/?)",
                            [](const httplib::Request&, httplib::Response& response) {
                                response.set_content("{}", "application/json");
                            });
        // Never answers until the gate opens. It is used to leave a thumbnail connection idle.
        server.server().Get(R"(/thumb/stalled\.png)",
                            [this](const httplib::Request&, httplib::Response&) { gate.wait(); });
        server.server().Get(R"(/thumb/(\w+)-(\d+)-(\d+)\.png)", [](const httplib::Request& request,
                                                                   httplib::Response& response) {
            // The item index picks the shade: items 0, 1 and 2 give 0.2, 0.35 and 0.5. The service
            // name picks which colour channel carries it, so each thumbnail of a page looks
            // different.
            const double shade = 0.2 + 0.15 * std::stoi(request.matches[3]);
            const gfx::Color color = request.matches[1] == "unsplash" ? gfx::Color{0.2, shade, 0.6, 1}
                                                                      : gfx::Color{shade, 0.5, 0.3, 1};
            response.set_content(png(color, {60, 60}), "image/png");
        });
        // The full picture behind every search record, 300 by 200.
        server.server().Get("/image/ok.png", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(png({0.9, 0.4, 0.1, 1}, {300, 200}), "image/png");
        });
        // Answers only after release(). The cancelled-download case parks here while the cancel is
        // sent.
        server.server().Get("/image/gated.png", [this](const httplib::Request&, httplib::Response& response) {
            gate.wait();
            response.set_content(png({0.1, 0.4, 0.9, 1}, {30, 20}), "image/png");
        });
        // Half the picture, then the rest once the gate opens.
        server.server().Get(
            "/image/stepped.png", [this](const httplib::Request&, httplib::Response& response) {
                const std::string body = png({0.3, 0.6, 0.3, 1}, {300, 200});
                // Declares the full length up front but streams it in two writes. The first writes
                // (size+1)/2 bytes, so a 1001-byte body sends 501 bytes, and the client sees 50%
                // until the gate opens.
                response.set_content_provider(
                    body.size(), "image/png", [this, body](size_t offset, size_t, httplib::DataSink& sink) {
                        // Every call after the first, at a nonzero offset, waits for the gate,
                        // then sends the remainder.
                        if (offset > 0) gate.wait();
                        const size_t piece = offset == 0 ? (body.size() + 1) / 2 : body.size() - offset;
                        sink.write(body.data() + offset, piece);
                        return true;
                    });
            });
        server.server().Get("/image/missing.png", [](const httplib::Request&, httplib::Response& response) {
            // No body: the failed-download case needs a plain 404.
            response.status = 404;
        });
        server.start();
        auto& config = core::Config::shared();
        // Points both services' base URLs and keys at the loopback routes above.
        config.set("stock.pixabayURL", core::Value(server.url("/pixabay/api/")));
        config.set("stock.pixabayKey", core::Value("pixabay-key"));
        config.set("stock.unsplashURL", core::Value(server.url("/unsplash/")));
        config.set("stock.unsplashClientId", core::Value("unsplash-client"));
        config.set("stock.unsplashSiteURL", core::Value("https://site.example"));
        // The app's reachability reads the online flag. Clearing the provider in TearDown undoes
        // this.
        net::Reachability::shared().setStatusProvider(
            [this] { return online ? net::ReachableViaWiFi : net::NotReachable; });
        // The object cache is a shared singleton, so pictures fetched by an earlier test would
        // otherwise be served without a request.
        net::ObjectCache::shared().removeAllObjects();
        core::UserDefaults::standard().remove(kDefaultKeyword);
    }
    void TearDown() override {
        // Opened first, so any handler still parked in gate.wait() returns before the server is
        // stopped.
        gate.release();
        ui::ProgressHUD::dismiss();
        // Detaching the root and then pumping the main queue for 0.05 s lets queued teardown work
        // run. The predicate never holds, so the call only spends its time limit.
        if (screen) screen->window()->setRootViewController(nullptr);
        runMainUntil([] { return false; }, 0.05);
        // Resets the shared state that tests change: timers, the random source, the default
        // keyword and the reachability provider.
        core::RunLoop::main().cancelAllTimers();
        core::RandomSource::install(nullptr);
        core::UserDefaults::standard().remove(kDefaultKeyword);
        net::Reachability::shared().setStatusProvider({});
    }

    // Serves one page of three records, or none for "none". Page numbers come from the request, so
    // every page has its own thumbnail URLs.
    void answerSearch(const httplib::Request& request, httplib::Response& response, bool unsplash) {
        const std::string keyword = request.get_param_value(unsplash ? "query" : "q");
        const int page = std::stoi(request.get_param_value("page"));
        // Only page 2 and later is held or failed. The first page of "gate" and "fail" answers at
        // once, so the search itself lists three records.
        if (keyword == "gate" && page > 1) gate.wait();
        if (keyword == "fail" && page > 1) {
            response.status = 503;
            return;
        }
        std::string items;
        for (int i = 0; keyword != "none" && i < 3; ++i) {
            // The name carries the service, the page and the index. For example, the first item of
            // page 2 of the first service is /thumb/pixabay-2-0.png, which tests compare against
            // to tell pages apart.
            const std::string thumb =
                server.url("/thumb/" + std::string(unsplash ? "unsplash" : "pixabay") + "-" +
                           std::to_string(page) + "-" + std::to_string(i) + ".png");
            const std::string image = server.url("/image/ok.png");
            if (!items.empty()) items += ",";
            // The second service's shape carries a user name, image URLs and a download location.
            // The first's carries only the full and preview URLs.
            items += unsplash
                         ? R"({"user":{"name":"Ann Lee","username":"ann"},"urls":{"full":")" + image +
                               R"(","thumb":")" + thumb + R"("},"links":{"download_location":")" +
                               server.url("/unsplash/photos/p" + std::to_string(i) + "/download") + R"("}})"
                         : R"({"fullHDURL":")" + image + R"(","previewURL":")" + thumb + R"("})";
        }
        response.set_content(unsplash ? R"({"results":[)" + items + "]}" : R"({"hits":[)" + items + "]}",
                             "application/json");
    }

    void start(std::int32_t option = 3, const host::ScreenProfile& profile = host::ScreenProfile::phone()) {
        // The old window drops its root before the host is replaced, so the previous controller is
        // detached first.
        if (screen) screen->window()->setRootViewController(nullptr);
        screen.reset(); // before the next host sets the device idiom
        screen = std::make_unique<host::OffscreenHost>(profile);
        home = std::make_shared<Home>(1, option, nullptr);
        screen->setRootViewController(home);
        settle();
    }
    void settle() { home_testing::settle(*screen); }
    // Keeps the recorded requests whose path begins with the given prefix; rfind(path, 0) == 0 is
    // a prefix test.
    std::vector<testing_support::RecordedRequest> requestsTo(const std::string& path) const {
        std::vector<testing_support::RecordedRequest> found;
        for (auto& request : server.requests())
            if (request.path.rfind(path, 0) == 0) found.push_back(request);
        return found;
    }
    // Waits until the list holds `count` records (and the main queue is idle).
    bool listed(size_t count) {
        // Gives up after 10 seconds and returns false. It needs exact equality, so a list that
        // overshoots also fails.
        return runMainUntil([&] { return home->stockImagesArray.size() == count; }, 10);
    }
    // The return key on the field with this text; its results listed.
    void search(const std::string& keyword, size_t expected = 3) {
        // Clearing the cache forces fresh thumbnails. Clearing the list makes listed(expected)
        // wait for this search's results instead of matching an old count.
        net::ObjectCache::shared().removeAllObjects();
        home->stockImagesArray.clear();
        home->stockImageSearchTextField->setText(keyword);
        // Calls the field delegate directly, as the return key would.
        EXPECT_TRUE(home->textFieldShouldReturn(*home->stockImageSearchTextField));
        EXPECT_TRUE(listed(expected)) << keyword;
    }
    // Sets the grid 600 high over content 1000 high, then scrolls it to y.
    void pull(double y) {
        // With a 600-high frame over 1000 of content, the end is at offset 400. So y = 451 is 51
        // points past it.
        auto& grid = *home->stockImagesCollectionView;
        grid.setFrame({grid.frame().x(), grid.frame().y(), grid.frame().width(), 600});
        grid.setContentSize({grid.frame().width(), 1000});
        // Resetting to 0 first means consecutive pulls to the same y still move the grid.
        grid.setContentOffset({0, 0});
        grid.setContentOffset({0, y});
    }
    std::string title() const {
        // Empty string when the button has no title.
        return home->stockImageSearchTextFieldRightViewButton->currentTitle().value_or("");
    }
    std::string hudStatus() const { return ui::ProgressHUD::shared()->statusLabel()->text(); }
    static SCBBackgroundImageObjectPtr record(std::string imageURL, SCBStockImagesSource source,
                                              std::string identifier = "") {
        auto r = std::make_shared<SCBBackgroundImageObject>();
        r->imageURL = std::move(imageURL);
        r->imageSource = source;
        // An empty identifier leaves the record's default in place.
        if (!identifier.empty()) r->identifier = identifier;
        return r;
    }
};

// The source after each road, with the source button's title and the share record of the start
// screen following it.
TEST_F(StockTabTest, SourcesAndTheSourceButton) {
    start();
    // The tab opens on source 1, the featured list, with the source button hidden.
    EXPECT_EQ(home->activeStockImagesSource, 1);
    EXPECT_EQ(title(), "PIXABAY");
    EXPECT_EQ(home->stockImageSearchTextFieldRightViewButton->alpha(), 0);
    // No cloud here: the featured list warns, until a search lists its photos.
    ASSERT_TRUE(runMainUntil([&] { return !home->stockImagesLoadingWarningContainerView->isHidden(); }, 10));
    EXPECT_EQ(home->stockImagesLoadingWarningLabel->text(), "Authentication couldn't be completed");

    // Each row is an action, followed by the source, button title and button visibility expected
    // afterwards. The source is also checked on the shared record.
    const struct {
        const char* road;
        std::function<void()> act;
        std::int32_t source;
        const char* title;
        bool buttonShown;
    } roads[] = {
        {"return key from the featured list", [&] { search("cats"); }, 2, "PIXABAY", true},
        {"source button 2 -> 3", [&] { home->tappedStockImageSearchTextFieldRightViewButton(); }, 3,
         "UNSPLASH", true},
        {"source button 3 -> 2", [&] { home->tappedStockImageSearchTextFieldRightViewButton(); }, 2,
         "PIXABAY", true},
        {"clear", [&] { home->tappedClearStockImageSearchTextFieldButton(); }, 1, "PIXABAY", false},
        {"source button from the featured list",
         [&] {
             home->stockImageSearchTextField->setText("dogs");
             home->tappedStockImageSearchTextFieldRightViewButton();
         },
         3, "UNSPLASH", false},
    };
    for (const auto& road : roads) {
        // Cleared so listed(3) below waits for this row's results.
        home->stockImagesArray.clear();
        road.act();
        screen->runFor(0.5); // the 0.4 s cross-dissolve, then the search
        EXPECT_EQ(home->activeStockImagesSource, road.source) << road.road;
        EXPECT_EQ(title(), road.title) << road.road;
        EXPECT_EQ(home->sharedObject->stockImagesSource, road.source) << road.road;
        EXPECT_EQ(home->stockImageSearchTextFieldRightViewButton->alpha(), road.buttonShown ? 1 : 0)
            << road.road;
        // Source 1 issues no search, so its rows skip the list checks.
        if (road.source != 1) {
            ASSERT_TRUE(listed(3)) << road.road;
            EXPECT_TRUE(home->stockImagesLoadingWarningContainerView->isHidden()) << road.road;
            // The first record must be item 0 of page 1 of the active service.
            EXPECT_EQ(home->stockImagesArray[0]->thumbnailImageURL,
                      server.url(road.source == 2 ? "/thumb/pixabay-1-0.png" : "/thumb/unsplash-1-0.png"))
                << road.road;
            EXPECT_EQ(home->stockImagePagingPageNumber, 1) << road.road;
        }
    }

    // The empty field answers the return key with NO and searches nothing.
    const size_t sent = server.requestCount();
    // The empty-field check is the first part of the request-count check at the end.
    home->stockImageSearchTextField->setText("");
    EXPECT_FALSE(home->textFieldShouldReturn(*home->stockImageSearchTextField));
    // Offline: nothing is asked, the indicator says why.
    online = false;
    home->stockImageSearchTextField->setText("owls");
    EXPECT_TRUE(home->textFieldShouldReturn(*home->stockImageSearchTextField));
    EXPECT_EQ(hudStatus(), "Internet Connection Required");
    ui::ProgressHUD::dismiss();
    // Retry checks reachability in the same way and shows the same status.
    home->tappedStockImagesLoadingRetryButton();
    EXPECT_EQ(hudStatus(), "Internet Connection Required");
    screen->runFor(0.5);
    // Neither the empty field, the offline return key nor the retry reached the server.
    EXPECT_EQ(server.requestCount(), sent);
}

// The photographer's credit on a photo of the second service opens the photographer's page.
TEST_F(StockTabTest, TheAuthorCreditOpensThePhotographersPage) {
    start();
    // Switches before searching, so the records carry the second service's author fields.
    home->setActiveStockImagesSource(3);
    search("cats");
    // Layout makes the grid create the cell asked for below.
    home->stockImagesCollectionView->layoutIfNeeded();
    auto cell = std::static_pointer_cast<SCBBackgroundImageCell>(
        home->stockImagesCollectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0)));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->authorButton->isHidden());
    EXPECT_EQ(cell->authorButton->currentTitle(), "Ann Lee");
    // Tapping the credit should present a web page controller.
    cell->tappedButton();
    screen->runFor(0.5);
    auto* shown = home->presentedViewController();
    auto* page = shown ? dynamic_cast<SCBWebViewController*>(shown) : nullptr;
    ASSERT_TRUE(page);
    EXPECT_EQ(page->urlString, *home->stockImagesArray[1]->attributionURL);
    // The address begins with the configured site URL, followed by the username path.
    EXPECT_EQ(page->urlString.rfind("https://site.example/@ann?", 0), 0u);
}

// A default keyword opens the tab on a search of the first service for it (3, then switched to 2).
TEST_F(StockTabTest, TheDefaultKeywordOpensASearch) {
    core::UserDefaults::standard().setObject(core::Value("forest"), kDefaultKeyword);
    start();
    // Leaves time for the switch from source 3 to 2 and its search.
    screen->runFor(0.5);
    ASSERT_TRUE(listed(3));
    EXPECT_EQ(home->activeStockImagesSource, 2);
    EXPECT_EQ(title(), "PIXABAY");
    EXPECT_EQ(home->stockImageSearchTextField->text(), "forest");
    EXPECT_FALSE(home->clearStockImageSearchTextFieldButton->isHidden());
    // Exactly one search reached the first service, with the default keyword. The second service
    // was never searched.
    ASSERT_EQ(requestsTo("/pixabay/").size(), 1u);
    EXPECT_EQ(requestsTo("/pixabay/")[0].params.find("q")->second, "forest");
    EXPECT_TRUE(requestsTo("/unsplash/search").empty());
}

// Keywords reach either service as one value, as typed, on the first page and the next.
TEST_F(StockTabTest, KeywordsArriveAsTypedOnEveryPage) {
    start();
    // A space, a non-ASCII letter, & and = and a plus sign all need encoding in a query string.
    // The server decodes parameters, so equality with the typed text shows each one arrived as a
    // single value.
    for (const std::string keyword : {"new york", "café", "a&b=c", "c++"}) {
        for (std::int32_t source : {2, 3}) {
            home->setActiveStockImagesSource(source);
            const size_t before = server.requestCount();
            search(keyword);
            // 51 points past the end, which asks for page 2.
            pull(451);
            ASSERT_TRUE(listed(6)) << keyword;
            const auto requests = server.requests();
            // Only the two searches of this round, page 1 then page 2, reached the server.
            ASSERT_EQ(requests.size(), before + 2) << keyword;
            for (size_t i = 0; i < 2; ++i) {
                const auto& params = requests[before + i].params;
                EXPECT_EQ(params.count(source == 2 ? "q" : "query"), 1u) << keyword;
                EXPECT_EQ(params.find(source == 2 ? "q" : "query")->second, keyword) << keyword;
                EXPECT_EQ(params.find("page")->second, std::to_string(i + 1)) << keyword;
            }
            // escapedKeyword holds the keyword as typed, not an encoded form.
            EXPECT_EQ(home->escapedKeyword, keyword);
        }
    }
}

// A pull more than 50 points past the end asks for one next page, never on the featured list;
// a failed page keeps its number; a page that comes back after a new search is dropped.
TEST_F(StockTabTest, NextPages) {
    start();
    search("cats");
    // With the end at 400, the rows are 450 (exactly 50 past, no page), the featured list at 5000
    // (never pages), and 450.01 (just over, pages). Only the last row asks for page 2.
    const struct {
        std::int32_t source;
        double y;
        bool pages;
    } pulls[] = {{2, 450, false}, {1, 5000, false}, {2, 450.01, true}};
    for (const auto& p : pulls) {
        home->setActiveStockImagesSource(p.source);
        // Reset so every row starts from page 1 and its expected number is 1 or 2.
        home->stockImagePagingPageNumber = 1;
        pull(p.y);
        EXPECT_EQ(home->stockImagePagingInProgress, p.pages) << p.y;
        EXPECT_EQ(home->stockImagePagingPageNumber, p.pages ? 2 : 1) << p.y;
    }
    // The last row left page 2 in flight, and the indicator spins while it runs.
    EXPECT_TRUE(home->activityIndicatorView->isAnimating());
    pull(900); // while a page runs
    ASSERT_TRUE(listed(6));
    // The pull during the running page added no request.
    EXPECT_EQ(requestsTo("/pixabay/").size(), 2u); // pages 1 and 2
    EXPECT_FALSE(home->stockImagePagingInProgress);
    EXPECT_FALSE(home->activityIndicatorView->isAnimating());
    // Item 3 is the first record of page 2, appended after page 1's three.
    EXPECT_EQ(home->stockImagesArray[3]->thumbnailImageURL, server.url("/thumb/pixabay-2-0.png"));

    // The second page of "fail" answers 503, so the list keeps its three records.
    search("fail");
    pull(451);
    ASSERT_TRUE(runMainUntil([&] { return !home->stockImagePagingInProgress; }, 10));
    EXPECT_EQ(home->stockImagesArray.size(), 3u);
    // The number stays at 2 after the failure, so the next pull below asks for page 3.
    EXPECT_EQ(home->stockImagePagingPageNumber, 2);
    EXPECT_EQ(hudStatus(), "Unknown error occured");
    pull(451);
    ASSERT_TRUE(runMainUntil([&] { return !home->stockImagePagingInProgress; }, 10));
    EXPECT_EQ(requestsTo("/pixabay/").back().params.find("page")->second, "3");

    // Page 2 of "gate" is held on the server. A new search is listed while it waits, then the old
    // page is released and must be dropped.
    search("gate");
    pull(451);
    ASSERT_TRUE(gate.waitForWaiting(1));
    search("dogs");
    gate.release();
    ASSERT_TRUE(runMainUntil([&] { return !home->stockImagePagingInProgress; }, 10));
    // Leaves time for the late page's handling on the main queue.
    screen->runFor(0.1);
    ASSERT_EQ(home->stockImagesArray.size(), 3u);
    // The new search's page number and records are untouched by the stale page.
    EXPECT_EQ(home->stockImagePagingPageNumber, 1);
    EXPECT_EQ(home->stockImagesArray[0]->thumbnailImageURL, server.url("/thumb/pixabay-1-0.png"));
}

// The clear button and the source button follow the length the edit leaves, in UTF-16 units.
TEST_F(StockTabTest, TypingShowsAndHidesTheButtons) {
    start();
    // Each row is the field's text before the edit, the range replaced in UTF-16 units, the
    // replacement, and whether the buttons should show.
    const struct {
        const char* before;
        ui::TextRange range;
        const char* replacement;
        bool shown;
    } edits[] = {
        {"", {0, 0}, "a", true},
        {"a", {0, 1}, "", false},
        {"\xF0\x9F\x98\x80", {0, 2}, "", false}, // one emoji is two units, four bytes
        {"caf\xC3\xA9", {3, 1}, "", true},
        {"", {0, 0}, "\xC3\xA9", true},
    };
    for (const auto& e : edits) {
        home->stockImageSearchTextField->setText(e.before);
        // Called directly, as typing would. It must allow every edit.
        EXPECT_TRUE(home->textFieldShouldChangeCharactersInRange(*home->stockImageSearchTextField, e.range,
                                                                 e.replacement));
        // Runs past the buttons' show and hide animation.
        screen->runFor(0.35);
        EXPECT_EQ(home->clearStockImageSearchTextFieldButton->isHidden(), !e.shown) << e.before;
        EXPECT_EQ(home->stockImageSearchTextFieldRightViewButton->alpha(), e.shown ? 1 : 0) << e.before;
        // The source button sits at x 0 when shown and slides to 100 when hidden.
        EXPECT_EQ(home->stockImageSearchTextFieldRightViewButton->frame().x(), e.shown ? 0 : 100) << e.before;
        EXPECT_EQ(home->stockImageSearchTextFieldRightView->isUserInteractionEnabled(), e.shown) << e.before;
    }
}

// Fade-in times from the random hundredth and the row, in single precision.
TEST_F(StockTabTest, CellsFadeInBySeededTimes) {
    // The expected values fit 1/3 − row/36 + r/200. For example, row 40 with draw 99 gives 0.3333
    // − 1.1111 + 0.5 = −0.2778.
    const struct {
        int row;
        std::uint32_t draw; // 0..99: r = draw + 1
        float duration;
    } fades[] = {
        {0, 0, 0.3383333f}, {0, 99, 0.8333333f}, {12, 0, 0.005f},
        {12, 99, 0.5f},     {30, 99, 0.0f},      {40, 99, -0.2777778f},
    };
    for (const auto& f : fades) {
        ScriptedRandom random;
        random.script = {f.draw};
        EXPECT_NEAR(Home::stockCellFadeDuration(f.row, random), f.duration, 1e-6) << f.row << " " << f.draw;
        // bounds records the limit of each draw: exactly one draw, bounded by 100.
        EXPECT_EQ(random.bounds, std::vector<std::uint32_t>{100});
    }
    // Each stock cell the grid makes draws once from the shared source.
    auto random = std::make_shared<ScriptedRandom>();
    core::RandomSource::install(random);
    start();
    search("cats");
    home->stockImagesCollectionView->layoutIfNeeded();
    // Three laid-out cells, three draws, each bounded by 100.
    EXPECT_EQ(random->bounds, (std::vector<std::uint32_t>{100, 100, 100}));
    auto cell = std::static_pointer_cast<SCBBackgroundImageCell>(
        home->stockImagesCollectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
    ASSERT_TRUE(cell);
    // The cell still receives its thumbnail with the scripted source installed.
    EXPECT_TRUE(runMainUntil([&] { return cell->imageView->image() != nullptr; }, 10));
}

// A tapped photo: from the cache without asking the network and without the cancel status; the
// offline error, any other error, and a cancelled download that shows nothing. Only a photo of
// the second service pings its download tracking; only a catalogue photo records its identifier.
TEST_F(StockTabTest, DownloadingAChosenPhoto) {
    start();
    // Started and then stopped to get a port with nothing listening. Its URL refuses connections
    // in the offline case.
    testing_support::LoopbackServer closed;
    closed.start();
    const std::string refused = closed.url("/x.png");
    closed.stop();

    // Crop means the crop screen is presented. The other outcomes are told apart by the
    // indicator's status or its absence.
    enum Outcome { Crop, Offline, Failed, Cancelled };
    const struct {
        const char* name;
        std::string url;
        SCBStockImagesSource source;
        bool online, cached, staleCancel, cancel;
        Outcome outcome;
    } cases[] = {
        {"catalogue", server.url("/image/ok.png"), SCBStockImagesSourceBundle, true, false, false, false,
         Crop},
        {"cached", server.url("/image/ok.png"), SCBStockImagesSourcePixabay, true, true, false, false, Crop},
        {"second service", server.url("/image/ok.png"), SCBStockImagesSourceUnsplash, true, false, false,
         false, Crop},
        {"offline", refused, SCBStockImagesSourcePixabay, false, false, false, false, Offline},
        {"not found", server.url("/image/missing.png"), SCBStockImagesSourcePixabay, true, false, false,
         false, Failed},
        {"earlier cancel", server.url("/image/missing.png"), SCBStockImagesSourcePixabay, true, false, true,
         false, Failed},
        {"cancelled", server.url("/image/gated.png"), SCBStockImagesSourcePixabay, true, false, false, true,
         Cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cached case keeps the cache filled by the catalogue case before it, so ok.png comes
        // from memory.
        if (!c.cached) net::ObjectCache::shared().removeAllObjects();
        if (home->presentedViewController()) home->dismissViewControllerAnimated(false);
        ui::ProgressHUD::dismiss();
        screen->runFor(0.5);
        // Reopens the stock tab before each case.
        home->tappedBackgroundOptionButton(home->stockImagesButton);
        screen->runFor(0.5);
        online = c.online;
        home->setActiveStockImagesSource(c.source);
        // Every record gets the identifier and a download location. The checks below show that
        // only source 1 stores the identifier and only source 3 pings.
        auto chosen = record(c.url, c.source, "bg-7");
        chosen->downloadLocation = server.url("/unsplash/photos/p1/download");
        home->stockImagesArray = {chosen};
        // The "earlier cancel" case presets the flag. It still expects Failed, so a stale flag
        // must not hide the 404.
        home->downloadCancelled = c.staleCancel;
        const size_t images = requestsTo("/image/").size();
        const size_t pings = requestsTo("/unsplash/photos/").size();

        home->collectionViewDidSelectItemAtIndexPath(*home->stockImagesCollectionView,
                                                     ui::IndexPath::forItem(0, 0));
        EXPECT_EQ(home->sharedObject->transparent, false);
        EXPECT_EQ(home->sharedObject->stockImagesSource, c.source);
        EXPECT_EQ(home->sharedObject->bundleBackgroundObjectId, c.source == 1 ? "bg-7" : "");
        // While the gated handler is parked, the test posts the touch-down notification the
        // indicator would send.
        if (c.cancel) {
            EXPECT_EQ(hudStatus(), "TAP TO CANCEL");
            EXPECT_EQ(home->currentContentDownloadType, 1);
            ASSERT_TRUE(gate.waitForWaiting(1));
            core::NotificationCenter::defaultCenter().post(ui::ProgressHUD::kDidTouchDownInsideNotification,
                                                           ui::ProgressHUD::shared().get());
        }
        // Every outcome ends with no download type set and the cancel flag cleared.
        ASSERT_TRUE(runMainUntil(
            [&] { return home->currentContentDownloadType == 0 && !home->downloadCancelled; }, 10));
        screen->runFor(0.3);
        auto* shown = home->presentedViewController();
        EXPECT_EQ(shown && dynamic_cast<SCBCropViewController*>(shown), c.outcome == Crop);
        // No new request for the full picture when it was cached.
        if (c.cached) EXPECT_EQ(requestsTo("/image/").size(), images);
        if (c.outcome == Offline) EXPECT_EQ(hudStatus(), "No internet connection");
        if (c.outcome == Failed) EXPECT_EQ(hudStatus(), "Download cannot be completed");
        if (c.outcome == Cancelled) {
            // After a cancel, the indicator goes away and shows nothing.
            screen->runFor(0.5);
            EXPECT_FALSE(ui::ProgressHUD::isVisible());
        }
        // Pumps the main queue so a tracking ping has time to be sent.
        runMainUntil([] { return false; }, 0.1);
        // One ping for source 3, none for the others.
        EXPECT_EQ(requestsTo("/unsplash/photos/").size(), pings + (c.source == 3 ? 1 : 0));
    }
}

// The indicator counts a download up in whole percents; its status is cleared at the end.
TEST_F(StockTabTest, DownloadProgressShowsOnTheIndicator) {
    start();
    // The stepped route sends half its bytes, then waits for the gate.
    home->stockImagesArray = {record(server.url("/image/stepped.png"), SCBStockImagesSourcePixabay)};
    home->collectionViewDidSelectItemAtIndexPath(*home->stockImagesCollectionView,
                                                 ui::IndexPath::forItem(0, 0));
    // Half the bytes are in.
    ASSERT_TRUE(runMainUntil([&] { return hudStatus().rfind("50%", 0) == 0; }, 10)) << hudStatus();
    EXPECT_EQ(hudStatus(), "50% Downloading...\n\nTAP TO CANCEL");
    gate.release();
    ASSERT_TRUE(runMainUntil([&] { return home->currentContentDownloadType == 0; }, 10));
    // The status text is emptied once the download is done.
    EXPECT_EQ(hudStatus(), "");
    screen->runFor(0.3);
    auto* shown = home->presentedViewController();
    EXPECT_TRUE(shown && dynamic_cast<SCBCropViewController*>(shown));
}

// Moving to another page or flicking a grid puts the search keyboard away.
TEST_F(StockTabTest, TheKeyboardGoesAwayWithThePage) {
    start();
    ASSERT_TRUE(home->stockImageSearchTextField->becomeFirstResponder());
    // Flicking the stock grid ends editing.
    home->scrollViewWillBeginDecelerating(*home->stockImagesCollectionView);
    EXPECT_FALSE(home->stockImageSearchTextField->isEditing());
    ASSERT_TRUE(home->stockImageSearchTextField->becomeFirstResponder());
    // Switching to the colours page ends editing too.
    home->colorsButton->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    screen->runFor(0.5);
    EXPECT_FALSE(home->stockImageSearchTextField->isEditing());
}

// A colour through the crop screen, with a default keyword: the crop screen's dismissal brings the
// start screen back, whose stock list opens the keyword's search on the first service, and the new
// design's record (and so its usage events) still says its picture came from no stock service.
TEST_F(StockTabTest, TheCropRoadKeepsTheDesignsSource) {
    core::UserDefaults::standard().setObject(core::Value("forest"), kDefaultKeyword);
    // Option 4, with a default keyword, so the stock list searches at start.
    start(4);
    ASSERT_TRUE(listed(3));
    home->collectionViewDidSelectItemAtIndexPath(*home->backgroundColorsCollectionView,
                                                 ui::IndexPath::forItem(3, 0));
    screen->runFor(0.5);
    auto* shown = home->presentedViewController();
    auto crop = shown ? std::dynamic_pointer_cast<SCBCropViewController>(shown->shared_from_this()) : nullptr;
    ASSERT_TRUE(crop);
    // Finishes cropping with the crop screen's own image, as its done button would.
    home->cropViewControllerDidFinishCroppingWithImage(*crop, crop->initialImage);
    // Leaves time for the crop screen to go and the editor to arrive.
    screen->runFor(1.5);
    // The start screen's own record follows its stock list.
    EXPECT_EQ(home->activeStockImagesSource, SCBStockImagesSourcePixabay);
    EXPECT_EQ(home->sharedObject->stockImagesSource, SCBStockImagesSourcePixabay);
    shown = home->presentedViewController();
    auto editor =
        shown ? std::dynamic_pointer_cast<SCBProjectEditViewController>(shown->shared_from_this()) : nullptr;
    ASSERT_TRUE(editor);
    // The editor's record keeps "no source" even though the start screen switched to the first
    // service.
    EXPECT_EQ(editor->sharedObject->stockImagesSource, SCBStockImagesSourceNone);
    EXPECT_EQ(editor->sharedObject->stockImagesSourceString(), "None");
}

// The picker opened from a design on the second service, with a default keyword: its searches
// leave the design's record alone until a photo is chosen; CANCEL leaves it as it was.
TEST_F(StockTabTest, ThePickerWritesTheDesignsRecordOnlyWithAChoice) {
    core::UserDefaults::standard().setObject(core::Value("forest"), kDefaultKeyword);
    start(5);
    auto design = std::make_shared<SCBSharedObject>();
    // The design starts on the second service and transparent, so any write by the picker shows.
    design->stockImagesSource = SCBStockImagesSourceUnsplash;
    design->editingBackgroundOption = 3;
    design->transparent = true;
    auto receiver = std::make_shared<Receiver>();

    auto picker = std::make_shared<Home>(2, 3, design);
    picker->delegate = receiver;
    ASSERT_TRUE(home->presentViewController(picker, false));
    settle();
    // The default keyword search lists three records on the first service.
    ASSERT_TRUE(runMainUntil([&] { return picker->stockImagesArray.size() == 3; }, 10));
    EXPECT_EQ(picker->activeStockImagesSource, 2);
    // Cancelling must leave both of the design's fields as they were.
    picker->tappedCancelButton();
    screen->runFor(0.5);
    EXPECT_EQ(design->stockImagesSource, SCBStockImagesSourceUnsplash);
    EXPECT_TRUE(design->transparent);

    // A fresh picker for the choosing half.
    picker = std::make_shared<Home>(2, 3, design);
    picker->delegate = receiver;
    ASSERT_TRUE(home->presentViewController(picker, false));
    settle();
    ASSERT_TRUE(runMainUntil([&] { return picker->stockImagesArray.size() == 3; }, 10));
    picker->collectionViewDidSelectItemAtIndexPath(*picker->stockImagesCollectionView,
                                                   ui::IndexPath::forItem(0, 0));
    ASSERT_TRUE(runMainUntil([&] { return receiver->images.size() == 1; }, 10));
    // Only a choice writes the picker's source into the design and clears transparent.
    EXPECT_EQ(design->stockImagesSource, SCBStockImagesSourcePixabay);
    EXPECT_FALSE(design->transparent);
    // The longer side is the output size.
    EXPECT_EQ(receiver->images[0]->size().width, SCBConstants::getOutPutResolutionSize().width);
}

// A thumbnail server that stalls frees its connection within the low-speed window.
TEST_F(StockTabTest, AStalledThumbnailServerFreesItsConnection) {
    start();
    auto stalled = record(server.url("/image/ok.png"), SCBStockImagesSourcePixabay);
    // Its thumbnail route never answers until the gate opens, so the connection stays idle.
    stalled->thumbnailImageURL = server.url("/thumb/stalled.png");
    home->stockImagesArray = {stalled};
    home->stockImagesCollectionView->reloadData();
    home->stockImagesCollectionView->layoutIfNeeded();
    ASSERT_TRUE(gate.waitForWaiting(1));
    // Real pauses around each clock step give the HTTP client's thread time to act on the new
    // time.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // 29 seconds in, the task still exists.
    clock.advance(29);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(net::HttpClient::shared().tasks().empty());
    // At 30.5 seconds in total, the task must be dropped.
    clock.advance(1.5);
    EXPECT_TRUE(runMainUntil([] { return net::HttpClient::shared().tasks().empty(); }, 10));
}

// The tab after a search, to look at.
TEST_F(StockTabTest, Screenshot) {
    // Runs only when screenshots are asked for.
    if (!testing_support::screenshotsWanted()) GTEST_SKIP();
    for (auto [profile, device] :
         {std::pair{host::ScreenProfile::phone(), "phone"}, {host::ScreenProfile::tablet(), "tablet"}}) {
        // One screenshot each on the phone and tablet profiles, rebuilding the screen each time.
        start(3, profile);
        home->setActiveStockImagesSource(3);
        search("mountain lake");
        // Forces the source and clear buttons visible, as typing would.
        home->setStockImageSearchTextFieldRightViewButtonWithAlpha(1, 0);
        home->clearStockImageSearchTextFieldButton->setHidden(false);
        // Marks the second record new, so the shot shows that state.
        home->stockImagesArray[1]->isNew = true;
        home->stockImagesCollectionView->reloadData();
        // Lays out again on each poll until all three cells have thumbnails.
        ASSERT_TRUE(runMainUntil(
            [&] {
                home->stockImagesCollectionView->layoutIfNeeded();
                for (int item = 0; item < 3; ++item) {
                    auto cell = std::static_pointer_cast<SCBBackgroundImageCell>(
                        home->stockImagesCollectionView->cellForItemAtIndexPath(
                            ui::IndexPath::forItem(item, 0)));
                    if (!cell || !cell->imageView->image()) return false;
                }
                return true;
            },
            10));
        // Lets the fades finish. From the formula above, rows 0 to 2 last at most about 0.83 s.
        screen->runFor(1.5);
        testing_support::saveScreenshot(*screen->window(), std::string("home-stock-") + device);
    }
}

} // namespace
