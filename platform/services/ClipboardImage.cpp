/*
 * Keeps a process-wide clipboard, created on first use as a DesktopClipboardImage under a mutex
 * and replaceable through setShared. The desktop implementation pipes PNG bytes into wl-copy or
 * xclip, and reads them back from wl-paste or xclip, through runProcessChecked. The tool is chosen
 * again on every call, from the environment and the programs that are found, with Wayland tried
 * first.
 */
#include "platform/services/ClipboardImage.h"

#include "platform/services/Process.h"

#include <cstdlib>
#include <mutex>

namespace services {

namespace {

std::mutex g_mutex;
std::shared_ptr<ClipboardImage> g_shared;

bool hasEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

core::Error unavailable() {
    return core::platformError(20, "No clipboard tool is installed (wl-clipboard or xclip)");
}

} // namespace

std::shared_ptr<ClipboardImage> ClipboardImage::sharedPointer() {
    std::lock_guard lock(g_mutex);
    // A null installed by setShared is replaced by a new desktop clipboard here, on the next
    // request.
    if (!g_shared) g_shared = std::make_shared<DesktopClipboardImage>();
    return g_shared;
}

ClipboardImage& ClipboardImage::shared() {
    // Only g_shared keeps the object behind this reference alive, so the reference is good until
    // setShared replaces the clipboard.
    return *sharedPointer();
}

void ClipboardImage::setShared(std::shared_ptr<ClipboardImage> clipboard) {
    std::lock_guard lock(g_mutex);
    g_shared = std::move(clipboard);
}

DesktopClipboardImage::Tool DesktopClipboardImage::tool() const {
    // Wayland needs a non-empty WAYLAND_DISPLAY and both programs; without them X11 is tried, so a
    // session that sets both variables but has only xclip uses xclip.
    if (hasEnv("WAYLAND_DISPLAY") && findProgram("wl-copy") && findProgram("wl-paste")) return Tool::Wayland;
    if (hasEnv("DISPLAY") && findProgram("xclip")) return Tool::X11;
    return Tool::None;
}

bool DesktopClipboardImage::isAvailable() {
    return tool() != Tool::None;
}

core::Result<void> DesktopClipboardImage::setPNG(const std::vector<uint8_t>& png) {
    ProcessOptions options;
    options.input = png;
    // Each case that runs a tool overwrites this value, and Tool::None returns before it is read.
    core::Result<ProcessResult> result = core::platformError(0, "");
    switch (tool()) {
    case Tool::None:
        return unavailable();
    case Tool::Wayland:
        result = runProcessChecked({"wl-copy", "--type", "image/png"}, options);
        break;
    case Tool::X11:
        result = runProcessChecked({"xclip", "-selection", "clipboard", "-t", "image/png", "-i"}, options);
        break;
    }
    if (!result) return result.error();
    return {};
}

core::Result<std::vector<uint8_t>> DesktopClipboardImage::png() {
    ProcessOptions options;
    options.captureOutput = true;
    core::Result<ProcessResult> result = core::platformError(0, "");
    switch (tool()) {
    case Tool::None:
        return unavailable();
    case Tool::Wayland:
        result = runProcessChecked({"wl-paste", "--no-newline", "--type", "image/png"}, options);
        break;
    case Tool::X11:
        result = runProcessChecked({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"}, options);
        break;
    }
    if (!result) return result.error();
    // The captured output is returned byte for byte; --no-newline keeps wl-paste from appending a
    // newline to the PNG data.
    return std::vector<uint8_t>(result->output.begin(), result->output.end());
}

} // namespace services
