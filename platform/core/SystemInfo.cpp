/*
 * Answers device questions from an override when one is set, and otherwise from the system (uname,
 * sysconf) or from Config settings. Each getter holds the mutex only to read its override, then
 * queries the system after releasing it. The setters and resetOverrides change overrides under the
 * same mutex. Only the screen scale is cached: a source given to setScreenScale is called once, on
 * the first read, and its result then replaces it.
 */
#include "platform/core/SystemInfo.h"

#include "platform/core/Config.h"

#include <cstdio>
#include <sys/utsname.h>
#include <unistd.h>

namespace core {

SystemInfo& SystemInfo::shared() {
    // Allocated and never deleted, so no destructor runs at exit.
    static SystemInfo* info = new SystemInfo();
    return *info;
}

std::string SystemInfo::machineIdentifier() const {
    {
        std::lock_guard lock(m_mutex);
        if (m_machine) return *m_machine;
    }
    utsname name{};
    if (uname(&name) == 0) return name.machine;
    return "unknown";
}

std::uint64_t SystemInfo::physicalMemory() const {
    {
        std::lock_guard lock(m_mutex);
        if (m_memory) return *m_memory;
    }
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 on failure, and either failure gives 0.
    return pages > 0 && pageSize > 0 ? std::uint64_t(pages) * std::uint64_t(pageSize) : 0;
}

std::string SystemInfo::systemVersion() const {
    {
        std::lock_guard lock(m_mutex);
        if (m_version) return *m_version;
    }
    return Config::shared().string("systemVersion", "13.0");
}

bool SystemInfo::systemVersionAtLeast(int major, int minor) const {
    int haveMajor = 0, haveMinor = 0;
    // Parts sscanf cannot read stay 0: "14" reads as 14.0, and an unparsable string reads as 0.0.
    std::sscanf(systemVersion().c_str(), "%d.%d", &haveMajor, &haveMinor);
    // With "13.4", (13, 2) and (12, 9) give true, while (13, 5) and (14, 0) give false.
    return haveMajor > major || (haveMajor == major && haveMinor >= minor);
}

Idiom SystemInfo::idiom() const {
    {
        std::lock_guard lock(m_mutex);
        if (m_idiom) return *m_idiom;
    }
    // Any other setting, including a missing one, gives Phone.
    return Config::shared().string("idiom") == "tablet" ? Idiom::Pad : Idiom::Phone;
}

double SystemInfo::screenScale() const {
    std::lock_guard lock(m_mutex);
    if (!m_scale && m_scaleSource) {
        // The source runs while the mutex is held, so every other SystemInfo call waits until it
        // returns.
        m_scale = m_scaleSource();
        // Cleared so that the source runs at most once.
        m_scaleSource = nullptr;
    }
    // 1.0 when neither a value nor a source was set.
    return m_scale.value_or(1.0);
}

void SystemInfo::setMachineIdentifier(std::optional<std::string> value) {
    std::lock_guard lock(m_mutex);
    m_machine = std::move(value);
}
void SystemInfo::setPhysicalMemory(std::optional<std::uint64_t> value) {
    std::lock_guard lock(m_mutex);
    m_memory = value;
}
void SystemInfo::setSystemVersion(std::optional<std::string> value) {
    std::lock_guard lock(m_mutex);
    m_version = std::move(value);
}
void SystemInfo::setIdiom(std::optional<Idiom> value) {
    std::lock_guard lock(m_mutex);
    m_idiom = value;
}
void SystemInfo::setScreenScale(std::optional<double> value) {
    std::lock_guard lock(m_mutex);
    m_scale = value;
    // A fixed value drops any pending source.
    m_scaleSource = nullptr;
}
void SystemInfo::setScreenScale(std::function<double()> source) {
    std::lock_guard lock(m_mutex);
    // The cached value is dropped so that the next read asks the new source.
    m_scale.reset();
    m_scaleSource = std::move(source);
}
void SystemInfo::resetOverrides() {
    std::lock_guard lock(m_mutex);
    m_machine.reset();
    m_memory.reset();
    m_version.reset();
    m_idiom.reset();
    m_scale.reset();
    m_scaleSource = nullptr;
}

} // namespace core
