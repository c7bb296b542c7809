/*
 * Posts queued JSON records to the collector one at a time. writeRecord appends to the Outbox
 * queue and, when no send is running, marks sending and starts sendNext. Each HTTP completion
 * calls sendNext again until the queue is empty; that clears sending and wakes waitIdle. The
 * Outbox lives in a shared_ptr that every pending completion captures, so it outlives the sink
 * while a request is in flight.
 */
#include "content/SCBHttpsAnalyticsSink.h"

#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Url.h"

#include <condition_variable>
#include <deque>
#include <mutex>

// The records waiting for the collector. Each completion sends the next one, so at most one request
// is in flight and no thread waits for an answer.
struct SCBHttpsAnalyticsSink::Outbox : std::enable_shared_from_this<Outbox> {
    std::string url;
    std::string apiKey;
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<std::string> waiting;
    bool sending = false;

    // The body is taken under the lock, but the request is built and started after the lock is
    // released, so a completion that calls sendNext again can lock the mutex itself.
    void sendNext() {
        net::HttpRequest request;
        {
            std::lock_guard lock(mutex);
            if (waiting.empty()) {
                sending = false;
                idle.notify_all();
                return;
            }
            request.body = std::move(waiting.front());
            waiting.pop_front();
        }
        request.url = url;
        request.method = net::HttpMethod::Post;
        request.headers = {{"Content-Type", "application/json"}};
        if (!apiKey.empty()) request.headers.emplace_back("X-Api-Key", apiKey);
        request.timeoutInterval = 10;
        // Capturing shared_from_this keeps the Outbox alive until the answer arrives. A transport
        // error is only logged, and the next record is still sent.
        net::HttpClient::shared().start(std::move(request), [self = shared_from_this()](
                                                                core::Result<net::HttpResponse> result) {
            if (!result)
                core::log("analytics: the collector could not be reached (", result.error().description, ")");
            self->sendNext();
        });
    }
};

std::unique_ptr<SCBHttpsAnalyticsSink> SCBHttpsAnalyticsSink::create(const std::string& collectorURL,
                                                                     const std::string& apiKey) {
    if (!net::checkFetchableURL(collectorURL)) return nullptr;
    return std::unique_ptr<SCBHttpsAnalyticsSink>(new SCBHttpsAnalyticsSink(collectorURL, apiKey));
}

SCBHttpsAnalyticsSink::SCBHttpsAnalyticsSink(std::string url, std::string apiKey)
    : m_outbox(std::make_shared<Outbox>()) {
    m_outbox->url = std::move(url);
    m_outbox->apiKey = std::move(apiKey);
}

void SCBHttpsAnalyticsSink::waitIdle() {
    std::unique_lock lock(m_outbox->mutex);
    // Returns at once when nothing is sending; otherwise sleeps until sendNext finds the queue
    // empty and notifies.
    m_outbox->idle.wait(lock, [this] { return !m_outbox->sending; });
}

void SCBHttpsAnalyticsSink::writeRecord(std::string json) {
    {
        std::lock_guard lock(m_outbox->mutex);
        m_outbox->waiting.push_back(std::move(json));
        // A send already under way will reach this record, since sendNext keeps draining the queue
        // until it is empty.
        if (m_outbox->sending) return;
        m_outbox->sending = true;
    }
    m_outbox->sendNext();
}
