// The entry point of the scriblo executable: one instance per user; a later start hands its
// arguments (URLs, picture files) to the running one and ends, unsuccessfully when a picture file
// among them cannot be opened. One instance per data folder: a start that cannot reach the one
// using its data folder says that the folder is in use and ends.

#include "app/SCBAppDelegate.h"
#include "app/SCBArchiveClasses.h"
#include "foundation/SCBConstants.h"
#include "platform/core/DataFolderLock.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/RunLoop.h"
#include "platform/host/InstanceChannel.h"
#include "platform/host/SdlHost.h"
#include "platform/ui/screens/Application.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The folders of pictures that the build draws (tools/). A build that skipped drawing them still
// starts, without those pictures: one line for each folder says so.
void reportMissingPictures() {
    const auto missing = core::Resources::missingFolders({"CropRatios", "Elements", "FilterPreviews",
                                                          "Overlays", "StylePreviews", "home", "images",
                                                          "interface", "promotion", "share"});
    if (missing.empty()) return;
    std::string searched;
    for (const auto& folder : core::Resources::searchFolders())
        searched += (searched.empty() ? "" : ", ") + folder.string();
    for (const auto& folder : missing)
        core::log("Resources: the folder ", folder, " is missing or empty in ", searched,
                  "; its pictures will not show (build the scriblo target to draw them)");
}

// The picture files among what a start handed over that cannot be opened: the running window
// shows why, and this start says so too, in the same words. Whether there was one.
bool reportUnreadablePictures(const std::vector<std::string>& urls) {
    const gfx::Size output = SCBConstants::getOutPutResolutionSize();
    bool unreadable = false;
    for (const auto& url : urls) {
        std::filesystem::path path = SCBAppDelegate::pathOfFileURL(url);
        if (path.empty()) continue;
        auto bytes = SCBAppDelegate::readHandedOverPictureFile(path);
        auto picture =
            bytes.ok()
                ? SCBAppDelegate::decodeHandedOverPicture(*bytes, int(std::max(output.width, output.height)))
                : core::Result<gfx::ImagePtr>(bytes.error());
        if (picture.ok()) continue;
        std::fprintf(stderr, "scriblo: %s\n",
                     SCBAppDelegate::describeOpeningFailure(path, picture.error()).c_str());
        unreadable = true;
    }
    return unreadable;
}

// A start refused the data folder by an instance it cannot reach (one started with another
// $XDG_RUNTIME_DIR, or where there is none): it says so, on the terminal and in a window.
void reportDataFolderInUse(const core::Error& error) {
    const std::string message = error.description +
                                ". This start cannot reach it to hand its files over: the two were not "
                                "started with the same XDG_RUNTIME_DIR. Quit that one first, or start "
                                "this one with another data folder (SCRIBLO_HOME).";
    core::log("Scriblo cannot start: ", message);
    host::SdlHost::showStartMessage("Scriblo", message);
}

} // namespace

int main(int argc, char** argv) {
    core::keepLargeBlocksForReuse();
    core::RunLoop::main().bindToCurrentThread();
    registerArchiveClasses();
    // Without a home folder there is no private place for the data: say so and stop.
    if (auto data = core::paths::locateDataFolder(); !data) {
        core::log("Scriblo cannot start: ", data.error().description);
        return 1;
    }

    // An argument that cannot be handed over is logged and left out; the start goes on with the
    // rest, and says so in the window, or, handing over to a running instance, with its status.
    std::vector<std::string> urls, refused;
    for (int i = 1; i < argc; ++i) {
        auto url = host::InstanceChannel::argumentToMessage(argv[i]);
        if (url)
            urls.push_back(*url);
        else
            refused.push_back(url.error().description);
    }

    std::unique_ptr<host::SdlHost> host;
    auto deliver = [&host](const std::string& url) {
        if (url.empty()) {
            if (host) host->raise();
            return;
        }
        ui::Application::shared().openURL(url, {"scriblo"});
    };

    // One instance: hand over to a running one, or take the data folder and listen for later
    // starts. handOver gives this start's status once a running instance took its arguments.
    std::unique_ptr<host::InstanceChannel> channel;
    const auto socket = host::InstanceChannel::socketPath();
    auto handOver = [&]() -> std::optional<int> {
        if (!socket) return std::nullopt;
        auto handed = host::InstanceChannel::handOff(urls, *socket);
        if (!handed.ok()) {
            core::log("Could not reach the running Scriblo: ", handed.error().description);
            return 1;
        }
        if (!*handed) return std::nullopt;
        return reportUnreadablePictures(urls) || !refused.empty() ? 1 : 0;
    };
    if (auto status = handOver()) return *status;
    // The data folder is one process's for its whole life: nothing another instance is writing
    // there is taken for what an earlier run left. (A folder that cannot be locked at all, read-only
    // say, is used without the lock; the start-up clean-up says so when it leaves things be.)
    if (auto locked = core::lockDataFolder(); !locked && locked.error().code == core::kDataFolderInUse) {
        // The instance that holds it may be starting: it listens a moment after it takes it.
        for (int wait = 0; wait < 20 && socket; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (auto status = handOver()) return *status;
        }
        reportDataFolderInUse(locked.error());
        return 1;
    }
    for (int attempt = 0; attempt < 2 && socket && !channel; ++attempt) {
        auto listening = host::InstanceChannel::listen(*socket, deliver);
        if (listening.ok()) {
            channel = std::move(*listening);
        } else if (listening.error().code != EADDRINUSE) {
            core::log("Single instance: ", listening.error().description, "; running on its own");
            break;
        } else if (auto status = handOver()) {
            // Another start, with a data folder of its own, listens there now.
            return *status;
        }
    }

    reportMissingPictures();
    auto created = host::SdlHost::create(host::ScreenProfile::configured());
    if (!created.ok()) {
        core::log("Scriblo cannot open its window: ", created.error().description);
        return 1;
    }
    host = std::move(*created);
    auto delegate = std::make_shared<SCBAppDelegate>();
    ui::Application::shared().setDelegate(delegate);
    // What this start was given opens once the application has launched, as it would when handed
    // over: what cannot be opened shows why in the window. The program goes on, and a quit ends
    // it successfully.
    for (const auto& url : urls)
        core::RunLoop::main().post([url, &deliver] { deliver(url); });
    for (const auto& why : refused)
        core::RunLoop::main().post([why, delegate] { delegate->showOpeningFailure(why); });

    auto finished = host->run();
    if (!finished.ok()) {
        // Nothing was shown: the program ends without writing what the launch changed.
        core::log("Scriblo cannot open its window: ", finished.error().description);
        channel.reset();
        std::fflush(nullptr);
        std::_Exit(1);
    }
    channel.reset();
    host.reset();
    if (!*finished) {
        // Background work is still running: end without tearing down what it uses.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}
