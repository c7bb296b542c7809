#include "platform/core/RunLoop.h"
#include "platform/host/InstanceChannel.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using host::InstanceChannel;
namespace fs = std::filesystem;

// Runs the main run loop until `done` or two seconds have passed.
template <typename F> void spinUntil(F done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        core::RunLoop::main().runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

class InstanceChannelTest : public ::testing::Test {
protected:
    testing_support::TempDir runtime;
    fs::path socket = runtime.path() / "scriblo.socket";
    std::vector<std::string> received;

    InstanceChannelTest() { ::chmod(runtime.path().c_str(), 0700); }
    std::unique_ptr<InstanceChannel> listen() {
        auto channel =
            InstanceChannel::listen(socket, [this](std::string m) { received.push_back(std::move(m)); });
        EXPECT_TRUE(channel.ok());
        return channel.ok() ? std::move(*channel) : nullptr;
    }
};

TEST_F(InstanceChannelTest, TheSocketLivesOnlyInAPrivateRuntimeFolder) {
    {
        testing_support::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
        EXPECT_EQ(InstanceChannel::socketPath(), socket);
        ::chmod(runtime.path().c_str(), 0755);
        EXPECT_EQ(InstanceChannel::socketPath(), std::nullopt);
    }
    testing_support::ScopedEnv relative("XDG_RUNTIME_DIR", "run/user");
    EXPECT_EQ(InstanceChannel::socketPath(), std::nullopt);
}

TEST_F(InstanceChannelTest, ASecondStartHandsItsArgumentsToTheFirst) {
    // Nobody listens yet: the caller starts its own instance.
    auto none = InstanceChannel::handOff({"scriblo://a"}, socket);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(*none);

    auto channel = listen();
    ASSERT_TRUE(channel);
    struct stat st {};
    ASSERT_EQ(::stat(socket.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A second listener is refused while the first one answers.
    EXPECT_FALSE(InstanceChannel::listen(socket, [](std::string) {}).ok());

    auto handed = InstanceChannel::handOff({"scriblo://open?x=1", "file:///tmp/a%20b.png"}, socket);
    ASSERT_TRUE(handed.ok()) << handed.error().description;
    EXPECT_TRUE(*handed);
    // Nothing to hand over: the running instance is asked to come to the front.
    ASSERT_TRUE(InstanceChannel::handOff({}, socket).ok());
    spinUntil([&] { return received.size() == 3; });
    EXPECT_EQ(received, (std::vector<std::string>{"scriblo://open?x=1", "file:///tmp/a%20b.png", ""}));
    channel.reset();
    EXPECT_FALSE(fs::exists(socket));
}

TEST_F(InstanceChannelTest, AStaleSocketIsReplaced) {
    // A crashed instance leaves its socket file behind with nobody listening.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(fs::exists(socket));
    auto none = InstanceChannel::handOff({"scriblo://a"}, socket);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(*none);
    auto channel = listen();
    ASSERT_TRUE(channel);
    ASSERT_TRUE(InstanceChannel::handOff({"scriblo://b"}, socket).ok());
    spinUntil([&] { return !received.empty(); });
    EXPECT_EQ(received, (std::vector<std::string>{"scriblo://b"}));
}

TEST_F(InstanceChannelTest, OversizedAndMalformedMessagesAreRefused) {
    auto channel = listen();
    ASSERT_TRUE(channel);
    std::string big(InstanceChannel::kMaximumMessage + 1, 'a');
    EXPECT_FALSE(InstanceChannel::handOff({big}, socket).ok());
    EXPECT_FALSE(InstanceChannel::handOff({std::string("a\0b", 3)}, socket).ok());
    EXPECT_FALSE(InstanceChannel::handOff({"\xC3"}, socket).ok());

    // A peer that ignores the limit is cut off without an answer.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::string flood(InstanceChannel::kMaximumMessage * 2, 'x');
    size_t sent = 0;
    while (sent < flood.size()) {
        ssize_t n = ::send(fd, flood.data() + sent, flood.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += size_t(n);
    }
    ::shutdown(fd, SHUT_WR);
    char answer[8];
    EXPECT_LE(::recv(fd, answer, sizeof answer, 0), 0);
    ::close(fd);
    // The channel still serves well-formed messages.
    ASSERT_TRUE(InstanceChannel::handOff({"scriblo://ok"}, socket).ok());
    spinUntil([&] { return !received.empty(); });
    EXPECT_EQ(received, (std::vector<std::string>{"scriblo://ok"}));
}

// A client connected to the socket; closed with the object.
struct Client {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    explicit Client(const fs::path& socket) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { ::close(fd); }
    bool connected = false;
};

// Clients that connect and stay silent, or drip a byte at a time, hold up no later start: each is
// closed at its deadline, and more of them than the channel keeps open wait their turn.
TEST_F(InstanceChannelTest, SilentAndDrippingClientsBlockNoOtherStart) {
    auto channel = listen();
    ASSERT_TRUE(channel);
    Client silent(socket);
    ASSERT_TRUE(silent.connected);
    Client dripping(socket);
    ASSERT_TRUE(dripping.connected);
    ASSERT_EQ(::send(dripping.fd, "U", 1, MSG_NOSIGNAL), 1);

    // A second start reaches the first at once, silent peers or not.
    auto handed = InstanceChannel::handOff({"scriblo://first"}, socket);
    ASSERT_TRUE(handed.ok()) << handed.error().description;
    EXPECT_TRUE(*handed);

    // The dripping peer is cut off at its deadline however often it sends: its side sees the end.
    const auto started = std::chrono::steady_clock::now();
    bool closed = false;
    while (!closed && std::chrono::steady_clock::now() - started < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (::send(dripping.fd, "x", 1, MSG_NOSIGNAL) != 1) closed = true;
        char byte;
        if (::recv(dripping.fd, &byte, 1, MSG_DONTWAIT) == 0) closed = true;
    }
    EXPECT_TRUE(closed);
    char byte;
    EXPECT_EQ(::recv(silent.fd, &byte, 1, MSG_DONTWAIT), 0); // closed too, without an answer

    // More silent peers than are kept open at once: a later start still gets through.
    std::vector<std::unique_ptr<Client>> crowd;
    for (size_t i = 0; i < InstanceChannel::kMaximumConnections + 4; ++i)
        crowd.push_back(std::make_unique<Client>(socket));
    handed = InstanceChannel::handOff({"scriblo://second"}, socket);
    ASSERT_TRUE(handed.ok()) << handed.error().description;
    spinUntil([&] { return received.size() == 2; });
    EXPECT_EQ(received, (std::vector<std::string>{"scriblo://first", "scriblo://second"}));
}

// Starts that hand over faster than the main run loop takes their messages wait their turn: at
// most kMaximumWaiting messages wait for the loop, each turn of it takes no more than those, and
// a message kept waiting past a connection's deadline is still taken, in the order it came.
// Before, every message was posted at once and one turn took them all, however many came.
TEST_F(InstanceChannelTest, AFloodOfStartsWaitsItsTurn) {
    auto channel = listen();
    ASSERT_TRUE(channel);
    constexpr int kSenders = 4, kEach = 20;
    std::vector<std::thread> senders;
    std::atomic<int> handed{0};
    for (int sender = 0; sender < kSenders; ++sender)
        senders.emplace_back([&, sender] {
            for (int i = 0; i < kEach; ++i) {
                auto took = InstanceChannel::handOff(
                    {"scriblo://" + std::to_string(sender) + "/" + std::to_string(i)}, socket);
                if (took.ok() && *took) ++handed;
            }
        });
    // The main thread is busy for longer than a connection may take to send its message.
    std::this_thread::sleep_for(InstanceChannel::kMessageDeadline + std::chrono::milliseconds(300));
    std::vector<std::size_t> perTurn;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (received.size() < kSenders * kEach && std::chrono::steady_clock::now() < deadline) {
        const std::size_t before = received.size();
        core::RunLoop::main().runUntilIdle();
        perTurn.push_back(received.size() - before);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (auto& sender : senders)
        sender.join();
    EXPECT_EQ(handed, kSenders * kEach);
    ASSERT_EQ(received.size(), std::size_t(kSenders * kEach));
    EXPECT_LE(*std::max_element(perTurn.begin(), perTurn.end()), InstanceChannel::kMaximumWaiting);
    // Each sender's messages came in the order it sent them.
    for (int sender = 0; sender < kSenders; ++sender) {
        int next = 0;
        for (const auto& message : received)
            if (message.rfind("scriblo://" + std::to_string(sender) + "/", 0) == 0)
                EXPECT_EQ(message, "scriblo://" + std::to_string(sender) + "/" + std::to_string(next++));
    }
}

// URLs go as they are; anything else goes as the file: URL of its path, whatever is there, for the
// instance that opens it to say what it found. Only what the channel could not carry is refused.
TEST(InstanceChannelArguments, UrlsStayEverythingElseBecomesAFileUrl) {
    testing_support::TempDir dir;
    auto file = dir.path() / "my photo#1.png";
    testing_support::writeFile(file, "x");
    auto message = [](const std::string& argument) {
        auto url = InstanceChannel::argumentToMessage(argument);
        return url ? *url : "refused: " + url.error().description;
    };
    EXPECT_EQ(message("scriblo://open"), "scriblo://open");
    EXPECT_EQ(message("https://example.com/a?b=c"), "https://example.com/a?b=c");
    EXPECT_EQ(message(file.string()), "file://" + dir.path().string() + "/my%20photo%231.png");
    EXPECT_EQ(message((dir.path() / "missing.png").string()),
              "file://" + dir.path().string() + "/missing.png");
    EXPECT_EQ(message(dir.path().string()), "file://" + dir.path().string());
    EXPECT_EQ(message((dir.path() / "latin\xe9.jpg").string()),
              "file://" + dir.path().string() + "/latin%E9.jpg");
    EXPECT_EQ(message("scriblo://bad\xff"),
              "refused: Refused an argument that is not UTF-8 text: scriblo://bad\\xFF");
    EXPECT_EQ(message("scriblo://" + std::string(InstanceChannel::kMaximumMessage, 'a'))
                  .rfind("refused: Refused an argument longer than", 0),
              0u);
}

} // namespace
