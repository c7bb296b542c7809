#include "platform/core/NotificationCenter.h"

#include <algorithm>
#include <atomic>

namespace core {

struct Observation::Entry {
    std::string name;
    const void* object = nullptr;
    NotificationCenter::Handler handler;
    std::weak_ptr<const void> owner;
    bool hasOwner = false;
    std::atomic<bool> active{true};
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
        m_entry->active = false;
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
            return !entry->active || (entry->hasOwner && entry->owner.expired());
        });
        for (const auto& entry : m_entries) {
            if (entry->name == name && (!entry->object || entry->object == object)) targets.push_back(entry);
        }
    }
    const Notification notification{name, object, std::move(userInfo)};
    for (const auto& entry : targets) {
        if (!entry->active) continue; // ended by an earlier observer of this same post
        if (entry->hasOwner) {
            auto owner = entry->owner.lock(); // keeps the owner alive during its handler
            if (!owner) continue;
            entry->handler(notification);
        } else {
            entry->handler(notification);
        }
    }
}

} // namespace core
