#pragma once
// The road's invariants, held at every project a soak run opens and closes:
//
// - every project the application wrote is in the PROJECTS list, whenever the home screen shows it
//   (its grid as its last listing filled it), and opens again: its archive loads, its background
//   picture reads and it keeps to what the editor builds (as Edit checks it);
// - a project opened again and saved without an edit, at whatever window sizes in between, keeps
//   its design: the same records and, while the watermarks are those its thumbnail was drawn with
//   (the active one shows on every design opened), a thumbnail equal to within rounding. That is
//   also a design saved, opened again and saved once more.
//
// An edit is what the editor counts as one (beganEditing), or a change of what it would save that
// the user's input made without the editor counting it (the eraser's sliders, RESET 3D): a change
// over a tap, drag, key or typed text, never over a resize, a wait or the roads' own steps. So a
// design that only went through windows of other sizes, or whose texts faded in, is held to its
// records. Records are the keyed archive's objects, keys and values; their numbers (reals, and the
// numbers of point, size and rectangle strings) are equal to within rounding (a window of another
// size places the texts anew, a fraction of a point off), their pictures by their pixels.
//
// Projects already on disk when the watch begins were not written by the run: they are not held to
// opening again, and one left out of the list (the list leaves out, with its reason, what Edit
// would refuse) is no break, until the application writes it.

#include "platform/core/Value.h"
#include "platform/gfx/Forward.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SCBProjectEditViewController;

namespace soak {

// What the soak sees once an event has run and settled.
struct Sight {
    // The editor on screen (the window's root or a screen it presents), if any.
    std::shared_ptr<SCBProjectEditViewController> editor;
    // The projects the home screen's PROJECTS grid shows, in its order, while the home screen is on
    // top showing that page and its listing is read; nothing otherwise.
    std::optional<std::vector<std::string>> listed;
    // Whether the event was input that may change a design (a tap, drag, wheel, key or typed
    // text), not a resize, a wait, a hand-over or a road's step.
    bool input = false;
};

class DesignWatch {
public:
    // The projects on disk now are taken as not written by the run.
    DesignWatch();
    ~DesignWatch();
    DesignWatch(const DesignWatch&) = delete;
    DesignWatch& operator=(const DesignWatch&) = delete;

    // Looks at the projects on disk, at the PROJECTS list and at the editor on screen once an event
    // has run and settled: what broke an invariant, in words; nothing while they hold.
    std::optional<std::string> check(const Sight& sight);

    // What was held so far: the archives written that were opened again, the looks at the PROJECTS
    // list that found every project written, the projects opened again in the editor, and the
    // saves of those without an edit held to their records and thumbnails.
    struct Counts {
        int written = 0, listings = 0, opened = 0, records = 0, thumbnails = 0;
    };
    const Counts& counts() const { return m_counts; }

    // The projects written so far, in the order they were first seen on disk: unlike the list's
    // order (newest first, and those made in the same second by the random part of their ids), the
    // same in a replay.
    const std::vector<std::string>& projectsSeen() const { return m_seen; }

private:
    struct Stamp {
        long long modified = 0;
        long long size = 0;
        unsigned long long inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Session;
    static std::map<std::string, Stamp> stampsOnDisk();
    // Whether the application wrote the project's archive: it was not on disk as it is now when
    // the watch began.
    bool written(const std::string& projectID, const Stamp& stamp) const;
    std::optional<std::string> checkSaved(const std::string& projectID);
    std::optional<std::string> checkListed(const std::vector<std::string>& listed);
    // Marks the session edited when the editor counted an edit, or the input changed what it
    // would save.
    void lookForEdits(const Sight& sight);
    std::map<std::string, Stamp> m_before;
    std::map<std::string, Stamp> m_stamps;
    // Each project's thumbnail as last written, and the watermarks there were when it was.
    struct Drawn {
        core::Data thumbnail;
        core::Data watermarks;
    };
    std::map<std::string, Drawn> m_drawn;
    std::vector<std::string> m_seen;
    std::unique_ptr<Session> m_session;
    std::weak_ptr<SCBProjectEditViewController> m_lastEditor;
    Counts m_counts;
};

// The first difference between the records of two keyed archives, in words; nothing when they hold
// the same records.
std::optional<std::string> recordsDiffer(const core::Data& a, const core::Data& b);

// How a thumbnail drawn again differs from the one before beyond rounding, in words; nothing when
// it does not.
std::optional<std::string> thumbnailsDiffer(const gfx::Image& before, const gfx::Image& after);

} // namespace soak
