/*
 * Writes screenshots of drawn screens into the folder named by SCRIBLO_SCREENSHOTS, and does
 * nothing at all when that variable is unset. It also compares two images in a way that tolerates
 * edges moved by a fraction of a pixel, and lists an alert's action titles. At static
 * initialisation it registers a step that puts the progress indicator's dismiss times back as each
 * test starts.
 */
#include "tests/support/ScreenSupport.h"

#include "platform/core/AtomicFile.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/screens/Window.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace testing_support {

namespace {
// Null when the variable is unset; it is read afresh on every call, so a ScopedEnv set inside a
// test takes effect.
const char* screenshotFolder() {
    return std::getenv("SCRIBLO_SCREENSHOTS");
}

// The progress indicator's dismiss times belong to the process: the editor's share mode shortens
// them until it is left, and a test may end in it. (This library is linked whole into each program
// of drawn screens, so the step is always there.)
const bool kProgressIndicatorReset = [] {
    // Only registered here; runEveryTestStartReset runs the step at every test start.
    resetAtEveryTestStart([] {
        ui::ProgressHUD::setMinimumDismissTimeInterval(ui::ProgressHUD::kDefaultMinimumDismissTimeInterval);
        ui::ProgressHUD::setMaximumDismissTimeInterval(ui::ProgressHUD::kDefaultMaximumDismissTimeInterval);
    });
    return true;
}();
} // namespace

bool screenshotsWanted() {
    return screenshotFolder() != nullptr;
}

void saveScreenshot(const gfx::Image& image, const std::string& name) {
    const char* folder = screenshotFolder();
    if (!folder) return;
    // For example, folder "/tmp/shots" and name "home" give "/tmp/shots/home.png".
    const auto path = std::filesystem::path(folder) / (name + ".png");
    auto png = gfx::encodePNG(image);
    // A failure marks the running test failed and returns without throwing, so the test goes on.
    if (!png.ok()) {
        ADD_FAILURE() << "cannot encode the screenshot " << path << ": " << png.error().description;
        return;
    }
    if (auto written = core::writeFileAtomically(path, *png); !written.ok())
        ADD_FAILURE() << "cannot write the screenshot " << path << ": " << written.error().description;
}

void saveScreenshot(ui::Window& window, const std::string& name, double scale) {
    if (!screenshotsWanted()) return;
    // Laying out first means changes still pending are drawn too.
    window.layoutIfNeeded();
    auto image = ui::Renderer::snapshot(*window.layer(), scale);
    if (!image.ok()) {
        ADD_FAILURE() << "cannot draw the screenshot " << name << ": " << image.error().description;
        return;
    }
    saveScreenshot(**image, name);
}

int pixelsOutsideNeighbourhood(const gfx::Image& a, const gfx::Image& b, int tolerance,
                               double contrastShare) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return -1;
    const int w = a.pixelWidth(), h = a.pixelHeight();
    // Counts the pixels of `to` that fall outside the neighbourhood range in `from`; it runs both
    // ways, so something present in only one image is caught.
    auto outside = [&](const gfx::Image& from, const gfx::Image& to) {
        int count = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int shift = 0; shift < 32; shift += 8) {
                    int low = 255, high = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            // Clamping repeats the border pixels, so a neighbourhood at an edge
                            // has fewer distinct values.
                            const int nx = std::clamp(x + dx, 0, w - 1), ny = std::clamp(y + dy, 0, h - 1);
                            const int v = int((from.pixel(nx, ny) >> shift) & 0xFF);
                            low = std::min(low, v);
                            high = std::max(high, v);
                        }
                    const int v = int((to.pixel(x, y) >> shift) & 0xFF);
                    // With tolerance 2, contrastShare 0.25, low 40 and high 200, allowed is 2 + 40
                    // = 42, so 0 to 242 passes. In a plain area of 100 only 98 to 102 passes.
                    const int allowed = tolerance + int(contrastShare * (high - low));
                    if (v < low - allowed || v > high + allowed) {
                        ++count;
                        // A pixel counts once, however many of its channels leave the range.
                        break;
                    }
                }
        return count;
    };
    // A pixel may count in both directions, so the result can reach 2 * w * h.
    return outside(a, b) + outside(b, a);
}

std::vector<std::string> alertActionTitles(const ui::AlertController* alert) {
    std::vector<std::string> titles;
    if (alert)
        for (const auto& action : alert->actions())
            titles.push_back(action->title().value_or(""));
    return titles;
}

} // namespace testing_support
