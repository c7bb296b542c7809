#include "platform/host/InstanceChannel.h"

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace host {

namespace {

constexpr char kSocketName[] = "scriblo.socket";
constexpr char kAnswer[] = "OK";
constexpr char kOpenPrefix[] = "U";
constexpr char kActivate[] = "A";
// How long either side waits for the other before giving up (seconds).
constexpr int kTimeoutSeconds = 5;

core::Error channelError(const std::string& what) {
    return core::platformError(errno ? errno : -1,
                               what + (errno ? std::string(": ") + std::strerror(errno) : ""));
}

struct Fd {
    int fd = -1;
    explicit Fd(int f = -1)
        : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int release() {
        int f = fd;
        fd = -1;
        return f;
    }
};

bool fillAddress(const std::filesystem::path& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string& s = path.native();
    if (s.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, s.c_str(), s.size() + 1);
    return true;
}

void setTimeouts(int fd) {
    timeval tv{kTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// The user at the other end of a connected socket is this process's user.
bool peerIsSameUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == geteuid();
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Reads until the peer closes its side; nothing when it sends more than `limit` bytes, times out
// or fails.
std::optional<std::string> readAll(int fd, size_t limit) {
    std::string out;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return out;
        if (out.size() + size_t(n) > limit) return std::nullopt;
        out.append(buffer, size_t(n));
    }
}

bool isWellFormedUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || c == 0 || i + length > s.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
        }
        i += length;
    }
    return true;
}

std::string percentEncodePath(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

std::optional<std::filesystem::path> InstanceChannel::socketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime || runtime[0] != '/') return std::nullopt;
    struct stat st {};
    if (::lstat(runtime, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 077) != 0) {
        core::log("Single instance: ", runtime, " is not a private folder of this user; running on its own");
        return std::nullopt;
    }
    return std::filesystem::path(runtime) / kSocketName;
}

core::Result<bool> InstanceChannel::handOff(const std::vector<std::string>& urls,
                                            const std::filesystem::path& socket) {
    sockaddr_un address{};
    if (!fillAddress(socket, address)) return core::platformError(-1, "socket path too long");
    std::vector<std::string> messages;
    for (const auto& url : urls)
        messages.push_back(kOpenPrefix + url);
    if (messages.empty()) messages.push_back(kActivate);
    for (const auto& message : messages) {
        if (message.size() > kMaximumMessage || !isWellFormedUtf8(message))
            return core::platformError(-1, "message refused: too long or not UTF-8 text");
        Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (fd.fd < 0) return channelError("socket");
        setTimeouts(fd.fd);
        if (::connect(fd.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            if (errno == ENOENT || errno == ECONNREFUSED) {
                if (&message == &messages.front()) return false;
            }
            return channelError("connect");
        }
        if (!peerIsSameUser(fd.fd))
            return core::platformError(-1, "the listening instance runs as another user");
        if (!writeAll(fd.fd, message.data(), message.size())) return channelError("send");
        ::shutdown(fd.fd, SHUT_WR);
        auto answer = readAll(fd.fd, 16);
        if (!answer || *answer != kAnswer)
            return core::platformError(-1, "the running instance did not take the message");
    }
    return true;
}

core::Result<std::unique_ptr<InstanceChannel>>
InstanceChannel::listen(const std::filesystem::path& socket, std::function<void(std::string)> onMessage) {
    sockaddr_un address{};
    if (!fillAddress(socket, address)) return core::platformError(-1, "socket path too long");
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.fd < 0) return channelError("socket");
    // A socket file left by an instance that crashed answers no connection: replace it.
    struct stat st {};
    if (::lstat(socket.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return core::platformError(-1, socket.string() + " is not a socket");
        Fd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (::connect(probe.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return core::platformError(EADDRINUSE, "another instance is listening");
        ::unlink(socket.c_str());
    }
    mode_t old = ::umask(0177);
    int bound = ::bind(fd.fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::umask(old);
    if (bound != 0) return channelError("bind");
    ::chmod(socket.c_str(), 0600);
    if (::listen(fd.fd, 8) != 0) {
        auto error = channelError("listen");
        ::unlink(socket.c_str());
        return error;
    }
    int pipes[2];
    if (::pipe2(pipes, O_CLOEXEC) != 0) {
        auto error = channelError("pipe");
        ::unlink(socket.c_str());
        return error;
    }
    std::unique_ptr<InstanceChannel> channel(
        new InstanceChannel(fd.release(), pipes[1], socket, std::move(onMessage)));
    channel->m_thread = std::thread([c = channel.get(), readEnd = pipes[0]] {
        c->serve(readEnd);
        ::close(readEnd);
    });
    return channel;
}

InstanceChannel::InstanceChannel(int listenFd, int stopFd, std::filesystem::path path,
                                 std::function<void(std::string)> onMessage)
    : m_listenFd(listenFd)
    , m_stopFd(stopFd)
    , m_path(std::move(path))
    , m_onMessage(std::move(onMessage)) {}

InstanceChannel::~InstanceChannel() {
    if (m_stopFd >= 0) ::close(m_stopFd); // wakes the thread with a hang-up
    if (m_thread.joinable()) m_thread.join();
    ::close(m_listenFd);
    ::unlink(m_path.c_str());
}

// One thread serves every connection without blocking on any: each is read as its bytes come, and
// one that has not sent its whole message within kMessageDeadline is closed. A whole message is
// passed on at once while fewer than kMaximumWaiting wait for the main run loop; else it waits,
// unanswered, and is looked at again every kRoomRetry. While kMaximumConnections are open, later
// ones wait in the queue to be accepted.
void InstanceChannel::serve(int stopFd) {
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds kRoomRetry{2};
    struct Connection {
        Fd fd;
        std::string message;
        Clock::time_point deadline;
        bool whole = false; // its peer closed its side; the message waits for room
    };
    std::vector<std::unique_ptr<Connection>> open;
    std::vector<pollfd> fds;
    auto hasRoom = [&] { return m_waiting->load() < kMaximumWaiting; };
    for (;;) {
        // Whole messages that waited go on, the oldest first, as far as there is room.
        bool held = false;
        for (auto it = open.begin(); it != open.end();) {
            if ((*it)->whole && hasRoom()) {
                take((*it)->fd.fd, (*it)->message);
                it = open.erase(it);
                continue;
            }
            held = held || (*it)->whole;
            ++it;
        }
        const bool accepting = open.size() < kMaximumConnections;
        fds.assign({{stopFd, POLLIN, 0}, {m_listenFd, short(accepting ? POLLIN : 0), 0}});
        auto now = Clock::now();
        int timeout = held ? int(kRoomRetry.count()) : -1;
        for (const auto& connection : open) {
            fds.push_back({connection->fd.fd, short(connection->whole ? 0 : POLLIN), 0});
            if (connection->whole) continue;
            auto left = std::chrono::ceil<std::chrono::milliseconds>(connection->deadline - now).count();
            timeout = timeout < 0 ? int(std::max<long long>(left, 0))
                                  : std::min(timeout, int(std::max<long long>(left, 0)));
        }
        int n = ::poll(fds.data(), fds.size(), timeout);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (fds[0].revents & (POLLIN | POLLHUP))) break;
        now = Clock::now();
        // Read what came; a connection is done when its message was passed on, or its peer sent
        // too much or ran out of time.
        for (size_t i = open.size(); i-- > 0;) {
            Connection& connection = *open[i];
            if (connection.whole) continue;
            bool done = false;
            if (fds[2 + i].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[4096];
                ssize_t got = ::recv(connection.fd.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (got > 0 && connection.message.size() + size_t(got) <= kMaximumMessage) {
                    connection.message.append(buffer, size_t(got));
                } else if (got == 0) {
                    connection.whole = true;
                } else if (got > 0) {
                    core::log("Single instance: refused a message that is too long");
                    done = true;
                } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    done = true;
                }
            }
            if (!done && !connection.whole && now >= connection.deadline) {
                core::log("Single instance: a connection sent no whole message within ",
                          std::chrono::duration_cast<std::chrono::milliseconds>(kMessageDeadline).count(),
                          " ms; closed");
                done = true;
            }
            if (done) open.erase(open.begin() + long(i));
        }
        if (accepting && (fds[1].revents & POLLIN)) {
            int accepted = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (accepted < 0) continue;
            auto connection = std::make_unique<Connection>();
            connection->fd.fd = accepted;
            connection->deadline = now + kMessageDeadline;
            if (!peerIsSameUser(accepted)) {
                core::log("Single instance: refused a message from another user");
                continue;
            }
            open.push_back(std::move(connection));
        }
    }
}

// A whole message: posted to the main run loop's next turn and answered, or refused with a log
// line.
void InstanceChannel::take(int connection, const std::string& message) {
    // A peer that connects and sends nothing (another start checking whether one runs) is no message.
    if (message.empty()) return;
    if (!isWellFormedUtf8(message) || (message.front() != kOpenPrefix[0] && message != kActivate)) {
        core::log("Single instance: refused a message that is not UTF-8 text or of no known kind");
        return;
    }
    std::string text = message.front() == kOpenPrefix[0] ? message.substr(1) : std::string();
    ++*m_waiting;
    core::RunLoop::main().postToNextTurn(
        [onMessage = m_onMessage, waiting = m_waiting, text = std::move(text)] {
            --*waiting;
            onMessage(text);
        });
    // Two bytes into a socket nobody has written to yet: sent at once, never waited for.
    ::send(connection, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

namespace {

// An argument as a log line can show it: at most 100 bytes, anything but printable ASCII escaped.
std::string printable(const std::string& argument) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < argument.size() && i < 100; ++i) {
        unsigned char c = static_cast<unsigned char>(argument[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += char(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (argument.size() > 100) out += "... (" + std::to_string(argument.size()) + " bytes)";
    return out;
}

} // namespace

core::Result<std::string> InstanceChannel::argumentToMessage(const std::string& argument) {
    // What the channel could not carry is refused here, so a start goes on without it.
    auto refuse = [](std::string why) -> core::Result<std::string> {
        core::log(why);
        return core::platformError(-1, std::move(why));
    };
    if (argument.size() + 1 > kMaximumMessage)
        return refuse("Refused an argument longer than " + std::to_string(kMaximumMessage - 1) +
                      " bytes: " + printable(argument));
    // A URL: a scheme (a letter, then letters, digits, "+", "-", ".") and a colon.
    size_t colon = argument.find(':');
    if (colon != std::string::npos && colon > 1 && std::isalpha(static_cast<unsigned char>(argument[0]))) {
        bool scheme = true;
        for (size_t i = 1; i < colon; ++i) {
            unsigned char c = static_cast<unsigned char>(argument[i]);
            scheme = scheme && (std::isalnum(c) || c == '+' || c == '-' || c == '.');
        }
        if (scheme && !isWellFormedUtf8(argument))
            return refuse("Refused an argument that is not UTF-8 text: " + printable(argument));
        if (scheme) return argument;
    }
    // A file, by any name (percent-encoded, a name that is not UTF-8 text travels too).
    std::error_code error;
    auto path = std::filesystem::absolute(argument, error);
    if (error || argument.empty()) return refuse("Not a URL or a file: " + printable(argument));
    std::string url = "file://" + percentEncodePath(path.lexically_normal().string());
    if (url.size() + 1 > kMaximumMessage)
        return refuse("Refused a file whose path is too long: " + printable(argument));
    return url;
}

} // namespace host
