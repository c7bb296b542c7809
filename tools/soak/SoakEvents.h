#pragma once
// The events of a soak run: what a person at the window could do, each one line of text, so that
// a run's log is also its replay, and any subset of its lines a shorter replay.
//
//   tap X Y              double X Y            drag X1 Y1 X2 Y2 STEPS   pinch X1 Y1 X2 Y2 STEPS
//   wheel X Y DX DY      zoom X Y NOTCHES      key NAME [ctrl] [shift]  text UTF-8 TO END OF LINE
//   resize W H           drop FILE             socket FILE              wait SECONDS
//   reopen PICK          leave back|away|edit
//
// Points are in the window's points. `pinch` is Alt + drag, `zoom` Ctrl + wheel. FILE names one
// of the soak's prepared files (a photo, a PNG, a picture too large to open, a text file, a file
// that does not exist); `drop` drops it on the window, `socket` hands it to the instance socket
// as a later start would.
//
// `reopen` and `leave` walk the road of a saved project with taps and keys at the controls where
// they are on screen now (SoakApp.h): `reopen` goes back to the home screen, opens PROJECTS and
// taps Edit on a listed project (the PICK-th, counted round the list); `leave` takes the editor on
// top out: with BACK, after the window lost the focus and got it back (the save the quit makes on
// its way into the background), or after a small edit (a text style tapped) and BACK.

#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace soak {

struct Event {
    enum class Kind {
        Tap,
        Double,
        Drag,
        Pinch,
        Wheel,
        Zoom,
        Key,
        Text,
        Resize,
        Drop,
        Socket,
        Wait,
        Reopen,
        Leave
    };
    Kind kind = Kind::Wait;
    std::vector<double> numbers; // positions, steps, notches, sizes, seconds
    std::string word;            // a key's name and modifiers, typed text or a file's name

    std::string line() const;
    // The event of a line; none (after saying why on stderr) for a line that is not one.
    static std::optional<Event> parse(const std::string& line);
};

// Whether events of the kind are input that may change a design: taps, drags, the wheel, keys and
// typed text; not a resize, a wait, a file handed over or a road's step.
bool isInput(Event::Kind kind);

// The names of the prepared files, the names of the keys (ui::Key and a few characters for the
// editing shortcuts), and the texts typed (Latin, accented, emoji with joiners and skin tones,
// right-to-left Arabic and Hebrew, mixed directions, combining marks, a long line).
const std::vector<std::string>& fileNames();
const std::vector<std::string>& keyNames();
const std::vector<std::string>& typedTexts();

// How `leave` takes the editor out.
const std::vector<std::string>& leaveWays();

// Draws events from a seed. The window's size is followed (a resize changes where later points
// fall), so one seed always gives the same run. A `reopen` comes with the rest of its road, drawn
// with it: now and then a resize to another size and back, and then, mostly, a `leave`.
class EventSource {
public:
    EventSource(std::uint64_t seed, double width, double height);
    Event next();

private:
    double x();
    double y();
    int below(int count);
    double between(double low, double high);
    // One of the choices, as likely as its weight.
    template <class Choice, std::size_t N> Choice weighted(const std::pair<Choice, int> (&choices)[N]) {
        int total = 0;
        for (const auto& choice : choices)
            total += choice.second;
        int pick = below(total);
        for (const auto& [choice, weight] : choices) {
            if (pick < weight) return choice;
            pick -= weight;
        }
        return choices[N - 1].first;
    }
    // A resize to a size drawn as the window may take it; the size is followed.
    Event resize();
    void planReopen();

    std::mt19937_64 m_engine;
    double m_width;
    double m_height;
    std::deque<Event> m_planned; // the rest of a road, before anything new is drawn
};

} // namespace soak
