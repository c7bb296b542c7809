#pragma once
// The real application for a soak run, started as the program starts it, on an offscreen phone
// window with a manual clock: a fresh data, home and Pictures folder, a loopback server standing in
// for the cloud backend, the remote configuration, both stock-photo services and every picture
// they link to, and the instance socket listening in a runtime folder of its own. Nothing leaves
// the machine: no program of the desktop can be started (an empty PATH) and addresses to open are
// only counted.

#include "platform/gfx/Forward.h"
#include "platform/ui/Forward.h"
#include "tools/soak/SoakEvents.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ScrollView;
}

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
    // How far the reopen roads went, in words.
    std::string roadsTaken() const;

    // The project folders on disk now.
    size_t projectCount() const;

    // Quits as Ctrl+Q does (the project being edited is kept, its save made while the run loop
    // turns): what the quit's save broke of the invariants, as checkDesigns(), or that the quit
    // was not answered (the save failed or did not end).
    std::optional<std::string> quit();
    // Reads every project folder: the number of projects; -1 (after saying which on stderr) when one
    // does not load.
    int loadProjects();

private:
    struct Busy;
    // Lets the screens move for the seconds, a turn of the run loop at a time (the workers finish
    // before each), and draws a frame after each turn that changed something; with `untilStill`,
    // only until a turn draws nothing new and no screen is on its way in or out.
    void settle(double seconds, double turn = 0.05, bool untilStill = false);
    // Lets the work the last event left (on the workers, and what they hand back to the run loop)
    // finish, no time passing: the next event's input then meets the state it met when the log was
    // written, so a replay takes the same road.
    void finishWork();
    // The turn of the reopen roads' waits, as a slow display draws: their transitions are many,
    // and each frame of them costs about as much as an event.
    static constexpr double kRoadTurn = 0.25;
    void press(double x, double y, double seconds);
    // Lets the seconds of an input step pass once the workers are done, then takes the next step.
    void hold(double seconds, const std::function<void()>& then);
    void move(const Event& event, bool twoFingers);
    void key(const std::string& word);
    std::filesystem::path file(const std::string& name) const;
    void settleUntil(const std::function<bool()>& done, double seconds);

    // The road of a saved project (SoakEvents.h), through taps and keys where the controls are on
    // screen. Each step that finds no way on (a screen the soak does not know how to leave, a
    // control hidden or covered) ends the road there.
    void reopen(double pick);
    void leave(const std::string& way);
    // Back to the home screen with nothing over it: alerts answered with Escape, the editor left
    // with BACK, other screens with their cancel or close button. Whether it got there.
    bool goHome();
    // A tap in the middle of the view, when that is where the window hands a tap to it (or to a
    // view inside it); whether it tapped.
    bool tapView(ui::View& view);
    // Wheels the scroll view until `frame` (in its own coordinates) is in sight; whether it is.
    bool bringIntoSight(ui::ScrollView& scroll, const gfx::Rect& frame);
    // The invariants, looked at within an event: the first break is kept for checkDesigns().
    void lookAtDesigns();

    // Whether an event since the designs were last looked at was input that may change a design.
    bool m_inputSinceLook = false;

    struct Roads {
        int taken = 0;  // reopen events
        int home = 0;   // that reached the home screen
        int listed = 0; // that found a project listed
        int opened = 0; // that opened it in the editor
        int left = 0;   // leave events that found the editor on top
    };

    struct Parts;
    std::unique_ptr<Parts> m_parts;
    std::atomic<double> m_busySince{0};
    double m_longestBusy = 0; // main thread only
    std::optional<std::string> m_broken;
    Roads m_roads;
};

} // namespace soak
