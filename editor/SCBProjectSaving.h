#pragma once
// The editor's saves of its design, apart from the screen: the size of a project's thumbnail, and
// the order of saves.
//
// One save runs at a time. A save asked for while one runs is not lost: the requests that arrive
// meanwhile join into one follow-up save, which refreshes the thumbnail when any of them asked for
// that, and each request's completion runs when the save that covers it has ended, with that save's
// outcome. From the first request until the last completion the queue holds a background task
// token of the application, so quitting lets the saves finish.

#include "platform/core/Error.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"

#include <functional>
#include <memory>
#include <optional>

namespace project_saving {

// The thumbnail rendered from a design on a background of `imageSize`: 300 points on the longer
// side, the other side in proportion, its product taken at single precision and rounded down.
gfx::Size thumbnailSize(gfx::Size imageSize);
// A project's thumbnail until a render replaces it: the background scaled to cover 300 x 300.
gfx::ImagePtr defaultThumbnail(const gfx::ImagePtr& backgroundImage);

class SaveQueue {
public:
    using Completion = std::function<void(std::optional<core::Error> error)>;
    // Runs one save; calls `done` once, on the main thread, when it has ended.
    using Runner = std::function<void(bool updatingThumbnail, Completion done)>;

    explicit SaveQueue(Runner runner);
    // Saves now, or after the save that runs; `completion` may be empty.
    void save(bool updatingThumbnail, Completion completion);
    // A save runs (the editor's saveInprogress).
    bool isSaving() const;
    // A follow-up save waits for the running one.
    bool hasPendingSave() const;

private:
    struct State;
    static void start(const std::shared_ptr<State>& state);
    std::shared_ptr<State> m_state;
};

} // namespace project_saving
