#include "content/SCBContentManager.h"

#include "platform/core/Dispatch.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

namespace {

// FIXME: decode the resource picture with gfx once the image module is in the build; until then
// every picture reads as missing, which the catalogues treat as a record without its image.
std::shared_ptr<gfx::Image> loadResourceImage(std::string_view /*fileName*/) { return nullptr; }

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Entries compared by their colours: the same colours in the same order, whatever the case.
SCBColorEntryHexes comparable(const SCBColorEntryHexes& entry) {
    SCBColorEntryHexes lowered;
    for (const std::string& hex : entry) lowered.push_back(lowerCase(hex));
    return lowered;
}

void appendDistinct(std::vector<SCBColorEntryHexes>& out, std::set<SCBColorEntryHexes>& seen,
                    const std::vector<SCBColorEntryHexes>& entries) {
    for (const SCBColorEntryHexes& entry : entries)
        if (seen.insert(comparable(entry)).second) out.push_back(entry);
}

} // namespace

void SCBContentManager::getOverlaysWithCompletionBlock(OverlaysCompletion completion) {
    // Built off the main thread (the 99 thumbnails are read while the list is made), then handed
    // to the main queue; the completion therefore always runs after this call has returned.
    core::dispatchBackground([completion = std::move(completion)]() mutable {
        std::vector<SCBOverlayPtr> overlays;
        for (const SCBOverlayTableEntry& entry : SCBOverlayTable()) {
            auto thumbnail = loadResourceImage(entry.thumbnailName);
            SCBOverlayPtr overlay;
            if (entry.fileName.empty()) {
                overlay = std::make_shared<SCBOverlay>(entry.identifier, entry.name, thumbnail);
            } else {
                overlay = std::make_shared<SCBOverlay>(entry.identifier, entry.name, thumbnail, entry.fileName,
                                                       entry.blendMode);
            }
            overlay->overlayPackName = entry.packName;
            overlays.push_back(std::move(overlay));
        }
        core::dispatchMain([completion = std::move(completion), overlays = std::move(overlays)]() mutable {
            if (completion) completion(std::move(overlays), std::nullopt);
        });
    });
}

int SCBContentManager::blendModeForOverlayFileName(std::string_view fileName) {
    std::string_view rest = fileName;
    if (const size_t dot = rest.rfind('.'); dot != std::string_view::npos) rest = rest.substr(0, dot);
    for (int i = 0; i < 2; ++i)
        if (const size_t dash = rest.find('-'); dash != std::string_view::npos) rest = rest.substr(dash + 1);
    static constexpr std::array<std::string_view, 7> names = {
        "SCBBlendModeNormal",     "SCBBlendModeScreen", "SCBBlendModeOverlay",  "SCBBlendModeLighten",
        "SCBBlendModeLuminosity", "SCBBlendModeColor",  "SCBBlendModeMultiply",
    };
    for (size_t i = 0; i < names.size(); ++i)
        if (rest == names[i]) return static_cast<int>(i);
    return 0;
}

std::vector<std::string> SCBContentManager::getBackgroundsColorHexes() { return SCBBackgroundPaletteHexes(); }

std::vector<SCBColorEntryHexes> SCBContentManager::getSingleColorHexes() { return SCBSingleColorEntries(); }

std::vector<SCBColorEntryHexes> SCBContentManager::getMultipleColorHexes() { return SCBMultipleColorEntries(); }

std::vector<SCBColorEntryHexes> SCBContentManager::getTextColorHexes() {
    std::vector<SCBColorEntryHexes> entries;
    std::set<SCBColorEntryHexes> seen;
    appendDistinct(entries, seen, SCBSingleColorEntries());
    appendDistinct(entries, seen, SCBMultipleColorEntries());
    return entries;
}

std::vector<SCBColorEntryHexes> SCBContentManager::getShadowColorHexes() {
    std::vector<SCBColorEntryHexes> entries;
    std::set<SCBColorEntryHexes> seen;
    appendDistinct(entries, seen, SCBSingleColorEntries());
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
