/*
 * Works out a project's thumbnail size and default thumbnail, and runs the editor's saves one at a
 * time through SaveQueue. save() records a request in the shared State and calls start() only when
 * no save runs. start() takes the waiting batch and hands it to the runner. The runner's done
 * callback clears the running flag, starts any follow-up first, then answers the batch's
 * completions, then drops the background task token once nothing runs or waits. State lives behind
 * a shared_ptr that the done callback captures, so a save can still end after the SaveQueue is
 * gone.
 */
#include "editor/SCBProjectSaving.h"

#include "foundation/UIImageExtension.h"
#include "platform/ui/screens/Application.h"

#include <cmath>
#include <vector>

namespace project_saving {

namespace {

constexpr double kThumbnailSide = 300;

} // namespace

gfx::Size thumbnailSize(gfx::Size imageSize) {
    const double w = imageSize.width, h = imageSize.height;
    // A zero or negative side gives the square 300 x 300.
    if (w <= 0 || h <= 0) return {kThumbnailSide, kThumbnailSide};
    // The smaller scale belongs to the longer side. For 600 x 400, 300/600 = 0.5 is below 300/400
    // = 0.75, which gives 300 x floor(0.5 * 400) = 300 x 200.
    if (kThumbnailSide / w < kThumbnailSide / h)
        return {kThumbnailSide, std::floor(static_cast<float>(kThumbnailSide / w * h))};
    // A taller or square image lands here. For 400 x 600 that is floor(400 * 300 / 600) = 200 by
    // 300, and for a square it is 300 x 300.
    return {std::floor(static_cast<float>(w * kThumbnailSide / h)), kThumbnailSide};
}

gfx::ImagePtr defaultThumbnail(const gfx::ImagePtr& backgroundImage) {
    if (!backgroundImage) return nullptr;
    return qrv_imageWithNewSizeRespectToLongerSide(backgroundImage, {kThumbnailSide, kThumbnailSide}, false);
}

struct SaveQueue::State {
    Runner runner;
    bool saving = false;
    // The follow-up save: whether it renders a thumbnail, and whom it answers.
    bool pending = false;
    // Set by OR over every request in the batch, so one request for a thumbnail is enough.
    bool pendingThumbnail = false;
    // The completions that wait for the next save. Requests that pass no completion add nothing
    // here.
    std::vector<Completion> pendingCompletions;
    // Held from the first request until the queue is idle, and reset to give the task back.
    ui::Application::BackgroundTaskToken token;
};

SaveQueue::SaveQueue(Runner runner)
    : m_state(std::make_shared<State>()) {
    m_state->runner = std::move(runner);
}

void SaveQueue::save(bool updatingThumbnail, Completion completion) {
    auto& state = *m_state;
    // A token is begun only when none is held, so saves that overlap share one background task.
    if (!state.token) state.token = ui::Application::shared().beginBackgroundTask();
    state.pending = true;
    // For example, save(false), save(true), save(false) made during a running save give one
    // follow-up that does render the thumbnail.
    state.pendingThumbnail = state.pendingThumbnail || updatingThumbnail;
    if (completion) state.pendingCompletions.push_back(std::move(completion));
    // While a save runs, the request only waits in State. The done callback of the running save
    // starts it.
    if (!state.saving) start(m_state);
}

void SaveQueue::start(const std::shared_ptr<State>& state) {
    const bool thumbnail = state->pendingThumbnail;
    // The batch is moved out, so requests made during this run collect in a fresh list. clear()
    // puts the moved-from vector in a known empty state.
    auto completions = std::move(state->pendingCompletions);
    state->pendingCompletions.clear();
    state->pending = false;
    state->pendingThumbnail = false;
    state->saving = true;
    // The callback keeps State alive through its shared_ptr and answers only the completions of
    // this batch.
    state->runner(thumbnail, [state, completions = std::move(completions)](std::optional<core::Error> error) {
        state->saving = false;
        // A follow-up starts before these completions run, so a completion that asks for another
        // save (or closes the editor) finds the newest state saved or on its way.
        if (state->pending) start(state);
        for (const auto& completion : completions)
            completion(error);
        // This is checked after the completions, because one of them may have asked for a new
        // save. The token goes only when nothing runs or waits.
        if (!state->saving && !state->pending) state->token.reset();
    });
}

bool SaveQueue::isSaving() const {
    return m_state->saving;
}

bool SaveQueue::hasPendingSave() const {
    return m_state->pending;
}

} // namespace project_saving
