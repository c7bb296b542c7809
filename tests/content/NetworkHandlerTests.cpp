/*
 * Tests the image downloader against a local server. Its routes send generated PNGs in slow 16 KiB
 * pieces, wrong types and statuses, an oversized body, and a reply held on a gate. A Download
 * records each progress percentage and the completion; a cached image answers inside
 * getImageFromURL, while a download answers later on the main queue. gate keeps /slow.png from
 * replying and firstPieceSeen holds /stepped.png after its first piece; TearDown opens both and
 * cancels downloads so no server thread stays blocked.
 */
#include "content/SCBNetworkHandler.h"
#include "platform/core/Clock.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/net/NetError.h"
#include "platform/net/ObjectCache.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runMainUntil;

// Noise, so the picture stays large once compressed.
std::string png(int width, int height) {
    // Each pixel comes from a linear congruential sequence with a fixed seed, so the PNG barely
    // compresses and every call gives the same bytes.
    auto image = gfx::Image::create(width, height);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            (*image)->row(y)[x] = 0xff000000u | (seed >> 8);
        }
    auto bytes = gfx::encodePNG(**image);
    return std::string(bytes->begin(), bytes->end());
}

struct Download {
    int calls = 0;
    std::vector<int> progress;
    gfx::ImagePtr image;
    std::optional<core::Error> error;
    // Both callbacks capture this, so the Download must outlive its transfer.
    void start(SCBNetworkHandler& handler, const std::string& url) {
        handler.getImageFromURL(
            url, [this](int percent) { progress.push_back(percent); },
            [this](gfx::ImagePtr i, std::optional<core::Error> e) {
                ++calls;
                image = std::move(i);
                error = std::move(e);
            });
    }
    bool wait() {
        return runMainUntil([this] { return calls > 0; });
    }
};

class NetworkHandlerTest : public testing::Test {
protected:
    void SetUp() override {
        server.server().Get(
            R"(/(\d+)x(\d+)\.(\w+))", [](const httplib::Request& request, httplib::Response& response) {
                // Only jpg gets image/jpg; the body is PNG bytes either way, so the jpg case
                // checks that this type is accepted.
                const std::string type = request.matches[3] == "jpg" ? "image/jpg" : "image/png";
                // In small pieces, so the transfer reports progress along the way.
                const std::string body = png(std::stoi(request.matches[1]), std::stoi(request.matches[2]));
                // The provider is called again at each new offset and sends at most 16384 bytes, 3
                // ms apart, so progress can be reported between pieces.
                response.set_content_provider(
                    body.size(), type, [body](size_t offset, size_t, httplib::DataSink& sink) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(3));
                        sink.write(body.data() + offset, std::min<size_t>(16384, body.size() - offset));
                        return true;
                    });
            });
        // The same picture held back after its first piece until the test has seen progress for it,
        // so a loaded machine cannot read the whole body at once and report only its end.
        server.server().Get("/stepped.png", [this](const httplib::Request&, httplib::Response& response) {
            const std::string body = png(300, 200);
            response.set_content_provider(
                body.size(), "image/png", [this, body](size_t offset, size_t, httplib::DataSink& sink) {
                    // From the second piece on, the server blocks until the test has seen
                    // progress, so at least one report comes before the end.
                    if (offset > 0) firstPieceSeen.wait();
                    sink.write(body.data() + offset, std::min<size_t>(16384, body.size() - offset));
                    return true;
                });
        });
        server.server().Get("/page.html", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(png(2, 2), "text/html");
        });
        server.server().Get("/missing.png", [](const httplib::Request&, httplib::Response& response) {
            // The body would decode, so the 404 status alone causes the bad-response error.
            response.status = 404;
            response.set_content(png(2, 2), "image/png");
        });
        server.server().Get("/huge.png", [](const httplib::Request&, httplib::Response& response) {
            // One byte over kMaximumBodySize, written as zeros in pieces of at most 4096 bytes, so
            // the size limit rejects it.
            response.set_content_provider(SCBNetworkHandler::kMaximumBodySize + 1, "image/png",
                                          [](size_t, size_t length, httplib::DataSink& sink) {
                                              const std::string zeros(std::min<size_t>(length, 4096), '\0');
                                              sink.write(zeros.data(), zeros.size());
                                              return true;
                                          });
        });
        server.server().Get("/slow.png", [this](const httplib::Request&, httplib::Response& response) {
            gate.wait();
            response.set_content(png(3, 3), "image/png");
        });
        server.start();
        net::ObjectCache::shared().removeAllObjects();
    }
    void TearDown() override {
        // Opening the gates frees parked server threads; cancelling and draining the main queue
        // let completions run while the fixture still exists.
        gate.release();
        firstPieceSeen.release();
        handler.cancelGetImageFromURL();
        runMainUntil([] { return false; }, 0.1);
    }

    testing_support::Gate gate;
    testing_support::Gate firstPieceSeen;
    testing_support::LoopbackServer server;
    SCBNetworkHandler handler;
};

// Only a complete 1.0 gives 100; 0.999 and 0.9999999 stay at 99.
TEST(NetworkHandler, ProgressIsTheSinglePrecisionFractionTruncated) {
    const std::pair<double, int> cases[] = {{0, 0},      {0.5, 50},       {0.29, 29},
                                            {0.999, 99}, {0.9999999, 99}, {1.0, 100}};
    for (auto [fraction, percent] : cases)
        EXPECT_EQ(SCBNetworkHandler::progressPercent(fraction), percent) << fraction;
    // The space and the percent sign are encoded, while :, /, ?, = and & stay as they are.
    EXPECT_EQ(SCBNetworkHandler::cacheKeyForURL("https://h.example/a b/c?d=e&f=%"),
              "https://h.example/a%20b/c?d=e&f=%25");
}

TEST_F(NetworkHandlerTest, DownloadsReportProgressAndAreCachedForTenDays) {
    core::ManualClockScope clock;
    const std::string url = server.url("/stepped.png");
    EXPECT_FALSE(handler.isImageCachedForURL(url));
    Download first;
    first.start(handler, url);
    EXPECT_EQ(first.calls, 0);
    // stepped.png stops after its first piece until firstPieceSeen opens, so this progress arrives
    // before the body is done.
    ASSERT_TRUE(runMainUntil([&] { return !first.progress.empty(); }));
    firstPieceSeen.release();
    ASSERT_TRUE(first.wait());
    ASSERT_TRUE(first.image) << first.error->description;
    EXPECT_EQ(first.image->pixelWidth(), 300);
    ASSERT_GE(first.progress.size(), 2u);
    EXPECT_EQ(first.progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(first.progress.begin(), first.progress.end()));
    EXPECT_TRUE(handler.isImageCachedForURL(url));

    // Cached: before returning, without progress and without a request.
    Download again;
    again.start(handler, url);
    ASSERT_EQ(again.calls, 1);
    EXPECT_TRUE(again.progress.empty());
    EXPECT_EQ(again.image->pixelHeight(), 200);
    EXPECT_EQ(server.requestCount(), 1u);

    // 864000 s is 10 x 86400, ten days; from there the entry counts as expired and the next start
    // goes to the server again.
    clock.advance(864000);
    EXPECT_FALSE(handler.isImageCachedForURL(url));
    Download expired;
    expired.start(handler, url);
    EXPECT_EQ(expired.calls, 0);
    ASSERT_TRUE(expired.wait());
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(NetworkHandlerTest, AcceptedAnswersOnly) {
    struct Case {
        std::string path;
        int code; // 0: a picture
    };
    // An accepted answer gives a picture; each other answer gives a network-domain error with its
    // code and leaves no cache entry.
    const Case cases[] = {{"/4x4.jpg", 0}, // "image/jpg"
                          {"/page.html", net::kNetErrorCannotDecodeContent},
                          {"/missing.png", net::kNetErrorBadServerResponse},
                          {"/huge.png", net::kNetErrorDataLengthExceedsMaximum}};
    for (const auto& c : cases) {
        Download download;
        download.start(handler, server.url(c.path));
        ASSERT_TRUE(download.wait()) << c.path;
        if (c.code == 0) {
            EXPECT_TRUE(download.image) << c.path;
        } else {
            EXPECT_FALSE(download.image) << c.path;
            ASSERT_TRUE(download.error) << c.path;
            EXPECT_EQ(download.error->domain, net::kNetErrorDomain);
            EXPECT_EQ(download.error->code, c.code) << c.path;
            EXPECT_FALSE(handler.isImageCachedForURL(server.url(c.path)));
        }
    }
    // An empty URL still runs the completion, with the bad-URL error.
    Download none; // a record without an address
    none.start(handler, "");
    ASSERT_TRUE(none.wait());
    EXPECT_EQ(none.error->code, net::kNetErrorBadURL);
}

TEST_F(NetworkHandlerTest, CancellingEndsEveryDownloadWithTheCancelError) {
    Download first, second;
    first.start(handler, server.url("/slow.png"));
    second.start(handler, server.url("/slow.png?again"));
    // Both requests are parked at the server, so the cancel meets two transfers in flight; the
    // query makes the second URL a separate download.
    ASSERT_TRUE(gate.waitForWaiting(2));
    handler.cancelGetImageFromURL();
    ASSERT_TRUE(first.wait());
    ASSERT_TRUE(second.wait());
    for (const Download* download : {&first, &second}) {
        EXPECT_FALSE(download->image);
        EXPECT_EQ(download->error->code, net::kNetErrorCancelled);
    }
    EXPECT_FALSE(handler.isImageCachedForURL(server.url("/slow.png")));
}

} // namespace
