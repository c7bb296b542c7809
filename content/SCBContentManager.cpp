// The catalogues built from the tables compiled into the application: overlays, colours and
// watermark fonts. The catalogues read from resource files are in SCBContentManagerResourceFiles.cpp.

#include "content/SCBContentManager.h"

#include "model/SCBFilter.h"

#include "platform/core/Dispatch.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <tuple>

namespace {

gfx::Color colorFromHex(const std::string& hex) {
    // The tables are ours and hold only valid colours; black stands in should one ever be wrong.
    return gfx::Color::fromHex(hex).value_or(gfx::Color::black());
}

std::vector<SCBContentManager::ColorEntry> entriesFromHexes(const std::vector<SCBColorEntryHexes>& table) {
    std::vector<SCBContentManager::ColorEntry> entries;
    for (const SCBColorEntryHexes& hexes : table) {
        SCBContentManager::ColorEntry entry;
        for (const std::string& hex : hexes)
            entry.push_back(colorFromHex(hex));
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Entries compared by their colours' components, in order.
struct EntryLess {
    bool operator()(const SCBContentManager::ColorEntry& a, const SCBContentManager::ColorEntry& b) const {
        auto components = [](const gfx::Color& c) { return std::tuple(c.red, c.green, c.blue, c.alpha); };
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [&](const gfx::Color& x, const gfx::Color& y) { return components(x) < components(y); });
    }
};

void appendDistinct(std::vector<SCBContentManager::ColorEntry>& out,
                    std::set<SCBContentManager::ColorEntry, EntryLess>& seen,
                    const std::vector<SCBContentManager::ColorEntry>& entries) {
    for (const auto& entry : entries)
        if (seen.insert(entry).second) out.push_back(entry);
}

} // namespace

void SCBContentManager::getOverlaysWithCompletionBlock(OverlaysCompletion completion) {
    // Built off the main thread (the 99 thumbnails are read while the list is made), then handed
    // to the main queue; the completion therefore always runs after this call has returned.
    core::dispatchBackground([completion = std::move(completion)]() mutable {
        std::vector<SCBOverlayPtr> overlays;
        for (const SCBOverlayTableEntry& entry : SCBOverlayTable()) {
            auto thumbnail = resourceImageNamed(entry.thumbnailName);
            SCBOverlayPtr overlay;
            if (entry.fileName.empty()) {
                overlay = std::make_shared<SCBOverlay>(entry.identifier, entry.name, thumbnail);
                overlay->overlayItem = std::make_shared<SCBOverlayItem>(
                    resourceImageNamed(entry.readyItemFile), entry.readyItemBlendMode);
            } else {
                overlay = std::make_shared<SCBOverlay>(entry.identifier, entry.name, thumbnail,
                                                       entry.fileName, entry.blendMode);
            }
            overlay->overlayPackName = entry.packName;
            overlays.push_back(std::move(overlay));
        }
        core::dispatchMain([completion = std::move(completion), overlays = std::move(overlays)]() mutable {
            if (completion) completion(std::move(overlays), std::nullopt);
        });
    });
}

SCBBlendMode SCBContentManager::blendModeForOverlayFileName(std::string_view fileName) {
    std::string_view rest = fileName;
    if (const size_t dot = rest.rfind('.'); dot != std::string_view::npos) rest = rest.substr(0, dot);
    for (int i = 0; i < 2; ++i)
        if (const size_t dash = rest.find('-'); dash != std::string_view::npos) rest = rest.substr(dash + 1);
    // File names carry only the first seven modes.
    for (auto mode = SCBBlendModeNormal; mode <= SCBBlendModeMultiply; mode = SCBBlendMode(mode + 1))
        if (rest == SCBBlendModeName(mode)) return mode;
    return SCBBlendModeNormal;
}

void SCBContentManager::getBackgroundsColorsWithCompletionBlock(const ColorsCompletion& completion) {
    std::vector<gfx::Color> colors;
    for (const std::string& hex : SCBBackgroundPaletteHexes())
        colors.push_back(colorFromHex(hex));
    if (completion) completion(std::move(colors), std::nullopt);
}

std::vector<SCBContentManager::ColorEntry> SCBContentManager::getSingleColors() {
    return entriesFromHexes(SCBSingleColorEntries());
}

std::vector<SCBContentManager::ColorEntry> SCBContentManager::getMultipleColors() {
    return entriesFromHexes(SCBMultipleColorEntries());
}

std::vector<SCBContentManager::ColorEntry> SCBContentManager::getTextColors() {
    std::vector<ColorEntry> entries;
    std::set<ColorEntry, EntryLess> seen;
    appendDistinct(entries, seen, getSingleColors());
    appendDistinct(entries, seen, getMultipleColors());
    return entries;
}

std::vector<SCBContentManager::ColorEntry> SCBContentManager::getShadowColors() {
    std::vector<ColorEntry> entries;
    std::set<ColorEntry, EntryLess> seen;
    appendDistinct(entries, seen, getSingleColors());
    return entries;
}

std::vector<SCBFontPtr> SCBContentManager::getFonts() {
    std::vector<SCBFontPtr> fonts;
    for (const SCBFontTableEntry& entry : SCBWatermarkFontTable()) {
        auto font = std::make_shared<SCBFont>();
        if (entry.name) font->name = entry.name;
        font->postScriptName = entry.postScriptName;
        font->curvable = entry.curvable;
        font->ribbonable = entry.ribbonable;
        font->leftRightItemable = entry.leftRightItemable;
        font->alwaysUpperCase = entry.alwaysUpperCase;
        font->alwaysLowerCase = entry.alwaysLowerCase;
        fonts.push_back(std::move(font));
    }
    // Plain code-unit order on the names; fonts without a name are never listed and keep their
    // making order after the named ones.
    std::stable_sort(fonts.begin(), fonts.end(), [](const SCBFontPtr& a, const SCBFontPtr& b) {
        if (!a->name || !b->name) return a->name.has_value() && !b->name.has_value();
        return *a->name < *b->name;
    });
    return fonts;
}

SCBFontPtr SCBContentManager::getFontWithName(std::string_view name) {
    for (SCBFontPtr& font : getFonts())
        if (font->name && *font->name == name) return font;
    return nullptr;
}
