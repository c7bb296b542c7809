#pragma once
// A process-wide object that tests may replace while other threads use it (the clock, the random
// source). Readers take a plain reference at any moment, so an installed object is kept until the
// process ends and swapping one in is a single atomic store: replacing it never destroys an object
// another thread may be using. Installing nullptr puts the standard object back.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace core {

template <class T> class Installed {
public:
    explicit Installed(T& standard)
        : m_standard(standard) {}

    T& current() const {
        T* installed = m_current.load(std::memory_order_acquire);
        return installed ? *installed : m_standard;
    }

    void install(std::shared_ptr<T> object) {
        std::lock_guard lock(m_mutex);
        T* installed = object.get();
        if (object) m_kept.push_back(std::move(object));
        m_current.store(installed, std::memory_order_release);
    }

private:
    T& m_standard;
    std::atomic<T*> m_current{nullptr};
    std::mutex m_mutex;
    std::vector<std::shared_ptr<T>> m_kept;
};

} // namespace core
