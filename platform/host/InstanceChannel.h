#pragma once
// One running instance per user. The first instance listens on a UNIX socket in
// $XDG_RUNTIME_DIR; a later start hands its arguments (URLs, files as file: URLs) to it and ends.
//
// Safety: the folder must be the user's own and closed to others (owner-only permissions), the
// socket is made owner-only, each side checks that the peer runs as the same user, and a message
// is at most kMaximumMessage bytes of UTF-8 without NUL; anything else is refused and logged.
// Without a usable $XDG_RUNTIME_DIR there is no channel and every start runs on its own (as long
// as no other instance holds its data folder: core/DataFolderLock.h).
//
// One message per connection: the sender writes "U" and a URL, or "A" (come to the front), and
// closes its side; the listener answers "OK" once the message is posted to the main run loop.
// Connections are served side by side, each with a deadline for its whole message, so a peer that
// connects and stays silent holds up no other start. The main run loop takes the messages in its
// next turn, after the frame it is drawing, and at most kMaximumWaiting of them wait for it: a
// sender that floods the socket waits its turn, and the window goes on drawing between the
// batches, however fast the messages come.

#include "platform/core/Error.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace host {

class InstanceChannel {
public:
    static constexpr size_t kMaximumMessage = 64 * 1024;
    // How long a connection may take to send its whole message, and how many may be open at once.
    static constexpr std::chrono::milliseconds kMessageDeadline{1500};
    static constexpr size_t kMaximumConnections = 16;
    // How many messages may wait for the main run loop; a whole message beyond them waits, with
    // its connection open and unanswered, and no further connection is accepted meanwhile.
    static constexpr size_t kMaximumWaiting = 16;

    // $XDG_RUNTIME_DIR/scriblo.socket, or nothing when that folder is missing or open to others.
    static std::optional<std::filesystem::path> socketPath();

    // Hands each URL to the running instance, or, with none, asks it to come to the front. True
    // when one took them all; false when none runs (nothing listens on the socket). An Error when
    // one runs but refused or did not answer.
    [[nodiscard]] static core::Result<bool> handOff(const std::vector<std::string>& urls,
                                                    const std::filesystem::path& socket);

    // Listens on the socket (replacing a stale one left by a crash); each URL received is passed
    // to `onMessage` on the main run loop, a request to come to the front as an empty string. An
    // Error when another instance listens there.
    [[nodiscard]] static core::Result<std::unique_ptr<InstanceChannel>>
    listen(const std::filesystem::path& socket, std::function<void(std::string)> onMessage);

    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    // A command-line argument as a URL to hand over: a URL as it is, anything else as a file: URL of
    // its absolute path, whatever is there (the instance that opens it says what it found: nothing,
    // a folder, a file it cannot read). An Error, logged, for what the channel would refuse: a URL
    // that is not UTF-8 text, an argument longer than a message.
    [[nodiscard]] static core::Result<std::string> argumentToMessage(const std::string& argument);

private:
    InstanceChannel(int listenFd, int stopFd, std::filesystem::path path,
                    std::function<void(std::string)> onMessage);
    void serve(int stopFd);
    void take(int connection, const std::string& message);

    int m_listenFd;
    int m_stopFd;
    std::filesystem::path m_path;
    std::function<void(std::string)> m_onMessage;
    // The messages posted to the main run loop that it has not run yet.
    std::shared_ptr<std::atomic<size_t>> m_waiting = std::make_shared<std::atomic<size_t>>(0);
    std::thread m_thread;
};

} // namespace host
