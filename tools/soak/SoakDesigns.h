#pragma once
// The road's invariants, held at every project a soak run opens and closes:
//
// - every project the application saved is listed and opens again: its archive loads, its
//   background picture reads and it keeps to what the editor builds (as Edit checks it);
// - a project opened again and saved without an edit, at whatever window sizes in between, keeps
//   its design: the same records and, while the watermarks are those its thumbnail was drawn with
//   (the active one shows on every design opened), a thumbnail equal to within rounding. That is
//   also a design saved, opened again and saved once more.
//
// An edit is anything the editor counts as one, or any change of what it would save (its design's
// fingerprint, taken after every event) beyond rounding (a window of another size places the texts
// anew, a fraction of a point off), so that only a design nobody changed is held to its records.
// Records are the keyed archive's objects, keys and values; their numbers (reals, and the
// numbers of point, size and rectangle strings) are equal to within rounding, their pictures by
// their pixels.

#include "platform/core/Value.h"
#include "platform/gfx/Forward.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SCBProjectEditViewController;

namespace soak {

class DesignWatch {
public:
    DesignWatch();
    ~DesignWatch();
    DesignWatch(const DesignWatch&) = delete;
    DesignWatch& operator=(const DesignWatch&) = delete;

    // Looks at the projects on disk and at the editor on screen (if any) once an event has run and
    // settled: what broke an invariant, in words; nothing while they hold.
    std::optional<std::string> check(const std::shared_ptr<SCBProjectEditViewController>& editor);

    // What was held so far: the archives written that were opened again, the projects opened again
    // in the editor, and the saves of those without an edit held to their records and thumbnails.
    struct Counts {
        int written = 0, opened = 0, records = 0, thumbnails = 0;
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
    std::optional<std::string> checkSaved(const std::string& projectID);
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
