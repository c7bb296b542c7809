/*
 * Turns a share into a fixed sequence of analytics events from the shared object's fields. Flags
 * are sent as "YES"/"NO" strings, and background options are sent by name through
 * SCBBackgroundOptionName. An option with no name holds back the background option event.
 */
#include "editor/SCBShareEvents.h"

#include "content/SCBAnalyticsManager.h"
#include "model/SCBSharedObject.h"

namespace {

// The analytics values for flags are the strings "YES" and "NO", not booleans.
std::string yesNo(bool value) {
    return value ? "YES" : "NO";
}

} // namespace

std::string SCBBackgroundOptionName(std::int32_t option) {
    switch (option) {
    case 0:
        return "None";
    case 1:
        return "Canvas";
    case 2:
        return "MyPhotos";
    case 3:
        return "StockImages";
    case 4:
        return "Colors";
    default:
        // Any other value, such as -1 or 5, gets an empty name, and SCBLogShareEvents reads that
        // as no name.
        return "";
    }
}

void SCBLogShareEvents(const std::string& type, const SCBSharedObject& sharedObject,
                       SCBAnalyticsManager& manager) {
    manager.logEvent("Share Screen Sharing Type Parameters", {{"Sharing Type", type}});
    manager.logEvent("Share Screen Shared Media Parameters",
                     {{"Media From", sharedObject.stockImagesSourceString()},
                      {"Overlay Name", sharedObject.overlayName},
                      {"Filter Name", sharedObject.filterName},
                      {"Watermark Used", yesNo(sharedObject.hasCustomWatermark)},
                      {"Slab Text Count", std::int64_t(sharedObject.sharedTextObjectsArray.size())}});
    for (const auto& text : sharedObject.sharedTextObjectsArray) {
        // Null entries send no text record, but they still count in "Slab Text Count" above.
        if (!text) continue;
        manager.logEvent("Share Screen Shared Media Text Parameters",
                         {{"Text Style Name", text->textStyleName},
                          {"Shadow Used", yesNo(text->hasShadow)},
                          {"Gradient Used", yesNo(text->hasGradient)},
                          {"Erasing Used", yesNo(text->hasErasing)},
                          {"3D Used", yesNo(text->hasThreeDimension)}});
    }
    // The id is a plain string: an empty one still counts as present, so this event always goes.
    manager.logEvent("Share Screen Shared Media Bundle Background Parameters",
                     {{"Bundle Background ObjectId", sharedObject.bundleBackgroundObjectId}});
    std::string starting = SCBBackgroundOptionName(sharedObject.startingBackgroundOption);
    std::string editing = SCBBackgroundOptionName(sharedObject.editingBackgroundOption);
    // Both names must be non-empty. For example, starting 2 ("MyPhotos") with editing 7 ("") sends
    // no option event at all.
    if (!starting.empty() && !editing.empty())
        manager.logEvent("Share Screen Shared Media Background Option Parameters",
                         {{"Starting Background Option", starting}, {"Editing Background Option", editing}});
}
