#pragma once
// SCBContentManager is the catalogue of everything the user picks from. This half builds the
// catalogues that ship with the application: overlays, colours and watermark fonts. Every list is
// made afresh on each call.
//
// When completions run: the overlay list is built on the background pool and its completion always
// runs later on the main queue; everything else answers before returning, on the caller's thread.

#include "content/SCBCatalogueTables.h"
#include "content/SCBFont.h"
#include "content/SCBOverlay.h"

#include "platform/core/Error.h"
#include "platform/gfx/Color.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SCBContentManager {
public:
    using OverlaysCompletion =
        std::function<void(std::vector<SCBOverlayPtr> overlays, std::optional<core::Error> error)>;

    // The 99 overlays of the built-in table with their thumbnails; the error is always none.
    static void getOverlaysWithCompletionBlock(OverlaysCompletion completion);

    // The blend mode named in an overlay file name: the extension and up to two leading
    // "<text>-" parts are dropped and the rest compared with "SCBBlendModeNormal" ...
    // "SCBBlendModeMultiply"; anything else is Normal. "x-y-SCBBlendModeScreen.png" gives Screen.
    static int blendModeForOverlayFileName(std::string_view fileName);

    // The 203 colours of the background palette, before returning; the error is always none.
    using ColorsCompletion = std::function<void(std::vector<gfx::Color> colors, std::optional<core::Error> error)>;
    static void getBackgroundsColorsWithCompletionBlock(const ColorsCompletion& completion);

    // Colour entries: one colour, or a few shown as bands.
    using ColorEntry = std::vector<gfx::Color>;
    static std::vector<ColorEntry> getSingleColors();   // 67
    static std::vector<ColorEntry> getMultipleColors(); // 40
    // The single and multiple entries as a set (equal entries have the same colours in the same
    // order): 106. The order is fixed here: singles first, then the multiple entries not seen before.
    static std::vector<ColorEntry> getTextColors();
    // The single entries as a set: 67, in their list order.
    static std::vector<ColorEntry> getShadowColors();
    static std::vector<ColorEntry> getWatermarkTextColors() { return getShadowColors(); }

    // The 86 watermark fonts sorted by name in code-unit order (upper case before lower case); the
    // fonts without a name follow in making order.
    static std::vector<SCBFontPtr> getFonts();
    static SCBFontPtr getFontWithName(std::string_view name);
};
