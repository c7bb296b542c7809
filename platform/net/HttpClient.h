#pragma once
// HttpClient sends HTTP requests with libcurl: any number at once on one transfer thread (a curl
// "multi" handle), each with an idle time-out (and, when asked, a connect time-out and a low-speed
// abort), redirects, a cap on the body size, progress, and
// cancellation of one task or all. Nothing is cached locally.
//
// Only fetchable addresses are sent (see Url.h: https, or loopback http where a test allows it),
// on redirects too. Transport failures are net errors (NetError.h) with the platform's codes: no
// network -1009, timed out -1001, cancelled -999. An answer with any status is a response; the
// caller decides what a status outside 200..299 means.
//
// Handlers run on the client's transfer thread, never before start() returns; callers that touch
// main-thread state move to the main queue themselves. A handler must not block: every transfer
// of the client waits while it runs. Nothing here logs an address (addresses may carry keys).

#include "platform/core/Error.h"
#include "platform/core/Value.h"
#include "platform/net/Forward.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace net {

enum class HttpMethod { Get, Post };

struct HttpRequest {
    std::string url;
    HttpMethod method = HttpMethod::Get;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body; // sent with Post
    // Seconds without progress (connecting, sending or receiving) before the task fails with
    // kNetErrorTimedOut, measured with core::Clock.
    double timeoutInterval = 60;
    // When positive: seconds allowed for the connection to be made and the request sent, beyond
    // which the task fails with kNetErrorTimedOut. A task waiting for one of its host's few
    // connections counts only while that host makes no progress.
    double connectTimeout = 0;
    // When both are positive: once connected, a task that moves fewer than lowSpeedLimit bytes a
    // second on average over any lowSpeedTime seconds fails with kNetErrorTimedOut, so a server
    // that trickles or stalls frees its connection long before the idle time-out.
    std::int64_t lowSpeedLimit = 0;
    double lowSpeedTime = 0;
    // A longer body fails the task with kNetErrorDataLengthExceedsMaximum.
    std::size_t maximumBodySize = 64u << 20;
};

struct HttpResponse {
    int statusCode = 0;
    std::string mimeType; // the Content-Type in lower case, without parameters; empty when none
    core::Data body;

    bool isSuccess() const { return statusCode >= 200 && statusCode <= 299; }
};

// One request in flight. The client keeps it until its completion has run.
class HttpTask {
public:
    // The task ends with kNetErrorCancelled unless it has already ended. Safe from any thread.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

private:
    friend class HttpClient;
    struct Engine;
    explicit HttpTask(std::weak_ptr<Engine> engine)
        : m_engine(std::move(engine)) {}
    std::weak_ptr<Engine> m_engine;
    std::atomic<bool> m_cancelled{false};
};

class HttpClient {
public:
    // Bytes received so far and the expected total (-1 while unknown).
    using ProgressHandler = std::function<void(std::int64_t received, std::int64_t expected)>;
    using CompletionHandler = std::function<void(core::Result<HttpResponse> result)>;

    // The application's one client; it lives for the whole run.
    static HttpClient& shared();

    HttpClient();
    // Cancels what is in flight, runs those completions and stops the transfer thread.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the request; exactly one completion follows, on the transfer thread, after the return.
    HttpTaskPtr start(HttpRequest request, CompletionHandler completion, ProgressHandler progress = {});

    // The tasks whose completion has not run yet.
    std::vector<HttpTaskPtr> tasks() const;
    void cancelAll();

private:
    std::shared_ptr<HttpTask::Engine> m_engine;
};

} // namespace net
