/*
 * Tests setImageWithURLRequest against a loopback HTTP server that serves generated PNGs sized by
 * their path, a slow picture held behind a gate, an HTML page and a 404. Each test gets an
 * HttpClient, an SQLite-backed ObjectCache in a temp folder and an ImageLoader over both. Counting
 * server requests tells apart answers from memory, from disk and from the network. Other tests
 * show that a reused view keeps only its latest picture and that failures and freed views behave.
 * TearDown releases the gate, cancels requests and drains the worker pool and main queue so that
 * nothing spills into the next test.
 */
#include "platform/core/Dispatch.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/net/ObjectCache.h"
#include "platform/services/ImageViewURLLoading.h"
#include "platform/ui/controls/ImageView.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runMainUntil;
using Policy = net::URLRequestCachePolicy;

// Encodes a blank image of the given size, so a loaded picture's width tells which response it
// came from.
std::string png(int width, int height) {
    auto image = gfx::Image::create(width, height);
    auto bytes = gfx::encodePNG(**image);
    return std::string(bytes->begin(), bytes->end());
}

class ImageViewURLLoadingTest : public testing::Test {
protected:
    void SetUp() override {
        // The regex captures the width and height, so /3x2.png serves a 3 by 2 picture.
        server.server().Get(
            R"(/(\d+)x(\d+)\.png)", [](const httplib::Request& request, httplib::Response& response) {
                response.set_content(png(std::stoi(request.matches[1]), std::stoi(request.matches[2])),
                                     "image/png");
            });
        // Holds the server thread until the gate is released, keeping this request in flight.
        server.server().Get("/slow.png", [this](const httplib::Request&, httplib::Response& response) {
            gate.wait();
            response.set_content(png(7, 7), "image/png");
        });
        server.server().Get("/text", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html></html>", "text/html");
        });
        server.server().Get(
            "/gone.png", [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
        server.start();
    }
    void TearDown() override {
        // Releasing first lets a held /slow.png handler finish, so the cancel and the drains below
        // can complete.
        gate.release();
        client.cancelAll();
        runMainUntil([this] { return client.tasks().empty(); });
        core::WorkerPool::shared().waitIdle();
        core::RunLoop::main().runUntilIdle();
    }
    net::URLImageRequest request(const std::string& path, Policy policy = Policy::ReturnCacheDataElseLoad) {
        return {server.url(path), policy, 604800};
    }

    testing_support::Gate gate;
    testing_support::TempDir dir;
    testing_support::LoopbackServer server;
    net::HttpClient client;
    // The cache file lives in the test's temp folder, so each test starts with empty disk storage.
    net::ObjectCache cache{dir.path() / "objects.sqlite"};
    net::ImageLoader loader{client, cache};
};

TEST_F(ImageViewURLLoadingTest, LoadsIntoTheViewThenAnswersFromMemoryAndDisk) {
    auto view = std::make_shared<ui::ImageView>();
    auto placeholder = *gfx::Image::create(1, 1);
    services::setImageWithURLRequest(view, request("/3x2.png"), placeholder, {}, {}, loader);
    // The placeholder shows at once and stays until the download replaces it.
    EXPECT_EQ(view->image(), placeholder);
    ASSERT_TRUE(runMainUntil([&] { return view->image() != placeholder; }));
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->pixelWidth(), 3);

    auto other = std::make_shared<ui::ImageView>();
    services::setImageWithURLRequest(other, request("/3x2.png"), nullptr, {}, {}, loader);
    // A second view gets the picture from memory before the call returns, and the server has still
    // seen only one request.
    EXPECT_EQ(other->image(), view->image()); // from memory, before returning
    EXPECT_EQ(server.requestCount(), 1u);

    net::ImageLoader fresh(client, cache); // an empty memory: the disk answers
    auto third = std::make_shared<ui::ImageView>();
    services::setImageWithURLRequest(third, request("/3x2.png"), nullptr, {}, {}, fresh);
    ASSERT_TRUE(runMainUntil([&] { return third->image() != nullptr; }));
    EXPECT_EQ(server.requestCount(), 1u);

    // The reload policy skips both caches, so the server count rises to 2.
    services::setImageWithURLRequest(third, request("/3x2.png", Policy::ReloadIgnoringLocalCacheData),
                                     nullptr, {}, {}, fresh);
    ASSERT_TRUE(runMainUntil([&] { return server.requestCount() == 2 && third->image() != nullptr; }));
}

TEST_F(ImageViewURLLoadingTest, AReusedViewKeepsOnlyItsLatestPicture) {
    auto view = std::make_shared<ui::ImageView>();
    services::setImageWithURLRequest(view, request("/slow.png"), nullptr, {}, {}, loader);
    // Waits until the slow request is held in its handler before the view is reused.
    ASSERT_TRUE(gate.waitForWaiting(1));
    services::setImageWithURLRequest(view, request("/5x5.png"), nullptr, {}, {}, loader);
    ASSERT_TRUE(runMainUntil([&] { return view->image() != nullptr; }));
    EXPECT_EQ(view->image()->pixelWidth(), 5);
    TearDown(); // the first answer arrives now, for a view that moved on
    runMainUntil([] { return false; }, 0.2);
    // The late 7 by 7 answer must not replace the 5 by 5 picture.
    EXPECT_EQ(view->image()->pixelWidth(), 5);
}

TEST_F(ImageViewURLLoadingTest, FailuresAndGoneViews) {
    struct Case {
        const char* path;
        Policy policy;
        int code;
    };
    // Each case must reach only the failure callback with its code and leave the view empty: HTML
    // fails to decode, a 404 is a bad response, and a cache-only request for an uncached picture
    // is unavailable.
    const Case cases[] = {{"/text", Policy::ReturnCacheDataElseLoad, net::kNetErrorCannotDecodeContent},
                          {"/gone.png", Policy::ReturnCacheDataElseLoad, net::kNetErrorBadServerResponse},
                          {"/9x9.png", Policy::ReturnCacheDataDontLoad, net::kNetErrorResourceUnavailable}};
    for (const auto& c : cases) {
        auto view = std::make_shared<ui::ImageView>();
        std::optional<core::Error> error;
        services::setImageWithURLRequest(
            view, request(c.path, c.policy), nullptr, [](const gfx::ImagePtr&) { FAIL(); },
            [&](const core::Error& e) { error = e; }, loader);
        ASSERT_TRUE(runMainUntil([&] { return error.has_value(); })) << c.path;
        EXPECT_EQ(error->code, c.code) << c.path;
        EXPECT_FALSE(view->image());
    }

    bool called = false;
    {
        auto view = std::make_shared<ui::ImageView>();
        // The view is freed at the end of this block, before any answer can arrive, so neither
        // callback may run.
        services::setImageWithURLRequest(
            view, request("/4x4.png"), nullptr, [&](const gfx::ImagePtr&) { called = true; },
            [&](const core::Error&) { called = true; }, loader);
    }
    runMainUntil([] { return false; }, 0.3);
    EXPECT_FALSE(called);
}

} // namespace
