#include "tests/support/ScreenSupport.h"

#include "platform/core/AtomicFile.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/screens/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace testing_support {

namespace {
const char* screenshotFolder() {
    return std::getenv("SCRIBLO_SCREENSHOTS");
}
} // namespace

bool screenshotsWanted() {
    return screenshotFolder() != nullptr;
}

void saveScreenshot(const gfx::Image& image, const std::string& name) {
    const char* folder = screenshotFolder();
    if (!folder) return;
    const auto path = std::filesystem::path(folder) / (name + ".png");
    auto png = gfx::encodePNG(image);
    if (!png.ok()) {
        ADD_FAILURE() << "cannot encode the screenshot " << path << ": " << png.error().description;
        return;
    }
    if (auto written = core::writeFileAtomically(path, *png); !written.ok())
        ADD_FAILURE() << "cannot write the screenshot " << path << ": " << written.error().description;
}

void saveScreenshot(ui::Window& window, const std::string& name, double scale) {
    if (!screenshotsWanted()) return;
    window.layoutIfNeeded();
    auto image = ui::Renderer::snapshot(*window.layer(), scale);
    if (!image.ok()) {
        ADD_FAILURE() << "cannot draw the screenshot " << name << ": " << image.error().description;
        return;
    }
    saveScreenshot(**image, name);
}

std::vector<std::string> alertActionTitles(const ui::AlertController* alert) {
    std::vector<std::string> titles;
    if (alert)
        for (const auto& action : alert->actions())
            titles.push_back(action->title().value_or(""));
    return titles;
}

} // namespace testing_support
