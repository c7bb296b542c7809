/*
 * Runs HTTP requests on one background thread over libcurl's multi interface, loading libcurl when
 * the first request goes out. HttpClient::start wraps each request in a Transfer, queues it in the
 * Engine's pending list and starts the thread if needed. The thread's run loop hands pending
 * transfers to libcurl and enforces cancellation and time-outs itself, measured against
 * core::Clock. It then collects finished transfers and calls each completion handler on that
 * thread. HttpTask::cancel and the client's destructor only set flags and wake the thread. The
 * mutex guards pending, live and stopping, while hostActivity and the active map belong to the
 * thread alone.
 */
#include "platform/net/HttpClient.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/SharedLibrary.h"
#include "platform/net/NetError.h"
#include "platform/net/Reachability.h"
#include "platform/net/Url.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace net {

namespace {

// How often the transfer thread looks at time-outs and cancellations while transfers run. Time-outs
// are measured with core::Clock, so a test's manual clock is noticed within this real time.
constexpr int kBusyPollMilliseconds = 50;
// Given to libcurl in openMulti as the cap on connections per host.
constexpr long kConnectionsPerHost = 6;

// libcurl is opened by the transfer thread when the first request goes out: it and the many
// libraries it brings (TLS, Kerberos, LDAP, SSH, ...) are not loaded at start.
struct Curl {
    // loadCurl binds every pointer or fails as a whole, so an existing Curl has no null member.
    decltype(&curl_global_init) global_init;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_setopt) multi_setopt;
    decltype(&curl_multi_cleanup) multi_cleanup;
    decltype(&curl_multi_wakeup) multi_wakeup;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_timeout) multi_timeout;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
};

// Binds each pointer to the function named curl_ plus its field name; a single missing function
// fails the whole load.
core::Result<Curl> loadCurl() {
    auto library = core::SharedLibrary::open(SCRIBLO_SONAME_CURL);
    if (!library) return library.error();
    Curl f{};
#define SCRIBLO_BIND_CURL(name) library->bind(f.name, "curl_" #name)
    if (!(SCRIBLO_BIND_CURL(global_init) && SCRIBLO_BIND_CURL(multi_init) &&
          SCRIBLO_BIND_CURL(multi_setopt) && SCRIBLO_BIND_CURL(multi_cleanup) &&
          SCRIBLO_BIND_CURL(multi_wakeup) && SCRIBLO_BIND_CURL(multi_add_handle) &&
          SCRIBLO_BIND_CURL(multi_remove_handle) && SCRIBLO_BIND_CURL(multi_perform) &&
          SCRIBLO_BIND_CURL(multi_info_read) && SCRIBLO_BIND_CURL(multi_timeout) &&
          SCRIBLO_BIND_CURL(multi_poll) && SCRIBLO_BIND_CURL(easy_init) && SCRIBLO_BIND_CURL(easy_setopt) &&
          SCRIBLO_BIND_CURL(easy_getinfo) && SCRIBLO_BIND_CURL(easy_cleanup) &&
          SCRIBLO_BIND_CURL(slist_append) && SCRIBLO_BIND_CURL(slist_free_all)))
        return core::missingLibraryFunction(*library);
#undef SCRIBLO_BIND_CURL
    return f;
}

// libcurl, opened and initialised once per process; null when it cannot be.
const Curl* curl() {
    // Both statics are initialised once, so global_init runs exactly once and before any handle is
    // made. A failure is kept as null with no retry.
    static const Curl* started = []() -> const Curl* {
        static const core::Result<Curl> loaded = loadCurl();
        if (!loaded) {
            core::log("The network library could not be opened: ", loaded.error().description);
            return nullptr;
        }
        if (loaded->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            core::log("The network library could not start");
            return nullptr;
        }
        return &*loaded;
    }();
    return started;
}

// Keeps the media type alone, trimmed and lower-cased: " Text/HTML ; charset=utf-8" becomes
// "text/html". A null header gives an empty string.
std::string mimeTypeOf(const char* contentType) {
    if (!contentType) return {};
    std::string type(contentType);
    type = type.substr(0, type.find(';'));
    while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back())))
        type.pop_back();
    // For an all-blank string find_first_not_of gives npos, and the min keeps the erase within the
    // string.
    type.erase(0, std::min(type.size(), type.find_first_not_of(" \t")));
    for (char& c : type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type;
}

int errorCodeFor(CURLcode code, bool bodyTooLarge) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return kNetErrorTimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        // A name or connection failure is reported as having no internet when Reachability says no
        // network; otherwise the host is blamed.
        return Reachability::shared().currentReachabilityStatus() == NotReachable
                   ? kNetErrorNotConnectedToInternet
                   : kNetErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return Reachability::shared().currentReachabilityStatus() == NotReachable
                   ? kNetErrorNotConnectedToInternet
                   : kNetErrorCannotConnectToHost;
    case CURLE_WRITE_ERROR:
        // onWrite refuses a chunk only when the body limit would be passed, so a write error with
        // the flag set is a size error.
        return bodyTooLarge ? kNetErrorDataLengthExceedsMaximum : kNetErrorUnknown;
    case CURLE_FILESIZE_EXCEEDED:
        // Raised early when a server announces a size above CURLOPT_MAXFILESIZE_LARGE.
        return kNetErrorDataLengthExceedsMaximum;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_ABORTED_BY_CALLBACK: // the pre-request check refused plain http to an outside host
        return kNetErrorUnsupportedURL;
    case CURLE_URL_MALFORMAT:
        return kNetErrorBadURL;
    case CURLE_TOO_MANY_REDIRECTS:
        return kNetErrorTooManyRedirects;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return kNetErrorNetworkConnectionLost;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return kNetErrorSecureConnectionFailed;
    default:
        return kNetErrorUnknown;
    }
}

} // namespace

// Owns the transfer thread and the multi handle that all of one client's tasks share.
struct HttpTask::Engine {
    struct Transfer {
        HttpTaskPtr task;
        HttpRequest request;
        HttpClient::CompletionHandler completion;
        HttpClient::ProgressHandler progress;
        std::optional<core::Error> presetError; // refused before it was sent
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        core::Data body;
        bool bodyTooLarge = false;
        // Back pointer used by touch() and idleSince() to reach hostActivity.
        Engine* engine = nullptr;
        // Empty when the URL did not parse, so all such transfers share one hostActivity entry.
        std::string host;
        bool connected = false; // a connection was made or reused and the request sent
        // Clock time of the last byte, header or sent request; start() seeds it, so the connect
        // wait counts from the moment of queuing.
        double lastActivity = 0;
        // The initial -1 and -2 match no real report, so the first report always goes out.
        std::int64_t reportedReceived = -1, reportedExpected = -2;
        // Last byte counts seen by onProgress; only a change counts as activity.
        curl_off_t seenDown = 0, seenUp = 0;
        // The low-speed window: when it began and the bytes moved by then.
        double speedWindowStart = -1;
        curl_off_t speedWindowBytes = 0;

        // Frees the header list and the easy handle; finish() removes the handle from the multi
        // handle first.
        ~Transfer() {
            if (headers) curl()->slist_free_all(headers);
            if (easy) curl()->easy_cleanup(easy);
        }
        // Stamps both the transfer and its host, so transfers still waiting for that host do not
        // count as idle.
        void touch() {
            lastActivity = core::Clock::current().now();
            engine->hostActivity[host] = lastActivity;
        }
        // A transfer waiting for one of its host's few connections makes no progress of its own
        // while the others do: it is idle only when its host is.
        double idleSince() const {
            if (connected) return lastActivity;
            auto it = engine->hostActivity.find(host);
            // A queued transfer last touched at 10 s, whose host last moved data at 25 s, counts
            // as idle since 25 s.
            return it == engine->hostActivity.end() ? lastActivity : std::max(lastActivity, it->second);
        }
        // Whether the transfer broke its connect time-out or low-speed rule by `now`.
        bool tooSlow(double now) {
            if (!connected) {
                // Before the request is sent, only the connect time-out applies, counted from
                // idleSince(); a value of zero or less turns it off.
                return request.connectTimeout > 0 && now - idleSince() >= request.connectTimeout;
            }
            if (request.lowSpeedLimit <= 0 || request.lowSpeedTime <= 0) return false;
            const curl_off_t moved = seenDown + seenUp;
            // The first check after connecting only opens the window.
            if (speedWindowStart < 0) {
                speedWindowStart = now;
                speedWindowBytes = moved;
                return false;
            }
            if (now - speedWindowStart < request.lowSpeedTime) return false;
            // With a limit of 1000 bytes per second and a time of 10 s, a window that moved 5000
            // bytes in 10 s is too slow; 12000 bytes passes and opens a new window from now.
            if (double(moved - speedWindowBytes) < double(request.lowSpeedLimit) * (now - speedWindowStart))
                return true;
            speedWindowStart = now;
            speedWindowBytes = moved;
            return false;
        }
        void report(std::int64_t received, std::int64_t expected) {
            // Identical repeats are suppressed, so the handler sees each distinct pair once in a
            // row.
            if (!progress || (received == reportedReceived && expected == reportedExpected)) return;
            reportedReceived = received;
            reportedExpected = expected;
            progress(received, expected);
        }
    };

    ~Engine() {
        // Cleans up the multi handle only if openMulti created one.
        if (CURLM* opened = multi.load()) curl()->multi_cleanup(opened);
    }

    // On the transfer thread, before its first request; false when libcurl cannot be used.
    bool openMulti() {
        const Curl* api = curl();
        CURLM* opened = api ? api->multi_init() : nullptr;
        if (!opened) return false;
        // As browsers do: a few connections per host, reused; the other transfers wait their turn.
        api->multi_setopt(opened, CURLMOPT_MAX_HOST_CONNECTIONS, kConnectionsPerHost);
        // Stored atomically because wake() reads it from other threads.
        multi.store(opened);
        return true;
    }

    // Wakes whichever wait the thread is in: multi_poll while libcurl works, or the condition
    // variable in failEveryRequest.
    void wake() {
        if (CURLM* opened = multi.load()) curl()->multi_wakeup(opened);
        std::lock_guard lock(mutex);
        arrived.notify_all();
    }

    // Without libcurl every request fails, still on the transfer thread and after start() returned.
    void failEveryRequest() {
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> starting;
            bool done = false;
            {
                std::unique_lock lock(mutex);
                // Sleeps until requests arrive or stop() is called. Each batch fails with an
                // unknown error, and the loop ends after the batch taken with stopping set.
                arrived.wait(lock, [this] { return stopping || !pending.empty(); });
                starting.swap(pending);
                done = stopping;
            }
            for (auto& transfer : starting)
                finish(std::move(transfer), netError(kNetErrorUnknown));
            if (done) return;
        }
    }

    // live receives the task for tasks() and stop(). wake() runs after the lock is released
    // because it takes the same mutex.
    void enqueue(std::unique_ptr<Transfer> transfer) {
        {
            std::lock_guard lock(mutex);
            live.push_back(transfer->task);
            pending.push_back(std::move(transfer));
            // Checked under the lock, so only one thread is ever started, on the first request.
            if (!thread.joinable()) thread = std::thread([this] { run(); });
        }
        wake();
    }

    // Marks every live task cancelled and wakes the thread, which finishes them with a cancel
    // error. The join waits until both pending and active are empty.
    void stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            for (auto& task : live)
                task->m_cancelled = true;
        }
        wake();
        if (thread.joinable()) thread.join();
    }

    void finish(std::unique_ptr<Transfer> transfer, core::Result<HttpResponse> result) {
        // The easy handle must leave the multi handle before ~Transfer cleans it up.
        if (transfer->easy) {
            curl()->multi_remove_handle(multi, transfer->easy);
        }
        {
            std::lock_guard lock(mutex);
            std::erase(live, transfer->task);
        }
        // The completion is taken out and the transfer destroyed first, so its handles are freed
        // before the handler runs on the transfer thread.
        auto completion = std::move(transfer->completion);
        transfer.reset();
        if (completion) completion(std::move(result));
    }

    static size_t onWrite(char* data, size_t size, size_t count, void* context) {
        auto* transfer = static_cast<Transfer*>(context);
        const size_t length = size * count;
        // With a limit of 1000 and 900 bytes held, a 200-byte chunk is refused: returning 0 makes
        // libcurl stop with CURLE_WRITE_ERROR, which errorCodeFor reports as a size error.
        if (transfer->body.size() + length > transfer->request.maximumBodySize) {
            transfer->bodyTooLarge = true;
            return 0;
        }
        transfer->body.insert(transfer->body.end(), data, data + length);
        transfer->touch();
        return length;
    }

    // Headers count as activity but are not kept.
    static size_t onHeader(char*, size_t size, size_t count, void* context) {
        static_cast<Transfer*>(context)->touch();
        return size * count;
    }

    static int onProgress(void* context, curl_off_t downTotal, curl_off_t downNow, curl_off_t,
                          curl_off_t upNow) {
        auto* transfer = static_cast<Transfer*>(context);
        // libcurl calls this even while nothing moves, so only changed counts mark activity.
        if (downNow != transfer->seenDown || upNow != transfer->seenUp) {
            transfer->seenDown = downNow;
            transfer->seenUp = upNow;
            transfer->touch();
        }
        // An unknown total is reported as -1.
        if (downNow > 0 || downTotal > 0) transfer->report(downNow, downTotal > 0 ? downTotal : -1);
        return 0;
    }

    // Runs before each request is sent, redirects included: plain http only to a loopback address.
    static int onPrerequest(void* context, char* primaryIP, char*, int, int) {
        auto* transfer = static_cast<Transfer*>(context);
        const char* scheme = nullptr;
        curl()->easy_getinfo(transfer->easy, CURLINFO_SCHEME, &scheme);
        const bool secure = scheme && strcasecmp(scheme, "https") == 0;
        // Aborting ends the transfer with CURLE_ABORTED_BY_CALLBACK, which errorCodeFor maps to an
        // unsupported URL. Plain http passes only when allowsLoopbackHttp() holds and the peer
        // address passes isLoopbackHost.
        if (!secure && !(allowsLoopbackHttp() && primaryIP && isLoopbackHost(primaryIP)))
            return CURL_PREREQFUNC_ABORT;
        // Marks the request as sent, which switches tooSlow from the connect rule to the low-speed
        // rule.
        transfer->connected = true;
        transfer->touch();
        return CURL_PREREQFUNC_OK;
    }

    bool setUp(Transfer& transfer) {
        transfer.easy = curl()->easy_init();
        if (!transfer.easy) return false;
        CURL* easy = transfer.easy;
        // The same protocol limit applies to the first URL and to every redirect.
        const char* protocols = allowsLoopbackHttp() ? "http,https" : "https";
        curl()->easy_setopt(easy, CURLOPT_URL, transfer.request.url.c_str());
        // CURLOPT_PRIVATE and every callback's data point at the Transfer, which keeps one address
        // inside its unique_ptr while libcurl uses it.
        curl()->easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
        curl()->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols);
        curl()->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
        curl()->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl()->easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
        // libcurl must not use signals for time-outs in a threaded program.
        curl()->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // An empty string accepts every encoding libcurl supports, and libcurl decodes the body.
        curl()->easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl()->easy_setopt(easy, CURLOPT_USERAGENT, "Scriblo/1.0");
        // Lets libcurl refuse a body early when its announced size is already too large.
        curl()->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                            static_cast<curl_off_t>(transfer.request.maximumBodySize));
        curl()->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Engine::onWrite);
        curl()->easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        curl()->easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Engine::onHeader);
        curl()->easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
        // Turns the progress callback on, which time-outs and progress reports rely on.
        curl()->easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl()->easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Engine::onProgress);
        curl()->easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
        curl()->easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Engine::onPrerequest);
        curl()->easy_setopt(easy, CURLOPT_PREREQDATA, &transfer);
        for (const auto& [name, value] : transfer.request.headers)
            transfer.headers = curl()->slist_append(transfer.headers, (name + ": " + value).c_str());
        if (transfer.headers) curl()->easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
        if (transfer.request.method == HttpMethod::Post) {
            // The size is set before COPYPOSTFIELDS so the copy takes exactly that many bytes,
            // even if the body contains zero bytes, instead of stopping at the first one.
            curl()->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                static_cast<curl_off_t>(transfer.request.body.size()));
            curl()->easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, transfer.request.body.c_str());
        }
        return curl()->multi_add_handle(multi, easy) == CURLM_OK;
    }

    core::Result<HttpResponse> outcome(Transfer& transfer, CURLcode code) {
        // Failures go through errorCodeFor; any completed exchange, whatever its status code, is a
        // response.
        if (code != CURLE_OK) return netError(errorCodeFor(code, transfer.bodyTooLarge));
        HttpResponse response;
        long status = 0;
        curl()->easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        response.statusCode = static_cast<int>(status);
        const char* contentType = nullptr;
        curl()->easy_getinfo(transfer.easy, CURLINFO_CONTENT_TYPE, &contentType);
        response.mimeType = mimeTypeOf(contentType);
        const auto size = static_cast<std::int64_t>(transfer.body.size());
        transfer.report(size, size); // the last report of a finished transfer is always complete
        response.body = std::move(transfer.body);
        return response;
    }

    void run() {
        // Without libcurl the thread spends its life failing requests.
        if (!openMulti()) return failEveryRequest();
        std::map<CURL*, std::unique_ptr<Transfer>> active;
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> starting;
            {
                std::lock_guard lock(mutex);
                starting.swap(pending);
                // Returns only when stopping and nothing is queued or running.
                if (stopping && starting.empty() && active.empty()) return;
            }
            for (auto& transfer : starting) {
                if (transfer->presetError) {
                    // The error is copied first because the transfer is moved into finish in the
                    // same call, and the order in which arguments are evaluated is unspecified.
                    const core::Error error = *transfer->presetError;
                    finish(std::move(transfer), error);
                } else if (transfer->task->isCancelled()) {
                    finish(std::move(transfer), netError(kNetErrorCancelled));
                } else if (!setUp(*transfer)) {
                    finish(std::move(transfer), netError(kNetErrorUnknown));
                } else {
                    // Read before the emplace for the same reason: the transfer is moved in that
                    // call.
                    CURL* easy = transfer->easy;
                    active.emplace(easy, std::move(transfer));
                }
            }

            if (!active.empty()) {
                // One clock reading serves every active transfer in this pass.
                const double now = core::Clock::current().now();
                for (auto it = active.begin(); it != active.end();) {
                    Transfer& transfer = *it->second;
                    std::optional<int> code;
                    // Cancellation wins over a time-out. With timeoutInterval 30 and idle since
                    // 100, the time-out fires at the first pass at or after 130, within about one
                    // poll interval.
                    if (transfer.task->isCancelled())
                        code = kNetErrorCancelled;
                    else if (now - transfer.idleSince() >= transfer.request.timeoutInterval ||
                             transfer.tooSlow(now))
                        code = kNetErrorTimedOut;
                    if (!code) {
                        ++it;
                        continue;
                    }
                    auto owned = std::move(it->second);
                    // Erased before finish, so the map never holds a finished transfer.
                    it = active.erase(it);
                    finish(std::move(owned), netError(*code));
                }
            }

            int running = 0;
            // Moves data for every active handle; callbacks run inside this call.
            curl()->multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* message = curl()->multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE) continue;
                auto it = active.find(message->easy_handle);
                // Skips handles that are no longer tracked.
                if (it == active.end()) continue;
                auto owned = std::move(it->second);
                active.erase(it);
                auto result = outcome(*owned, message->data.result);
                finish(std::move(owned), std::move(result));
            }

            // What a host did matters only to the transfers that wait for it.
            if (active.empty()) hostActivity.clear();
            {
                std::lock_guard lock(mutex);
                // Checked again after the work, so a stop that arrives while transfers run ends
                // the loop once they drain.
                if (stopping && pending.empty() && active.empty()) return;
            }
            long suggested = -1;
            curl()->multi_timeout(multi, &suggested);
            // Waits up to 60 s when idle and 50 ms while busy, shortened by libcurl's advice: 200
            // ms suggested while busy still gives 50, and 10 ms gives 10.
            int wait = active.empty() ? 60000 : kBusyPollMilliseconds;
            if (suggested >= 0) wait = std::min<int>(wait, static_cast<int>(suggested));
            // Returns early on socket activity or on wake().
            curl()->multi_poll(multi, nullptr, 0, wait, nullptr);
        }
    }

    std::atomic<CURLM*> multi{nullptr};         // set by the transfer thread; woken from any thread
    std::condition_variable arrived;            // a request or the stop, while libcurl is missing
    std::map<std::string, double> hostActivity; // transfer thread only
    // Guards pending, live and stopping.
    std::mutex mutex;
    // Transfers handed from start() to the thread.
    std::deque<std::unique_ptr<Transfer>> pending;
    // Tasks not yet finished, reported by tasks() and marked by stop().
    std::vector<HttpTaskPtr> live;
    // Started lazily by the first enqueue and joined by stop().
    std::thread thread;
    bool stopping = false;
};

void HttpTask::cancel() {
    // exchange makes only the first cancel wake the thread.
    if (m_cancelled.exchange(true)) return;
    // If the engine is gone there is no thread to wake.
    if (auto engine = m_engine.lock()) engine->wake();
}

HttpClient& HttpClient::shared() {
    // Never destroyed: transfers may still be running while the process exits.
    static HttpClient* client = new HttpClient();
    return *client;
}

HttpClient::HttpClient()
    : m_engine(std::make_shared<HttpTask::Engine>()) {}

HttpClient::~HttpClient() {
    // Blocks until every queued and running transfer has finished, most of them as cancelled.
    m_engine->stop();
}

HttpTaskPtr HttpClient::start(HttpRequest request, CompletionHandler completion, ProgressHandler progress) {
    auto task = HttpTaskPtr(new HttpTask(m_engine));
    auto transfer = std::make_unique<HttpTask::Engine::Transfer>();
    transfer->task = task;
    // The URL is checked before the request moves. A refusal still passes through the thread, so
    // its completion arrives there after start() returns.
    if (auto fetchable = checkFetchableURL(request.url); !fetchable)
        transfer->presetError = fetchable.error();
    transfer->request = std::move(request);
    transfer->completion = std::move(completion);
    transfer->progress = std::move(progress);
    transfer->engine = m_engine.get();
    // An unparsed URL leaves host empty.
    if (auto url = Url::parse(transfer->request.url)) transfer->host = url->host;
    // Seeds the idle clock, so the connect time-out counts from now.
    transfer->lastActivity = core::Clock::current().now();
    m_engine->enqueue(std::move(transfer));
    return task;
}

std::vector<HttpTaskPtr> HttpClient::tasks() const {
    // Returns a copy taken under the lock.
    std::lock_guard lock(m_engine->mutex);
    return m_engine->live;
}

void HttpClient::cancelAll() {
    // Works on the copy from tasks(), so the mutex is free when cancel's wake() takes it.
    for (auto& task : tasks())
        task->cancel();
}

} // namespace net
