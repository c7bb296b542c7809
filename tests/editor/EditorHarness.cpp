/*
 * Builds the editor bench the header declares: a phone profile, a two-colour test photo, a
 * pixel-difference measure, archive registration and the host. The host's members are built in
 * declaration order (clock, data folder, environment variable, screen), so the screen is made
 * while SCRIBLO_HOME already names the fresh folder. Its advance steps the manual clock and then
 * lays the window out; show, showNewDesign, settleSaves and renderDesign all rely on that pairing.
 * The destructor drains timers, background work and store writes before the members, and the data
 * folder with them, are destroyed.
 */
#include "tests/editor/EditorHarness.h"

#include "content/SCBContentArchiving.h"
#include "model/SCBProjectsManager.h"
#include "model/SCBSharedObject.h"
#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/ImageOps.h"
#include "platform/ui/screens/Window.h"
#include "tests/support/ScreenSupport.h"
#include "textstyles/SCBSlabTextStyle.h"

#include <cmath>

namespace editor_testing {

namespace {
// The default screen: 375 x 812 points at scale 2, so its window is backed by 750 x 1624 pixels.
host::ScreenProfile phone() {
    host::ScreenProfile profile;
    profile.size = {375, 812};
    profile.scale = 2;
    return profile;
}
} // namespace

// Fills the whole canvas with the left colour, then draws a half-width image of the right colour
// from x = width / 2; for 1200 x 800 the right colour covers x 600 to 1200. The context is made at
// scale 1, so points and pixels match.
gfx::ImagePtr photo(gfx::Size size, const gfx::Color& left, const gfx::Color& right) {
    auto image = *gfx::solidColorImage(size, left);
    auto half = *gfx::solidColorImage({size.width / 2, size.height}, right);
    auto made = gfx::Context::create(size, 1);
    auto& context = *made;
    context->drawImage(*image, {{0, 0}, size});
    context->drawImage(*half, {{size.width / 2, 0}, half->size()});
    return *context->makeImage();
}

// Splits each 32-bit pixel into four 8-bit channels by shifting 0, 8, 16 and 24. Only a's
// dimensions are walked, so b must be at least as large. Example: pixels that differ by 255 in
// three channels and match in the fourth give sqrt(3 x 255² / 4) / 255 ≈ 0.866.
double normalisedRmse(const gfx::Image& a, const gfx::Image& b) {
    double sum = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            for (int shift = 0; shift < 32; shift += 8) {
                const double d =
                    double((a.pixel(x, y) >> shift) & 0xFF) - double((b.pixel(x, y) >> shift) & 0xFF);
                sum += d * d;
            }
    return std::sqrt(sum / (4.0 * a.pixelWidth() * a.pixelHeight())) / 255;
}

void registerProjectArchiveClasses() {
    registerModelArchiveClasses();
    registerContentArchiveClasses();
    registerTextStyleArchiveClasses();
}

void SavedProjects::projectEditViewControllerSavedProject(SCBProjectEditViewController&,
                                                          const SCBProjectPtr& project) {
    told.push_back(project);
}

EditorHost::EditorHost()
    : EditorHost(phone()) {}

// m_env can read m_home's path because m_home is declared, and so constructed, before it.
EditorHost::EditorHost(const host::ScreenProfile& profile)
    : m_env("SCRIBLO_HOME", m_home.path().string())
    , m_screen(profile) {}

// Clearing the root first lets the screen release the controller tree before the queues drain.
EditorHost::~EditorHost() {
    m_screen.window()->setRootViewController(nullptr);
    core::RunLoop::main().cancelAllTimers();
    // A save the test started (an autosave after a drawing) writes into this data folder: it ends
    // before the folder goes, the steps it takes on the background and main queues included.
    core::WorkerPool::shared().waitIdle();
    // Runs the main-queue steps that the finished background work posted.
    core::RunLoop::main().runUntilIdle();
    SCBProjectsManager::waitUntilAllWritesFinish();
}

void EditorHost::show(const SCBProjectEditViewControllerPtr& editor) {
    m_screen.setRootViewController(editor);
    layout();
}

// The design sits on a 1200 x 800 photo, blue-grey on the left and sand on the right. One second
// lets its first drawings fade in, and the flag is cleared afterwards so tests see only the edits
// they make themselves.
SCBProjectEditViewControllerPtr EditorHost::showNewDesign() {
    auto editor = SCBProjectEditViewController::create(
        photo({1200, 800}, {0.3, 0.5, 0.8, 1}, {0.9, 0.8, 0.5, 1}), std::make_shared<SCBSharedObject>(), {});
    show(editor);
    advance(1);
    editor->beganEditing = false;
    return editor;
}

// Layout runs after every clock step, so frames checked after advance reflect whatever the timers
// just changed.
void EditorHost::advance(double seconds) {
    m_clock.advance(seconds);
    layout();
}

// Five rounds, because one save can start more work. Each round waits for the worker pool and the
// store's writes, then gives 0.2 s of clock to the main-queue completions: one second of manual
// time in all.
void EditorHost::settleSaves() {
    for (int i = 0; i < 5; ++i) {
        core::WorkerPool::shared().waitIdle();
        SCBProjectsManager::waitUntilAllWritesFinish();
        advance(0.2);
    }
}

// The output is delivered through the callback. The 0.1 s advance runs the delayed element drawing
// on the main queue; if the callback has not run by then, the result is null.
gfx::ImagePtr EditorHost::renderDesign(SCBProjectEditViewController& editor, gfx::Size size) {
    gfx::ImagePtr picture;
    editor.imageEditorView->getOutputImageAtResolution(size, false, false,
                                                       [&](gfx::ImagePtr image) { picture = image; });
    advance(0.1);
    return picture;
}

// Constraints are updated before the frames are laid out, so layout uses the current constants.
void EditorHost::layout() {
    m_screen.window()->updateConstraintsIfNeeded();
    m_screen.window()->layoutIfNeeded();
}

void EditorHost::screenshot(const std::string& name) {
    layout();
    testing_support::saveScreenshot(*m_screen.window(), name);
}

} // namespace editor_testing
