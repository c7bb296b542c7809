#include "app/SCBAppDelegate.h"

#include "foundation/SCBConstants.h"
#include "foundation/UIImageExtension.h"
#include "home/SCBBackgroundSelectViewController.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/ui/screens/Window.h"

#include <cctype>
#include <filesystem>

namespace {

constexpr char kFileScheme[] = "file://";

// The path of a file: URL (percent escapes decoded); empty for anything else.
std::filesystem::path pathOfFileURL(const std::string& url) {
    if (url.rfind(kFileScheme, 0) != 0) return {};
    std::string encoded = url.substr(sizeof kFileScheme - 1), path;
    if (encoded.empty() || encoded[0] != '/') return {}; // a host part is not this machine's file
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size() && std::isxdigit((unsigned char)encoded[i + 1]) &&
            std::isxdigit((unsigned char)encoded[i + 2])) {
            path += char(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += encoded[i];
        }
    }
    if (path.find('\0') != std::string::npos) return {};
    return path;
}

} // namespace

bool SCBAppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application& application) {
    auto& defaults = core::UserDefaults::standard();
    std::int32_t option = defaults.has("OpeningBackgroundOption")
                              ? std::int32_t(defaults.integerForKey("OpeningBackgroundOption"))
                              : 3;
    backgroundSelectViewController = std::make_shared<SCBBackgroundSelectViewController>(1, option, nullptr);
    if (ui::Window* window = application.window()) {
        window->setRootViewController(backgroundSelectViewController);
        window->makeKeyAndVisible();
    }
    return true;
}

void SCBAppDelegate::applicationDidEnterBackground(ui::Application&) {
    if (auto result = core::UserDefaults::synchronizeAll(); !result)
        core::log("Settings could not be written: ", result.error().description);
}

bool SCBAppDelegate::applicationOpenURL(ui::Application&, const std::string& url, const ui::OpenURLOptions&) {
    std::filesystem::path path = pathOfFileURL(url);
    if (path.empty()) {
        core::log("Opening ", url, ": nothing here opens it");
        return false;
    }
    auto decoded = gfx::decodeImageFile(path);
    if (!decoded.ok()) {
        core::log("Opening ", path.string(), ": not a picture that can be read (",
                  decoded.error().description, ")");
        return false;
    }
    gfx::ImagePtr image =
        qrv_imageWithNewSizeRespectToLongerSide(*decoded, SCBConstants::getOutPutResolutionSize(), true);
    auto home = backgroundSelectViewController;
    if (!home || !image) return false;
    if (home->presentedViewController()) {
        home->dismissViewControllerAnimated(true, [home, image] { home->processImage(image, true); });
    } else {
        home->processImage(image, true);
    }
    return true;
}
