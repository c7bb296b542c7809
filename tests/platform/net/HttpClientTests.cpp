/*
 * Tests net::HttpClient against a LoopbackServer whose httplib handlers are registered in SetUp,
 * one path per behaviour. Each task reports into an Outcome, which the transfer thread fills under
 * a mutex and the test thread reads after wait() has pumped the main run loop until the completion
 * arrives. The /slow handler blocks on a Gate, so tests can keep requests in flight and cancel
 * them or let them time out. Time-out tests swap in a ManualClockScope and advance it by hand,
 * with short real sleeps that give the transfer thread a turn. TearDown releases the gate, cancels
 * every task and waits until the client lists none before the next test.
 */
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/net/Reachability.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <optional>

namespace {

using testing_support::LoopbackServer;

// What one task reported, filled on the transfer thread.
struct Outcome {
    // Guards every field below: the handlers write them on the transfer thread while the test
    // thread reads them.
    std::mutex mutex;
    std::optional<core::Result<net::HttpResponse>> result;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    std::thread::id thread;

    net::HttpClient::CompletionHandler completion() {
        // The handler holds a raw pointer to this Outcome, and it records the thread that called
        // it for the thread check in the first test.
        return [this](core::Result<net::HttpResponse> r) {
            std::lock_guard lock(mutex);
            result.emplace(std::move(r));
            thread = std::this_thread::get_id();
        };
    }
    net::HttpClient::ProgressHandler progressHandler() {
        return [this](std::int64_t received, std::int64_t expected) {
            std::lock_guard lock(mutex);
            progress.emplace_back(received, expected);
        };
    }
    bool done() {
        std::lock_guard lock(mutex);
        return result.has_value();
    }
    // Waits (real time) for the completion.
    core::Result<net::HttpResponse>& wait(double seconds = 10) {
        EXPECT_TRUE(testing_support::runMainUntil([this] { return done(); }, seconds));
        std::lock_guard lock(mutex);
        // A timed-out wait still returns a result: a placeholder error with code 0, while the
        // failed EXPECT above reports the missing completion.
        if (!result) result.emplace(core::Error("test", 0, "no completion"));
        return *result;
    }
    int errorCode(double seconds = 10) {
        auto& r = wait(seconds);
        // 0 stands for success here; any failure gives the error's own code.
        return r ? 0 : r.error().code;
    }
};

class HttpClientTest : public testing::Test {
protected:
    void SetUp() override {
        server.server().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
            // Mixed case and a charset parameter: the first test expects mimeType to come back as
            // the bare lowercase "text/plain".
            response.set_content("hello", "Text/Plain; charset=utf-8");
        });
        server.server().Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.status = 201;
            // The reply echoes the X-Token header and the body, so one response shows that both
            // were sent.
            response.set_content(request.get_header_value("X-Token") + ":" + request.body,
                                 "application/json");
        });
        server.server().Get("/moved", [this](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(server.url("/hello"));
        });
        server.server().Get("/ftp", [](const httplib::Request&, httplib::Response& response) {
            // A redirect to a non-HTTP scheme, which the client must refuse rather than follow.
            response.set_redirect("ftp://127.0.0.1/file");
        });
        server.server().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("<html>not here</html>", "text/html");
        });
        server.server().Get("/big", [](const httplib::Request&, httplib::Response& response) {
            // A fixed body, so the response declares its length (4000) up front.
            response.set_content(std::string(4000, 'x'), "application/octet-stream");
        });
        server.server().Get("/bigchunked", [](const httplib::Request&, httplib::Response& response) {
            // Chunked, with no declared length: offsets 0, 1000, 2000 and 3000 each write 1000
            // bytes and offset 4000 ends the stream, 4000 bytes in all.
            response.set_chunked_content_provider("application/octet-stream",
                                                  [](size_t offset, httplib::DataSink& sink) {
                                                      if (offset >= 4000) {
                                                          sink.done();
                                                          return true;
                                                      }
                                                      sink.write(std::string(1000, 'y').data(), 1000);
                                                      return true;
                                                  });
        });
        server.server().Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            // Parks the server's handler thread until the gate is released; tests count the parked
            // requests with gate.waitForWaiting.
            gate.wait();
            response.set_content("late", "text/plain");
        });
        server.start();
    }
    void TearDown() override {
        // Releasing first lets the parked /slow handlers return; then every task is cancelled and
        // the main loop pumped until none is left.
        gate.release();
        client.cancelAll();
        testing_support::runMainUntil([this] { return client.tasks().empty(); });
        // An empty provider undoes the one a reachability test installs.
        net::Reachability::shared().setStatusProvider({});
    }

    // Members are destroyed in reverse order: the client first, then the server, then the gate its
    // handlers may still be waiting on.
    testing_support::Gate gate;
    LoopbackServer server;
    net::HttpClient client;
};

TEST_F(HttpClientTest, GetDeliversStatusTypeAndBodyOnTheTransferThreadAfterReturn) {
    Outcome outcome;
    client.start({.url = server.url("/hello")}, outcome.completion());
    // The completion is never called synchronously from inside start().
    EXPECT_FALSE(outcome.done()); // never before start() returns
    auto& result = outcome.wait();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->statusCode, 200);
    EXPECT_TRUE(result->isSuccess());
    EXPECT_EQ(result->mimeType, "text/plain");
    EXPECT_EQ(std::string(result->body.begin(), result->body.end()), "hello");
    // The completion runs on another thread than the test's.
    EXPECT_NE(outcome.thread, std::this_thread::get_id());
}

TEST_F(HttpClientTest, PostSendsHeadersAndBody) {
    Outcome outcome;
    client.start({.url = server.url("/echo"),
                  .method = net::HttpMethod::Post,
                  .headers = {{"X-Token", "t0k"}, {"Content-Type", "application/json"}},
                  .body = R"({"a":1})"},
                 outcome.completion());
    auto& result = outcome.wait();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->statusCode, 201);
    EXPECT_EQ(std::string(result->body.begin(), result->body.end()), R"(t0k:{"a":1})");
}

TEST_F(HttpClientTest, StatusOutsideSuccessIsAResponse) {
    Outcome outcome;
    client.start({.url = server.url("/missing")}, outcome.completion());
    auto& result = outcome.wait();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->statusCode, 404);
    EXPECT_FALSE(result->isSuccess());
    EXPECT_EQ(result->mimeType, "text/html");
}

// Both tasks run at once; the ftp one must fail and must not stop the ordinary redirect from being
// followed.
TEST_F(HttpClientTest, FollowsRedirectsButNotToOtherSchemes) {
    Outcome moved, ftp;
    client.start({.url = server.url("/moved")}, moved.completion());
    client.start({.url = server.url("/ftp")}, ftp.completion());
    auto& result = moved.wait();
    ASSERT_TRUE(result);
    EXPECT_EQ(std::string(result->body.begin(), result->body.end()), "hello");
    EXPECT_EQ(ftp.errorCode(), net::kNetErrorUnsupportedURL);
}

// An IPv4 address of this machine other than loopback, if it has one.
std::optional<std::string> outsideAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::nullopt;
    std::optional<std::string> found;
    for (ifaddrs* item = list; item && !found; item = item->ifa_next) {
        // Some interfaces have no address at all, and only non-loopback IPv4 entries qualify.
        if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET || (item->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(item->ifa_addr)->sin_addr, text, sizeof text);
        found = text;
    }
    freeifaddrs(list);
    return found;
}

TEST_F(HttpClientTest, PlainHttpRedirectMustStayOnLoopback) {
    const auto address = outsideAddress();
    if (!address) GTEST_SKIP() << "no address besides loopback";
    LoopbackServer outside;
    outside.server().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("outside", "text/plain");
    });
    // Bound to every interface, so the non-loopback address found above reaches it.
    outside.start("0.0.0.0");
    const std::string target = "http://" + *address + ":" + std::to_string(outside.port()) + "/hello";
    // The loopback server redirects to plain HTTP on an address that is not loopback.
    server.server().Get("/away", [target](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(target);
    });
    Outcome outcome;
    client.start({.url = server.url("/away")}, outcome.completion());
    EXPECT_EQ(outcome.errorCode(), net::kNetErrorUnsupportedURL);
    // The redirect is refused before any request reaches the outside server.
    EXPECT_EQ(outside.requestCount(), 0u);
}

TEST_F(HttpClientTest, RefusesAddressesThatAreNotFetchableWithoutSendingThem) {
    Outcome plain, file;
    // Plain HTTP to a host other than loopback is unsupported, while a file URL is rejected as a
    // bad URL.
    client.start({.url = "http://images.example/a.jpg"}, plain.completion());
    client.start({.url = "file:///etc/passwd"}, file.completion());
    EXPECT_EQ(plain.errorCode(), net::kNetErrorUnsupportedURL);
    EXPECT_EQ(file.errorCode(), net::kNetErrorBadURL);

    // Turns off plain HTTP even to loopback; it is turned back on before the checks below, so
    // later tests can reach the server.
    net::setAllowsLoopbackHttp(false);
    Outcome loopback;
    client.start({.url = server.url("/hello")}, loopback.completion());
    EXPECT_EQ(loopback.errorCode(), net::kNetErrorUnsupportedURL);
    net::setAllowsLoopbackHttp(true);
    // None of the three refused tasks sent anything to the server.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpClientTest, BodiesOverTheCapFail) {
    Outcome declared, chunked, fits;
    // The declared 4000 bytes exceed the 1000-byte cap, so the task fails from the length alone.
    client.start({.url = server.url("/big"), .maximumBodySize = 1000}, declared.completion());
    // No length is declared; the body passes the 2500 cap on the third chunk (3000 bytes) while it
    // is being received.
    client.start({.url = server.url("/bigchunked"), .maximumBodySize = 2500}, chunked.completion());
    // A body of exactly the cap, 4000 bytes, is accepted: the limit is inclusive.
    client.start({.url = server.url("/bigchunked"), .maximumBodySize = 4000}, fits.completion());
    EXPECT_EQ(declared.errorCode(), net::kNetErrorDataLengthExceedsMaximum);
    EXPECT_EQ(chunked.errorCode(), net::kNetErrorDataLengthExceedsMaximum);
    auto& result = fits.wait();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body.size(), 4000u);
}

TEST_F(HttpClientTest, ProgressEndsComplete) {
    Outcome known, unknown;
    client.start({.url = server.url("/big")}, known.completion(), known.progressHandler());
    client.start({.url = server.url("/bigchunked")}, unknown.completion(), unknown.progressHandler());
    ASSERT_TRUE(known.wait());
    ASSERT_TRUE(unknown.wait());
    ASSERT_FALSE(known.progress.empty());
    // With a declared length, every report carries 4000 as the expected total, and the last one is
    // complete.
    EXPECT_EQ(known.progress.back(), std::make_pair(std::int64_t(4000), std::int64_t(4000)));
    for (auto [received, expected] : known.progress)
        EXPECT_EQ(expected, 4000);
    ASSERT_FALSE(unknown.progress.empty());
    // Without a declared length, the final report gives the received count (4000) as the total.
    EXPECT_EQ(unknown.progress.back(), std::make_pair(std::int64_t(4000), std::int64_t(4000)));
    for (std::size_t i = 0; i + 1 < unknown.progress.size(); ++i)
        EXPECT_EQ(unknown.progress[i].second, -1); // no total before the end
}

TEST_F(HttpClientTest, IdleTimeOutFollowsTheClock) {
    core::ManualClockScope clock;
    Outcome outcome;
    // The ten-second idle time-out is measured on the manual clock, not on real time.
    client.start({.url = server.url("/slow"), .timeoutInterval = 10}, outcome.completion());
    ASSERT_TRUE(gate.waitForWaiting(1));
    // Half a second short of the time-out; the real sleep gives the transfer thread a chance to
    // act on the new time.
    clock.advance(9.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(outcome.done());
    // The clock now reaches exactly 10 s, which must end the task.
    clock.advance(0.5);
    EXPECT_EQ(outcome.errorCode(), net::kNetErrorTimedOut);
}

// A server that stalls once answering, with a week-long idle time-out: the low-speed rule frees the
// connection; and a task queued behind its host's stalled connections gives up at its connect time-out.
TEST_F(HttpClientTest, StalledServerFreesItsConnectionsByLowSpeedAndConnectTimeOuts) {
    core::ManualClockScope clock;
    std::vector<std::unique_ptr<Outcome>> stalled;
    // Six requests, all parked by the gate; the queued task below waits behind them.
    for (int i = 0; i < 6; ++i) {
        stalled.push_back(std::make_unique<Outcome>());
        client.start({.url = server.url("/slow"),
                      .timeoutInterval = 604800,
                      .lowSpeedLimit = 1024,
                      .lowSpeedTime = 30},
                     stalled.back()->completion());
    }
    ASSERT_TRUE(gate.waitForWaiting(6));
    Outcome queued;
    client.start({.url = server.url("/slow"), .timeoutInterval = 604800, .connectTimeout = 15},
                 queued.completion());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Half a second short of the queued task's 15-second connect time-out.
    clock.advance(14.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(queued.done());
    clock.advance(0.5);
    EXPECT_EQ(queued.errorCode(), net::kNetErrorTimedOut);
    // The clock now reads 29.5 s, still short of the 30-second low-speed window, so all six
    // stalled tasks stay alive.
    clock.advance(14.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    for (auto& outcome : stalled)
        EXPECT_FALSE(outcome->done());
    // The clock reaches 30 s; with no bytes received, below 1024 per second, the low-speed rule
    // ends every stalled task.
    clock.advance(0.5);
    for (auto& outcome : stalled)
        EXPECT_EQ(outcome->errorCode(), net::kNetErrorTimedOut);
    EXPECT_TRUE(testing_support::runMainUntil([this] { return client.tasks().empty(); }, 10));
}

TEST_F(HttpClientTest, CancelOneOrAll) {
    Outcome first, second, third, kept;
    auto task = client.start({.url = server.url("/slow")}, first.completion());
    client.start({.url = server.url("/slow")}, second.completion());
    client.start({.url = server.url("/slow")}, third.completion());
    ASSERT_TRUE(gate.waitForWaiting(3));
    EXPECT_EQ(client.tasks().size(), 3u);
    // Cancelling one task fails only that one; the other two are still waiting at the server.
    task->cancel();
    EXPECT_EQ(first.errorCode(), net::kNetErrorCancelled);
    EXPECT_FALSE(second.done());

    client.cancelAll();
    EXPECT_EQ(second.errorCode(), net::kNetErrorCancelled);
    EXPECT_EQ(third.errorCode(), net::kNetErrorCancelled);
    EXPECT_TRUE(client.tasks().empty());

    // The client still accepts and completes new work after cancelAll.
    client.start({.url = server.url("/hello")}, kept.completion());
    EXPECT_TRUE(kept.wait());
}

TEST_F(HttpClientTest, RefusedConnectionsAreOfflineOnlyWithoutANetwork) {
    // A port that was just free: nothing listens there.
    LoopbackServer closed;
    // Started and stopped at once, leaving a port that was just free and that nothing listens on.
    closed.start();
    const std::string address = closed.url("/x");
    closed.stop();

    // The same refused connection maps to two different errors, depending only on what the
    // reachability provider reports.
    net::Reachability::shared().setStatusProvider([] { return net::ReachableViaWiFi; });
    Outcome online;
    client.start({.url = address}, online.completion());
    EXPECT_EQ(online.errorCode(), net::kNetErrorCannotConnectToHost);

    net::Reachability::shared().setStatusProvider([] { return net::NotReachable; });
    Outcome offline;
    client.start({.url = address}, offline.completion());
    EXPECT_EQ(offline.errorCode(), net::kNetErrorNotConnectedToInternet);
}

TEST_F(HttpClientTest, DestroyingTheClientCancelsWhatIsInFlight) {
    Outcome outcome;
    {
        net::HttpClient local;
        local.start({.url = server.url("/slow")}, outcome.completion());
        ASSERT_TRUE(gate.waitForWaiting(1));
    }
    // The completion already ran while the client's destructor did, without any pumping of the
    // main loop.
    ASSERT_TRUE(outcome.done());
    EXPECT_EQ(outcome.errorCode(), net::kNetErrorCancelled);
}

} // namespace
