#pragma once
// SCBContentManager is the catalogue of everything the user picks from. This half builds the
// catalogues that ship with the application: filter looks and canvas ratios (the "Filters" and
// "CropRatios" resource property lists), overlays, colours and watermark fonts. Every list is made
// afresh on each call, so two calls give equal but distinct records.
//
// When completions run: the overlay list is built on the background pool and its completion always
// runs later on the main queue; everything else answers before returning, on the caller's thread.

#include "content/Forward.h"
#include "content/SCBCanvasOption.h"
#include "content/SCBCatalogueTables.h"
#include "content/SCBFont.h"
#include "content/SCBOverlay.h"

#include "model/Forward.h"
#include "model/SCBBlendMode.h"
#include "platform/core/Error.h"
#include "platform/core/Value.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SCBContentManager {
public:
    using FiltersCompletion =
        std::function<void(std::vector<SCBFilterPtr> filters, std::optional<core::Error> error)>;
    using CanvasOptionsCompletion =
        std::function<void(std::vector<SCBCanvasOption> options, std::optional<core::Error> error)>;

    // The looks of the "Filters" list, before returning; a missing or empty list gives no filters
    // and error 2 "File not found".
    static void getFiltersWithCompletionBlock(const FiltersCompletion& completion);
    // One look from its dictionary. Numbers are narrowed to single precision (the blend mode is an
    // integer); a missing key gives 0, NO or none. The alpha level is always (0, 1, 0, 0) and the
    // gradient always runs from (0, 0) to (1000, 1000).
    static SCBFilterPtr getFilter(const core::Value& dictionary);
    // The ratios of the "CropRatios" list, before returning; a missing or empty list gives error 2.
    // The first ratio keeps the picture as it is.
    static void getCanvasOptionsWithCompletionBlock(const CanvasOptionsCompletion& completion);

    // The same from a given list file (none: missing).
    static core::Result<std::vector<SCBFilterPtr>>
    filtersFromPropertyList(const std::optional<std::filesystem::path>& path);
    static core::Result<std::vector<SCBCanvasOption>>
    canvasOptionsFromPropertyList(const std::optional<std::filesystem::path>& path);

    // Overlay items from every file of a folder, sorted by name in the user's locale ignoring case,
    // each with the blend mode its name gives and opacity 1; a folder that cannot be listed gives
    // none. No screen uses it.
    static std::vector<SCBOverlayItemPtr> getOverlayWithFolderPath(const std::filesystem::path& folder);

    // A picture among the resources by file name, with or without its extension (PNG, then JPEG);
    // nullptr when missing or not decodable.
    static gfx::ImagePtr resourceImageNamed(std::string_view name);

    using OverlaysCompletion =
        std::function<void(std::vector<SCBOverlayPtr> overlays, std::optional<core::Error> error)>;

    // The 99 overlays of the built-in table with their thumbnails; the error is always none.
    static void getOverlaysWithCompletionBlock(OverlaysCompletion completion);

    // The blend mode named in an overlay file name: the extension and up to two leading
    // "<text>-" parts are dropped and the rest compared with "SCBBlendModeNormal" ...
    // "SCBBlendModeMultiply"; anything else is Normal. "x-y-SCBBlendModeScreen.png" gives Screen.
    static SCBBlendMode blendModeForOverlayFileName(std::string_view fileName);

    // The 203 colours of the background palette, before returning; the error is always none.
    using ColorsCompletion =
        std::function<void(std::vector<gfx::Color> colors, std::optional<core::Error> error)>;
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
