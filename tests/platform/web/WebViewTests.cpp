/*
 * Tests a web view against a loopback HTTP server whose routes are registered in SetUp. Each test
 * starts a load with loadRequest or loadHTMLString, then runs the main queue until the Recorder
 * delegate sees a finish or a failure. It then checks callback counts, status, page size, rendered
 * pixels, or the requests the server recorded. The /tall.png and /silent handlers block on the
 * fixture's Gate, so a test can act while those requests are in flight. TearDown opens the gate so
 * the server's stop, which waits for its handlers, can return.
 */
#include "platform/core/Clock.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/net/NetError.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/web/WebView.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using testing_support::runMainUntil;

// Counts the delegate's start and finish callbacks and keeps only the latest error; ended() turns
// true once a load has either finished or failed, and serves as the runMainUntil condition.
struct Recorder : web::WebViewDelegate {
    int started = 0;
    int finished = 0;
    std::optional<core::Error> error;
    void webViewDidStartLoad(web::WebView&) override { ++started; }
    void webViewDidFinishLoad(web::WebView&) override { ++finished; }
    void webViewDidFailLoadWithError(web::WebView&, const core::Error& e) override { error = e; }
    bool ended() const { return finished > 0 || error.has_value(); }
};

// Agrees that it can open any URL, so only isAllowed decides what is recorded; every file open is
// refused.
struct OpenedURLs : services::UrlOpener {
    std::vector<std::string> opened;
    bool canOpenURL(std::string_view) override { return true; }
    bool openURL(std::string_view url, services::OpenOrigin origin) override {
        // A URL refused for this origin is neither recorded nor reported as opened.
        if (!isAllowed(url, origin)) return false;
        opened.emplace_back(url);
        return true;
    }
    bool openFile(const std::filesystem::path&) override { return false; }
};

class WebViewTest : public testing::Test {
protected:
    void SetUp() override {
        // The page links style.css, so a full load makes two requests. The script would paint the
        // body blue if it ran.
        server.server().Get("/page", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><head><title>Author</title><link rel=stylesheet href='style.css'>"
                                 "<script>document.body.style.background='blue'</script></head>"
                                 "<body><h1>Jane Roe</h1><p>Photographs of the sea.</p></body></html>",
                                 "text/html; charset=utf-8");
        });
        server.server().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("<h1>Not Found</h1>", "text/html");
        });
        server.server().Get("/style.css", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("html, body { background-color: #ff0000; margin: 0 }", "text/css");
        });
        server.server().Get("/picture.png", [](const httplib::Request&, httplib::Response& response) {
            // Only the eight signature bytes of a PNG, served as an image, so the view must reject
            // content that is not HTML.
            response.set_content(std::string("\x89PNG\r\n\x1a\n", 8), "image/png");
        });
        // 600 pixels tall, taller than the 480-point view, so the page height passes 600 only once
        // this picture is laid out.
        server.server().Get("/tall.png", [this](const httplib::Request&, httplib::Response& response) {
            gate.wait(); // held back until the test has seen the page without it
            auto image = gfx::Image::create(20, 600);
            auto bytes = gfx::encodePNG(**image);
            response.set_content(std::string(bytes->begin(), bytes->end()), "image/png");
        });
        // Answers only after the gate opens, to stand for a server that is silent.
        server.server().Get("/silent", [this](const httplib::Request&, httplib::Response& response) {
            gate.wait();
            response.set_content("<p>late</p>", "text/html");
        });
        server.start();
        view->setDelegate(recorder);
    }
    void TearDown() override {
        // Opened first because the server's destructor stops it and waits for any handler still
        // blocked in gate.wait().
        gate.release();
        services::UrlOpener::setShared(nullptr);
    }

    testing_support::Gate gate;
    testing_support::LoopbackServer server;
    std::shared_ptr<web::WebView> view = web::WebView::create({0, 0, 320, 480});
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(WebViewTest, LoadsThePageWithItsStyleSheetBeforeFinishing) {
    view->loadRequest(
        {server.url("/page"), net::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData, 5});
    // Delegate callbacks come later from the main queue, never inside loadRequest.
    EXPECT_EQ(recorder->started, 0); // never before the call returns
    ASSERT_TRUE(runMainUntil([&] { return recorder->ended(); }));
    ASSERT_FALSE(recorder->error) << recorder->error->description;
    EXPECT_EQ(recorder->started, 1);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(view->statusCode(), 200);
    EXPECT_EQ(view->pageTitle(), "Author");
    EXPECT_EQ(view->pageSize().width, 320);
    EXPECT_EQ(view->pageSize().height, 480); // a short page still fills the view

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/page");
    // The reload-ignoring-caches policy is expected to go out as Cache-Control: no-cache.
    EXPECT_EQ(requests[0].headers.find("Cache-Control")->second, "no-cache");
    EXPECT_EQ(requests[1].path, "/style.css");

    // The linked sheet's red, not the script's blue: scripts never run.
    view->layoutIfNeeded();
    // At scale 1, image pixels match view points. Point (300, 460) lies in the empty lower-right
    // part, so it shows the body's background colour.
    auto image = ui::Renderer::snapshot(*view->layer(), 1);
    ASSERT_TRUE(image);
    // Setting this environment variable writes the snapshot as a PNG for a person to look at.
    if (const char* out = std::getenv("SCRIBLO_WEB_SNAPSHOT")) {
        auto png = gfx::encodePNG(**image);
        testing_support::writeFile(out, std::string(png->begin(), png->end()));
    }
    gfx::Color corner = (*image)->colorAt(300, 460);
    EXPECT_NEAR(corner.red, 1, 0.01);
    EXPECT_NEAR(corner.blue, 0, 0.01);
    // The heading is drawn: dark ink somewhere in its line.
    int ink = 0;
    // Scans the 200 by 50 top-left strip where the heading sits. The background's red is 1, so
    // only dark text pixels count toward the more than 200 needed.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 200; ++x)
            ink += (*image)->colorAt(x, y).red < 0.5;
    EXPECT_GT(ink, 200);
}

// An error page is a page: it finishes, and its status tells the owner it is one.
TEST_F(WebViewTest, AnErrorPageFinishesWithItsStatus) {
    view->loadRequest(
        {server.url("/missing"), net::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData, 5});
    // Zero until a response has arrived; loading a local HTML string sets it back to zero.
    EXPECT_EQ(view->statusCode(), 0);
    ASSERT_TRUE(runMainUntil([&] { return recorder->ended(); }));
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(view->statusCode(), 404);
    view->loadHTMLString("<p>local</p>");
    EXPECT_EQ(view->statusCode(), 0);
}

TEST_F(WebViewTest, FailsWhenTheServerDoesNotAnswerInTime) {
    // Timeouts follow this manual clock. With a 5 s limit, 4.9 s must not fail the load, while a
    // further 0.2 s (5.1 in all) must.
    core::ManualClockScope clock;
    view->loadRequest(
        {server.url("/silent"), net::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData, 5});
    // Waits until the request is held in the handler, so the load is truly in flight before time
    // moves.
    ASSERT_TRUE(gate.waitForWaiting(1));
    clock.advance(4.9);
    // Runs the main queue for 0.1 s, a chance for an early timeout to be delivered if one were
    // pending.
    runMainUntil([] { return false; }, 0.1);
    EXPECT_FALSE(recorder->ended());
    clock.advance(0.2);
    ASSERT_TRUE(runMainUntil([&] { return recorder->ended(); }));
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->code, net::kNetErrorTimedOut);
    EXPECT_EQ(recorder->finished, 0);
}

TEST_F(WebViewTest, RefusesWhatIsNoWebPage) {
    const struct {
        std::string url;
        int code;
    } cases[] = {
        {"javascript:alert(1)", net::kNetErrorBadURL},
        {"file:///etc/passwd", net::kNetErrorBadURL},
        {"ftp://127.0.0.1/page", net::kNetErrorUnsupportedURL},
        {"http://example.com/page", net::kNetErrorUnsupportedURL}, // plain http only to loopback
        {"", net::kNetErrorBadURL},
        {server.url("/picture.png"), net::kNetErrorCannotDecodeContent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared per case so ended() reflects this load; finished is never cleared and must still
        // be 0 after every case.
        recorder->error.reset();
        view->loadRequest({c.url});
        ASSERT_TRUE(runMainUntil([&] { return recorder->ended(); }));
        ASSERT_TRUE(recorder->error);
        EXPECT_EQ(recorder->error->code, c.code);
    }
    EXPECT_EQ(recorder->finished, 0);
    // The other URLs are refused before any connection, so only the picture reaches the server.
    EXPECT_EQ(server.requestCount(), 1u); // only the picture was fetched
}

TEST_F(WebViewTest, ANewLoadEndsTheOneInFlightSilently) {
    view->loadRequest({server.url("/silent")});
    ASSERT_TRUE(gate.waitForWaiting(1));
    view->loadRequest({server.url("/page")});
    ASSERT_TRUE(runMainUntil([&] { return recorder->ended(); }));
    gate.release();
    // Gives the late /silent answer 0.2 s to arrive; it must cause neither a second finish nor an
    // error.
    runMainUntil([] { return false; }, 0.2);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_FALSE(recorder->error);
}

TEST_F(WebViewTest, TappedLinksLeaveForTheBrowserResolvedAgainstThePage) {
    auto opener = std::make_shared<OpenedURLs>();
    services::UrlOpener::setShared(opener);
    // With margin 0, each 40-pixel block is stacked from y = 0, so taps at 20, 60, 100 and 140 hit
    // the three links and then the paragraph. From /people/jane, ../about resolves to /about?x=1.
    view->loadHTMLString("<body style='margin:0'>"
                         "<a href='../about?x=1' style='display:block;height:40px'>About</a>"
                         "<a href='javascript:alert(1)' style='display:block;height:40px'>Script</a>"
                         "<a href='file:///etc/passwd' style='display:block;height:40px'>File</a>"
                         "<p style='height:40px'>No link</p></body>",
                         "https://example.org/people/jane");
    ASSERT_TRUE(runMainUntil([&] { return recorder->ended(); }));
    view->tapPage({10, 20});
    view->tapPage({10, 60});
    view->tapPage({10, 100});
    view->tapPage({10, 140});
    // Opening a tapped link may pass through a background queue before the main one.
    testing_support::runBackgroundAndMain();
    EXPECT_EQ(opener->opened, std::vector<std::string>{"https://example.org/about?x=1"});
}

TEST_F(WebViewTest, APictureArrivingAfterThePageLaysItOutAgain) {
    // The base URL is the server root, so tall.png resolves to the gated route.
    view->loadHTMLString("<body style='margin:0'><p>Above</p><img src='tall.png'><p>Below</p></body>",
                         server.url("/"));
    ASSERT_TRUE(runMainUntil([&] { return recorder->ended(); }));
    view->layoutIfNeeded();
    // A page shorter than the view takes the view's height.
    EXPECT_EQ(view->pageSize().height, 480); // the view's height: the picture is not in yet
    gate.release();
    ASSERT_TRUE(runMainUntil([&] {
        // Lays out again on each poll, since the picture's arrival only marks the layout as
        // needed.
        view->layoutIfNeeded();
        return view->pageSize().height > 600;
    }));
    // A late picture changes the layout but sends no second finish.
    EXPECT_EQ(recorder->finished, 1);
}

TEST_F(WebViewTest, ALongPageScrolls) {
    std::string html = "<body>";
    // Two hundred paragraphs, so the content is far taller than 2000 points.
    for (int i = 0; i < 200; ++i)
        html += "<p>Line " + std::to_string(i) + "</p>";
    view->loadHTMLString(html + "</body>");
    ASSERT_TRUE(runMainUntil([&] { return recorder->ended(); }));
    view->layoutIfNeeded();
    EXPECT_GT(view->scrollView().contentSize().height, 2000);
    // Scrolls 1000 points down; the snapshot must still render the scrolled page.
    view->scrollView().setContentOffset({0, 1000});
    auto image = ui::Renderer::snapshot(*view->layer(), 1);
    ASSERT_TRUE(image);
}

} // namespace
