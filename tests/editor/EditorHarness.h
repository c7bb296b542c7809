#pragma once
// The bench the editor tests stand on: a phone screen (375 x 812 points at scale 2) without
// safe-area insets, or another screen a test names, a manual clock, fresh user defaults and stores
// in a data folder of its own (SCRIBLO_HOME), and an editor made on a picture and shown as the
// screen's root.

#include "editor/SCBProjectEditViewController.h"
#include "platform/core/Clock.h"
#include "platform/gfx/Image.h"
#include "platform/host/OffscreenHost.h"
#include "tests/support/TestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace editor_testing {

// A picture of the size: the left half one colour, the right half another.
gfx::ImagePtr photo(gfx::Size size, const gfx::Color& left, const gfx::Color& right);

// The root mean square of the channels' differences of two pictures of one size, 0 (the same) to 1.
double normalisedRmse(const gfx::Image& a, const gfx::Image& b);

// Registers the archive classes a stored project holds (model, catalogue records, text styles).
void registerProjectArchiveClasses();

// An editor's delegate that keeps every project the editor reports (none for a design never saved).
struct SavedProjects : SCBProjectEditViewControllerDelegate {
    std::vector<SCBProjectPtr> told;
    void projectEditViewControllerSavedProject(SCBProjectEditViewController& controller,
                                               const SCBProjectPtr& project) override;
};

class EditorHost {
public:
    EditorHost();
    explicit EditorHost(const host::ScreenProfile& profile);
    ~EditorHost();
    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;

    // Shows the editor as the screen's root: it loads, lays out and appears; then the first
    // drawings fade in.
    void show(const SCBProjectEditViewControllerPtr& editor);
    // A new design on a 1200 x 800 two-colour photo, shown, its first drawings faded in, and not
    // counted as edited yet.
    SCBProjectEditViewControllerPtr showNewDesign();
    // Lets time pass: due timers and animations run.
    void advance(double seconds);
    // Lets saves run to their end: renders, the store's writes and their completions.
    void settleSaves();
    void layout();
    // The design as an export of `size` draws it (the canvas's render, its elements drawn after a
    // short delay on the main queue).
    gfx::ImagePtr renderDesign(SCBProjectEditViewController& editor, gfx::Size size);
    void screenshot(const std::string& name);
    host::OffscreenHost& screen() { return m_screen; }

private:
    core::ManualClockScope m_clock;
    testing_support::TempDir m_home;
    testing_support::ScopedEnv m_env;
    host::OffscreenHost m_screen;
};

} // namespace editor_testing
