#pragma once
// What the application asks of the device: its model identifier, memory, the system version it
// reports, whether it is a phone or a tablet, and the screen's scale. Each answer can be overridden
// (tests; the window host sets idiom and scale once it knows the display, or gives the scale as a
// source that waits for the display while the application launches beside its connection).

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace core {

enum class Idiom { Phone, Pad };

class SystemInfo {
public:
    static SystemInfo& shared();

    // The machine name from uname ("x86_64"); never one of a phone's model names.
    std::string machineIdentifier() const;
    std::uint64_t physicalMemory() const;
    // The "systemVersion" setting, "13.0" by default.
    std::string systemVersion() const;
    // Compares systemVersion() with "major.minor": true when it is at least that.
    bool systemVersionAtLeast(int major, int minor = 0) const;
    Idiom idiom() const;
    double screenScale() const;

    void setMachineIdentifier(std::optional<std::string> value);
    void setPhysicalMemory(std::optional<std::uint64_t> value);
    void setSystemVersion(std::optional<std::string> value);
    void setIdiom(std::optional<Idiom> value);
    void setScreenScale(std::optional<double> value);
    // The scale is asked of `source` when it is first needed (it may wait), then kept.
    void setScreenScale(std::function<double()> source);
    void resetOverrides();

private:
    SystemInfo() = default;
    mutable std::mutex m_mutex;
    std::optional<std::string> m_machine;
    std::optional<std::uint64_t> m_memory;
    std::optional<std::string> m_version;
    std::optional<Idiom> m_idiom;
    mutable std::optional<double> m_scale;
    mutable std::function<double()> m_scaleSource;
};

} // namespace core
