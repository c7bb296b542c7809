#pragma once
// Notifications by name, with an optional sender and a user-info dictionary. Observers are blocks;
// each registration returns an Observation token that ends it when destroyed, so an observer held
// as a member ends with its owner. Posting delivers synchronously on the posting thread.
//
// Posting is safe from any thread. Ending an observation (destroying or resetting its token) waits
// until a delivery of it running on another thread has finished, so after that the handler is
// neither running nor called again and may refer to the owner's members. Do not end an observation
// while holding a lock that its handler takes.

#include "platform/core/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace core {

struct Notification {
    std::string name;
    const void* object = nullptr;
    Value userInfo;
};

class NotificationCenter;

// Ends its observation when destroyed or reset. Move-only.
class [[nodiscard]] Observation {
public:
    Observation() = default;
    ~Observation() { reset(); }
    Observation(Observation&& other) noexcept
        : m_entry(std::move(other.m_entry)) {}
    Observation& operator=(Observation&& other) noexcept;
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;

    void reset();
    bool isActive() const { return m_entry != nullptr; }

private:
    friend class NotificationCenter;
    struct Entry;
    explicit Observation(std::shared_ptr<Entry> entry)
        : m_entry(std::move(entry)) {}
    std::shared_ptr<Entry> m_entry;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // Observes name; with a non-null object only what that sender posts.
    Observation addObserver(std::string name, const void* object, Handler handler);
    // Observes name for as long as owner lives; the registration is dropped once owner has ended.
    void addObserver(std::weak_ptr<const void> owner, std::string name, Handler handler);

    void post(const std::string& name, const void* object = nullptr, Value userInfo = {});

private:
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Observation::Entry>> m_entries;
};

} // namespace core
