// Pages made to hurt: nested past any sense, spans without end, style sheets and pictures that
// would take the memory, bodies that never end. Each loads or fails cleanly.

#include "platform/core/Clock.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/net/NetError.h"
#include "platform/ui/Renderer.h"
#include "platform/web/PageLimits.h"
#include "platform/web/WebView.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/StreamedPng.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace {

using testing_support::runMainUntil;
using web::PageLimits;

std::string repeat(const std::string& s, size_t times) {
    std::string out;
    out.reserve(s.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += s;
    return out;
}

std::string nested(const std::string& open, const std::string& close, size_t depth,
                   const std::string& inside = "x") {
    return repeat(open, depth) + inside + repeat(close, depth);
}

struct Recorder : web::WebViewDelegate {
    int finished = 0;
    std::optional<core::Error> error;
    void webViewDidFinishLoad(web::WebView&) override { ++finished; }
    void webViewDidFailLoadWithError(web::WebView&, const core::Error& e) override { error = e; }
    bool ended() const { return finished > 0 || error.has_value(); }
};

} // namespace

// The page is read only when it keeps to the limits; what a browser would mend is mended.
TEST(PageLimits, PagesAreMendedOrRefusedBeforeTheyAreRead) {
    const std::string descendantSheet =
        "<style>" + repeat("div div div div div div div div div div {color:red}\n", 10) + "</style>";
    struct Case {
        const char* what;
        std::string html;
        bool refused;
    } cases[] = {
        {"20,000 nested elements", nested("<div>", "</div>", 20000), true},
        {"10,000 nested tables", nested("<table><tr><td>", "</td></tr></table>", 10000), true},
        {"100,000 spans side by side", repeat("<span>a</span>", 100000), true},
        {"a page nested as deep as allowed", nested("<div>", "</div>", PageLimits::kMaximumDepth), false},
        {"paragraphs and cells left open", repeat("<p>a", 3000) + repeat("<tr><td>b", 3000), false},
        {"void and self-closed elements", repeat("<br><img src=a.png><span/>", 3000), false},
        {"tags inside a script or a comment",
         "<script>" + repeat("<div>", 5000) + "</script><!--" + repeat("<div>", 5000) + "-->", false},
        {"selectors joining too many parts", descendantSheet, true},
        {"selectors of eight parts, one a line",
         "<style>\n" + repeat("div div div div div div div span.x {color:red}\n", 100) + "</style>", false},
        {"a page larger than allowed", "<p>" + std::string(PageLimits::kMaximumPageBytes, 'a'), true},
        // Tried against every choice of four ancestors out of 120: hours of matching.
        {"a selector that backtracks over a deep page",
         "<style>p div div div div {color:red}</style>" + nested("<div>", "</div>", 120), true},
        {"the same selector over a shallow page",
         "<style>p div div div div {color:red}</style>" + repeat(nested("<div>", "</div>", 8), 500), false},
        {"too many style rules",
         "<style>" + repeat("a{color:red}", PageLimits::kMaximumStyleRules + 1) + "</style>", true},
    };
    for (const Case& c : cases) {
        auto prepared = web::preparePage(c.html);
        EXPECT_EQ(!prepared, c.refused) << c.what;
        if (!prepared) {
            EXPECT_EQ(prepared.error().code, net::kNetErrorCannotParseResponse) << c.what;
            EXPECT_NE(prepared.error().description.find("The page cannot be shown"), std::string::npos);
        }
    }
    // Spans beyond what a table shows are cut; a NUL byte reads as U+FFFD, not the page's end.
    EXPECT_EQ(*web::preparePage("<td colspan=2147483647 rowspan='99999999999999999999'>"),
              "<td colspan=1000 rowspan='1000'>");
    EXPECT_EQ(*web::preparePage("<td colspan=\"3\">"), "<td colspan=\"3\">");
    EXPECT_EQ(*web::preparePage(std::string("<p>a\0b</p>", 10)), "<p>a\xEF\xBF\xBD"
                                                                 "b</p>");
    web::StyleShape shape;
    EXPECT_TRUE(web::checkStyleSheet("nav ul > li a:hover, .a + .b ~ .c { color: red }\n p{}", &shape));
    EXPECT_EQ(shape.selectorsByDescendants[2], 1u); // "nav ul > li a": two descendant combinators
    EXPECT_EQ(shape.selectorsByDescendants[0], 2u); // the sibling selector, and "p"
    EXPECT_FALSE(web::checkStyleSheet(std::string(PageLimits::kMaximumStyleBytes + 1, ' ')));
}

class HostilePageTest : public testing::Test {
protected:
    void SetUp() override { view->setDelegate(recorder); }

    testing_support::LoopbackServer server;
    std::shared_ptr<web::WebView> view = web::WebView::create({0, 0, 320, 480});
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

// The hostile pages through the view: refused ones fail with the error the screen warns of, the
// rest finish; none takes the program down.
TEST_F(HostilePageTest, HostilePagesFailOrFinishCleanly) {
    struct Case {
        const char* what;
        std::string html;
        bool fails;
    } cases[] = {
        {"nested 20,000 deep", nested("<div>", "</div>", 20000), true},
        {"a cell spanning 2147483647 columns", "<table><tr><td colspan=2147483647>wide</td></tr></table>",
         false},
        {"a NUL byte", std::string("<p>before\0after</p>", 19), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder->finished = 0;
        recorder->error.reset();
        view->loadHTMLString(c.html);
        ASSERT_TRUE(runMainUntil([&] { return recorder->ended(); }, 60));
        EXPECT_EQ(recorder->error.has_value(), c.fails);
        if (recorder->error) {
            EXPECT_EQ(recorder->error->code, net::kNetErrorCannotParseResponse);
        } else {
            EXPECT_LT(view->pageSize().width, 100000);
        }
    }
}

// Many large linked style sheets and pictures that decode to gigabytes: the sheets over the limits
// and the pictures past the page's picture memory are left out, the page finishes, and the memory
// the load takes stays within a bound.
TEST_F(HostilePageTest, SheetsAndPicturesPastThePageLimitsAreLeftOut) {
    const std::string sheet(PageLimits::kMaximumStyleBytes - 16, ' ');
    const std::vector<uint8_t> bomb = testing_support::streamedPng(6000, 6000);
    server.server().Get(R"(/sheet\d+\.css)", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(sheet + "p{color:red}", "text/css");
    });
    server.server().Get(R"(/bomb\d+\.png)", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(bomb.begin(), bomb.end()), "image/png");
    });
    std::string page = "<html><head>";
    for (int i = 0; i < 100; ++i)
        page += "<link rel=stylesheet href='sheet" + std::to_string(i) + ".css'>";
    page += "</head><body>";
    for (int i = 0; i < 64; ++i)
        page += "<img src='bomb" + std::to_string(i) + ".png'>";
    page += "<p>text</p></body></html>";
    server.server().Get("/page", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(page, "text/html");
    });
    server.start();

    const testing_support::PeakResidentGrowth peak;
    view->loadRequest(
        {server.url("/page"), net::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData, 10});
    ASSERT_TRUE(runMainUntil([&] { return recorder->ended(); }, 60));
    ASSERT_FALSE(recorder->error) << recorder->error->description;
    // Let the pictures arrive (or be refused) and the page be laid out with what it kept.
    runMainUntil([] { return false; }, 2);
    view->layoutIfNeeded();
    const std::size_t grown = peak.grown();
    EXPECT_LT(grown, std::size_t(400) << 20) << "peak grew by " << (grown >> 20) << " MB";
    std::printf("peak resident memory grew by %zu MB\n", grown >> 20);
}

// A linked sheet whose selectors would take too long to match against this page's depth is left
// out; the page shows with its other sheets.
TEST_F(HostilePageTest, ASheetTooCostlyForThePageIsLeftOut) {
    server.server().Get("/plain.css", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("html, body { background-color: #ff0000; margin: 0 }", "text/css");
    });
    server.server().Get("/costly.css", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("p div div div div, html, body { background-color: #0000ff }", "text/css");
    });
    const std::string page = "<html><head><link rel=stylesheet href='plain.css'><link rel=stylesheet "
                             "href='costly.css'></head><body>" +
                             nested("<div>", "</div>", 120) + "</body></html>";
    server.server().Get("/page", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(page, "text/html");
    });
    server.start();
    view->loadRequest(
        {server.url("/page"), net::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData, 10});
    ASSERT_TRUE(runMainUntil([&] { return recorder->ended(); }, 60));
    ASSERT_FALSE(recorder->error) << recorder->error->description;
    view->layoutIfNeeded();
    auto image = ui::Renderer::snapshot(*view->layer(), 1);
    ASSERT_TRUE(image);
    gfx::Color corner = (*image)->colorAt(300, 460);
    EXPECT_NEAR(corner.red, 1, 0.01); // the plain sheet's red, not the costly one's blue
    EXPECT_NEAR(corner.blue, 0, 0.01);
}

// A body that drips a byte at a time never lets the idle time-out run out; the load's own deadline
// ends it.
TEST_F(HostilePageTest, ADrippingBodyEndsAtTheLoadDeadline) {
    std::atomic<bool> stop{false};
    server.server().Get("/drip", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/html", [&](size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return !stop && sink.write("a", 1);
        });
    });
    server.start();
    core::ManualClockScope clock;
    view->loadRequest(
        {server.url("/drip"), net::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData, 5});
    // Four seconds at a time, each with fresh bytes: never idle for the five-second time-out.
    for (int step = 0; step < 20 && !recorder->ended(); ++step) {
        runMainUntil([] { return false; }, 0.1);
        clock.advance(4);
    }
    ASSERT_TRUE(runMainUntil([&] { return recorder->ended(); }));
    stop = true;
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->code, net::kNetErrorTimedOut);
    EXPECT_EQ(recorder->finished, 0);
}
