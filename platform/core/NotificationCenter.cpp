#include "platform/core/NotificationCenter.h"

#include <algorithm>
#include <condition_variable>
#include <thread>

namespace core {

// One registration. A delivery marks the entry busy on its thread for the time of the handler;
// ending the observation waits for deliveries on other threads to finish, so once reset() (or the
// token's destructor) has returned, the handler never runs again and is not running anywhere else.
struct Observation::Entry {
    std::string name;
    const void* object = nullptr;
    NotificationCenter::Handler handler;
    std::weak_ptr<const void> owner;
    bool hasOwner = false;

    std::mutex mutex;
    std::condition_variable finished;
    bool active = true;                        // guarded by mutex
    std::vector<std::thread::id> deliveringOn; // guarded by mutex; one element per running delivery

    bool isActive() {
        std::lock_guard lock(mutex);
        return active;
    }

    // Runs the handler unless the observation has ended.
    void deliver(const Notification& notification) {
        const auto self = std::this_thread::get_id();
        {
            std::lock_guard lock(mutex);
            if (!active) return;
            deliveringOn.push_back(self);
        }
        struct Done {
            Entry& entry;
            std::thread::id self;
            ~Done() {
                std::lock_guard lock(entry.mutex);
                entry.deliveringOn.erase(
                    std::find(entry.deliveringOn.begin(), entry.deliveringOn.end(), self));
                entry.finished.notify_all();
            }
        } done{*this, self};
        handler(notification);
    }

    // Ends the observation and waits for deliveries running on other threads; a handler that ends
    // its own observation does not wait for itself.
    void end() {
        const auto self = std::this_thread::get_id();
        std::unique_lock lock(mutex);
        active = false;
        finished.wait(lock, [&] {
            return std::all_of(deliveringOn.begin(), deliveringOn.end(),
                               [&](std::thread::id thread) { return thread == self; });
        });
    }
};

Observation& Observation::operator=(Observation&& other) noexcept {
    if (this != &other) {
        reset();
        m_entry = std::move(other.m_entry);
    }
    return *this;
}

void Observation::reset() {
    if (m_entry) {
        m_entry->end();
        m_entry.reset();
    }
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

Observation NotificationCenter::addObserver(std::string name, const void* object, Handler handler) {
    auto entry = std::make_shared<Observation::Entry>();
    entry->name = std::move(name);
    entry->object = object;
    entry->handler = std::move(handler);
    std::lock_guard lock(m_mutex);
    m_entries.push_back(entry);
    return Observation(entry);
}

void NotificationCenter::addObserver(std::weak_ptr<const void> owner, std::string name, Handler handler) {
    auto entry = std::make_shared<Observation::Entry>();
    entry->name = std::move(name);
    entry->handler = std::move(handler);
    entry->owner = std::move(owner);
    entry->hasOwner = true;
    std::lock_guard lock(m_mutex);
    m_entries.push_back(entry);
}

void NotificationCenter::post(const std::string& name, const void* object, Value userInfo) {
    std::vector<std::shared_ptr<Observation::Entry>> targets;
    {
        std::lock_guard lock(m_mutex);
        // Drop registrations whose token or owner has ended.
        std::erase_if(m_entries, [](const auto& entry) {
            return !entry->isActive() || (entry->hasOwner && entry->owner.expired());
        });
        for (const auto& entry : m_entries) {
            if (entry->name == name && (!entry->object || entry->object == object)) targets.push_back(entry);
        }
    }
    const Notification notification{name, object, std::move(userInfo)};
    for (const auto& entry : targets) {
        if (entry->hasOwner) {
            auto owner = entry->owner.lock(); // keeps the owner alive during its handler
            if (!owner) continue;
            entry->deliver(notification);
        } else {
            // Skipped when ended meanwhile (by an earlier observer of this post or another thread).
            entry->deliver(notification);
        }
    }
}

} // namespace core
