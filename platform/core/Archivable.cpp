/*
 * Keeps one process-wide table from class name to blank-object factory behind a mutex; registering
 * a name again replaces its factory.
 */
#include "platform/core/Archivable.h"

#include <map>
#include <mutex>

namespace core {

std::vector<std::string> Archivable::archiveClassChain() const {
    return {archiveClassName(), "NSObject"};
}

namespace {

struct Registry {
    std::mutex mutex;
    // std::less<> lets find() search with a string_view without building a std::string.
    std::map<std::string, ArchiveRegistry::Factory, std::less<>> factories;
};

Registry& registry() {
    static Registry shared;
    return shared;
}

} // namespace

void ArchiveRegistry::registerClass(std::string name, Factory factory) {
    std::lock_guard lock(registry().mutex);
    registry().factories.insert_or_assign(std::move(name), std::move(factory));
}

bool ArchiveRegistry::isRegistered(std::string_view name) {
    std::lock_guard lock(registry().mutex);
    return registry().factories.find(name) != registry().factories.end();
}

ArchivablePtr ArchiveRegistry::make(std::string_view name) {
    Factory factory;
    {
        std::lock_guard lock(registry().mutex);
        auto found = registry().factories.find(name);
        if (found == registry().factories.end()) return nullptr;
        factory = found->second;
    }
    // Called after the lock is released, so a factory that itself registers or makes a class does
    // not deadlock on the mutex.
    return factory();
}

} // namespace core
