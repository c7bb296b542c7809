#pragma once
// The real application for a soak run, started as the program starts it, on an offscreen phone
// window with a manual clock: a fresh data, home and Pictures folder, a loopback server standing in
// for the cloud backend, the remote configuration, both stock-photo services and every picture
// they link to, and the instance socket listening in a runtime folder of its own. Nothing leaves
// the machine: no program of the desktop can be started (an empty PATH) and addresses to open are
// only counted.

#include "tools/soak/SoakEvents.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace soak {

class SoakApp {
public:
    SoakApp();
    ~SoakApp();
    SoakApp(const SoakApp&) = delete;
    SoakApp& operator=(const SoakApp&) = delete;

    double width() const;
    double height() const;

    // Does what the event says, then lets the screens move: the workers finish, the run loop and
    // the manual clock go on a little, and a frame is drawn when something changed.
    void apply(const Event& event);

    // When the application's own work (input, timers, drawing; not the waits for the workers)
    // began, in seconds of the steady clock; 0 while it is idle. Read by the hang watchdog.
    double busySince() const { return m_busySince.load(); }
    // The longest the application's own work kept the main thread in one go since the last call,
    // in seconds: how near the events came to a hang.
    double takeLongestBusy();

    // Once an event has run: what broke one of the road's invariants (SoakDesigns.h), in words;
    // nothing while they hold.
    std::optional<std::string> checkDesigns();
    // What the invariants were held to so far, in words.
    std::string designsHeld() const;

    // The project folders on disk now.
    size_t projectCount() const;

    // Quits as Ctrl+Q does (the project being edited is kept): what the quit's save broke of the
    // invariants, as checkDesigns().
    std::optional<std::string> quit();
    // Reads every project folder: the number of projects; -1 (after saying which on stderr) when one
    // does not load.
    int loadProjects();

private:
    struct Busy;
    void settle(double seconds);
    void press(double x, double y, double seconds);
    void move(const Event& event, bool twoFingers);
    void key(const std::string& word);
    std::filesystem::path file(const std::string& name) const;

    struct Parts;
    std::unique_ptr<Parts> m_parts;
    std::atomic<double> m_busySince{0};
    double m_longestBusy = 0; // main thread only
};

} // namespace soak
