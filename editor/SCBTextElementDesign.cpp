/*
 * Builds the starting design of a new text element, rebinds the style of a text read back from a
 * saved project, and tidies typed text before it is drawn. createDefault reads a one-off text left
 * in user defaults and then overwrites that key, so a later call falls back to the localised
 * default.
 */
#include "editor/SCBTextElementDesign.h"

#include "foundation/SCBConstants.h"
#include "foundation/SCBNotificationNames.h"
#include "foundation/SCBUserDefaults.h"
#include "foundation/UIImageExtension.h"
#include "platform/core/Log.h"
#include "platform/gfx/ImageOps.h"
#include "textstyles/SCBTextStylesManager.h"
#include "textstyles/SCBTextUtilities.h"

SCBSlabTextElementViewDesignDataPtr SCBTextElementDesign::createDefault(const gfx::ImagePtr& initialImage,
                                                                        core::UserDefaults& defaults) {
    std::string text = slabtext::uppercased(SCBConstants::getLocalizedString(kDefaultText));
    // The key is overwritten with an empty value even when its text was empty and went unused, so
    // a handed-over text reaches at most one new element.
    if (defaults.has(kSCBInputTextDefaultsKey)) {
        const std::string pending = defaults.stringForKey(kSCBInputTextDefaultsKey).value_or("");
        if (!pending.empty()) text = pending;
        SCBWriteUserDefault(core::Value(), kSCBInputTextDefaultsKey, defaults);
    }

    // Without an image the average is clear, and its zero alpha picks black text; the gradient's
    // end colour then stays clear.
    const gfx::Color average = initialImage ? gfx::averageColor(*initialImage) : gfx::Color::clear();
    const gfx::Color textColor =
        average.alpha == 0 ? gfx::Color::black() : inverseColorWithBlackWhiteThreshold(average, 0.45);

    auto design = std::make_shared<SCBSlabTextElementViewDesignData>();
    design->text = std::move(text);
    design->textStyle = SCBTextStylesManager::sharedManager().getTextStyles().front();
    design->colors = {textColor};
    design->opacity = 1;
    design->scale = 1;
    design->rotationAngle = 0;
    design->position = {0, 0};
    design->shadowOpacity = 0;
    design->shadowColor = gfx::Color::black();
    design->shadowOffset = {0, 0};
    design->shadowBlurRadius = 5;
    design->gradientFillOpacity = 0;
    design->gradientReferencePoints = {{0.5, 0.25}, {0.5, 1}};
    design->gradientStartColor = textColor;
    design->gradientEndColor = average;
    design->eraserSize = 25;
    design->eraserIntensity = 1;
    design->threeDRotateAngleForX = 0;
    design->threeDRotateAngleForY = 0;
    design->threeDPerspectiveValue = 0.5;
    return design;
}

std::shared_ptr<SCBSlabText> SCBTextElementDesign::restoredSlabText(const SCBSlabTextItem& item) {
    auto saved = std::dynamic_pointer_cast<SCBSlabText>(item.slabText);
    if (!saved) {
        core::log("A saved text item without its laid-out text is left out");
        return nullptr;
    }
    // Only the style's name is used for the lookup, and a text archived without a style passes a
    // null name. The object is changed in place, so every holder of this item's slabText sees the
    // rebound style.
    const std::string* name = saved->textStyle ? &saved->textStyle->name : nullptr;
    saved->textStyle = SCBTextStylesManager::sharedManager().getTextStyleWithName(name);
    return saved;
}

std::string SCBTextElementDesign::cleanedText(std::string_view text) {
    const std::string trimmed = slabtext::trimmed(text);
    std::string cleaned;
    cleaned.reserve(trimmed.size());
    // Only spaces and tabs form runs, and a line break inside the text is copied. A lone space or
    // tab is kept as it is, while two or more become one space: "a\tb  c" gives "a\tb c".
    for (std::size_t i = 0; i < trimmed.size();) {
        std::size_t end = i;
        while (end < trimmed.size() && (trimmed[end] == ' ' || trimmed[end] == '\t'))
            ++end;
        if (end - i >= 2) {
            cleaned += ' ';
            i = end;
        } else {
            cleaned += trimmed[i++];
        }
    }
    return cleaned;
}
