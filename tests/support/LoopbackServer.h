#pragma once
// An HTTP server on 127.0.0.1 and a free port, for tests of network code. Register handlers on
// server() first, then start(); the server runs on its own threads until the object goes away.
// Every request is counted and kept (method, path with its raw query, parameters, headers, body)
// once its handler has run and before its answer is written.
// The constructor also allows plain http to loopback hosts in the network layer.

#include "platform/core/RunLoop.h"
#include "platform/net/Url.h"
#include "tests/support/TestSupport.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct RecordedRequest {
    std::string method;
    std::string target; // path and raw query, as sent
    std::string path;
    httplib::Params params; // decoded query parameters
    httplib::Headers headers;
    std::string body;
};

class LoopbackServer {
public:
    LoopbackServer() {
        net::setAllowsLoopbackHttp(true);
        // One answer per connection: a kept-alive connection of a long-lived client would hold a
        // worker of the server, and its stop, for seconds.
        m_server.set_keep_alive_max_count(1);
        // Recorded before the answer is written, so a client that has its answer finds its request
        // here. (Before routing the body of a request has not been read yet.)
        m_server.set_post_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            std::lock_guard lock(m_mutex);
            m_requests.push_back({request.method, request.target, request.path, request.params,
                                  request.headers, request.body});
        });
    }
    ~LoopbackServer() { stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return m_server; }

    // host: the address to listen on; "0.0.0.0" also answers on the machine's other addresses.
    void start(const std::string& host = "127.0.0.1") {
        m_port = m_server.bind_to_any_port(host);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void stop() {
        if (!m_thread.joinable()) return;
        m_server.stop();
        m_thread.join();
    }

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" + path
    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    std::vector<RecordedRequest> requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    std::size_t requestCount() const {
        std::lock_guard lock(m_mutex);
        return m_requests.size();
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<RecordedRequest> m_requests;
};

// Holds the handlers of a test server that call wait() until release(), so a test can act while
// requests are in flight. Release before the server stops: its stop waits for its handlers.
class Gate {
public:
    void wait() {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void release() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    // Runs the main queue until `count` handlers wait; true when they do.
    bool waitForWaiting(int count, double seconds = 10) {
        return runMainUntil(
            [&] {
                std::lock_guard lock(m_mutex);
                return m_waiting >= count;
            },
            seconds);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waiting = 0;
    bool m_open = false;
};

} // namespace testing_support
