#pragma once
// Putting a picture on the desktop's clipboard (and reading one back), as PNG. The desktop's own
// tools do the serving: wl-copy/wl-paste under Wayland, xclip under X11. Without either the
// clipboard is reported unavailable and callers show their error.

#include "platform/core/Error.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace services {

class ClipboardImage {
public:
    virtual ~ClipboardImage() = default;

    virtual bool isAvailable() = 0;
    // Puts PNG bytes on the clipboard as "image/png".
    [[nodiscard]] virtual core::Result<void> setPNG(const std::vector<uint8_t>& png) = 0;
    // The "image/png" on the clipboard.
    [[nodiscard]] virtual core::Result<std::vector<uint8_t>> png() = 0;

    static ClipboardImage& shared();
    // The shared clipboard, held by work that goes on off the main thread while setShared may
    // replace it.
    static std::shared_ptr<ClipboardImage> sharedPointer();
    // Installs a clipboard (tests); null puts the desktop one back.
    static void setShared(std::shared_ptr<ClipboardImage> clipboard);
};

class DesktopClipboardImage final : public ClipboardImage {
public:
    bool isAvailable() override;
    core::Result<void> setPNG(const std::vector<uint8_t>& png) override;
    core::Result<std::vector<uint8_t>> png() override;

private:
    enum class Tool { None, Wayland, X11 };
    Tool tool() const;
};

} // namespace services
