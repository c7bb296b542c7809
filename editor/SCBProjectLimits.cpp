#include "editor/SCBProjectLimits.h"

#include "foundation/KXStringWithFormat.h"
#include "foundation/QRVErrors.h"
#include "platform/gfx/Image.h"
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBTextUtilities.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

core::Error cannotOpen(const std::string& why) {
    return errorFromText("This project cannot be opened: " + why);
}

std::string count(std::size_t number) {
    return std::to_string(number);
}

// A size or place read from an archive, as few digits as say it (1e+300, -5, 0.25).
std::string number(double value) {
    return KXStringWithFormat("%g", value);
}

core::Result<void> checkText(const std::string& text) {
    const auto n = SCBEditTextViewController::textLength(text);
    if (n.characters > SCBProjectLimits::kMaximumTextLength)
        return cannotOpen("one of its texts has " + count(n.characters) +
                          " characters, and a text has at most " +
                          count(SCBProjectLimits::kMaximumTextLength));
    if (n.lineBreaks > SCBProjectLimits::kMaximumLineBreaks)
        return cannotOpen("one of its texts has " + count(n.lineBreaks) +
                          " line breaks, and a text has at most " +
                          count(SCBProjectLimits::kMaximumLineBreaks));
    return {};
}

// The sizes a line is drawn at: its font size, and the width and height of its ink.
core::Result<void> checkLineSizes(const SCBSlabLineData& line) {
    using Limits = SCBProjectLimits;
    if (!(line.fontSize > 0 && line.fontSize <= Limits::kMaximumFontSize))
        return cannotOpen("a line of one of its texts has a font size of " + number(line.fontSize) +
                          ", and a line's font size is above 0 and at most " +
                          count(std::size_t(Limits::kMaximumFontSize)));
    if (!(line.lineWidth >= 0 && line.lineWidth <= Limits::kMaximumLineWidth))
        return cannotOpen("a line of one of its texts is " + number(line.lineWidth) +
                          " points wide, and a line is from 0 to " +
                          count(std::size_t(Limits::kMaximumLineWidth)) + " points wide");
    if (!(line.lineHeight >= 0 && line.lineHeight <= Limits::kMaximumExtent))
        return cannotOpen("a line of one of its texts is " + number(line.lineHeight) +
                          " points high, and a line is from 0 to " +
                          count(std::size_t(Limits::kMaximumExtent)) + " points high");
    return {};
}

core::Result<void> checkLines(const SCBSlabText& slab) {
    const std::size_t lines = std::max(slab.lines().size(), slab.linesData().size());
    if (lines > SCBProjectLimits::kMaximumLines)
        return cannotOpen("one of its texts has " + count(lines) + " lines, and a text has at most " +
                          count(SCBProjectLimits::kMaximumLines));
    constexpr std::size_t kMost = SCBProjectLimits::kMaximumLineCharacters;
    const auto tooLong = [&](std::size_t characters) {
        return cannotOpen("the lines of one of its texts hold " + count(characters) +
                          " characters, and they hold at most " + count(kMost));
    };
    std::size_t all = 0, allData = 0;
    for (const std::string& line : slab.lines())
        all += slabtext::utf16Length(line);
    if (all > kMost) return tooLong(all);
    for (const SCBSlabLineData& line : slab.linesData()) {
        allData += slabtext::utf16Length(line.text);
        if (allData > kMost) return tooLong(allData);
        if (line.phrases && line.phrases->size() > SCBProjectLimits::kMaximumPhrases)
            return cannotOpen("a line of one of its texts has " + count(line.phrases->size()) +
                              " phrases, and a line has at most " + count(SCBProjectLimits::kMaximumPhrases));
        for (const std::string& phrase : line.phrases.value_or(std::vector<std::string>{}))
            if (const std::size_t n = slabtext::utf16Length(phrase); n > kMost) return tooLong(n);
        if (line.letterRotationAngles && line.letterRotationAngles->size() > kMost)
            return tooLong(line.letterRotationAngles->size());
        if (auto sizes = checkLineSizes(line); !sizes) return sizes;
    }
    return {};
}

core::Result<void> checkSize(const SCBSlabText& slab, const SCBSlabTextElementViewDesignData* design) {
    const double box = slab.boxWidth;
    if (!(box >= 0 && box <= SCBProjectLimits::kMaximumBoxWidth))
        return cannotOpen("one of its texts is " + count(std::size_t(std::max(box, 0.0))) +
                          " points wide, and a text is at most " +
                          count(std::size_t(SCBProjectLimits::kMaximumBoxWidth)));
    // The editor shows an element at its box width times its scale (1 when the scale is not above 0).
    const double scale = design && design->scale > 0 ? design->scale : 1;
    if (!(box * scale <= SCBProjectLimits::kMaximumShownWidth))
        return cannotOpen("one of its texts is shown " + count(std::size_t(std::min(box * scale, 1e15))) +
                          " points wide, and a text is shown at most " +
                          count(std::size_t(SCBProjectLimits::kMaximumShownWidth)));
    return {};
}

// Where a text is placed: its centre, in the points of the design's canvas.
core::Result<void> checkPlace(const SCBSlabTextElementViewDesignData& design) {
    for (double coordinate : {design.position.x, design.position.y})
        if (!(std::fabs(coordinate) <= SCBProjectLimits::kMaximumExtent))
            return cannotOpen("one of its texts is placed at {" + number(design.position.x) + ", " +
                              number(design.position.y) + "}, and a text is placed at most " +
                              count(std::size_t(SCBProjectLimits::kMaximumExtent)) +
                              " points from the canvas's corner");
    return {};
}

// The points a saved mask covers (none without a mask).
gfx::Size maskPoints(const gfx::ImagePtr& mask) {
    if (!mask) return {};
    return {mask->pixelWidth() / SCBEraseMask::kScale, mask->pixelHeight() / SCBEraseMask::kScale};
}

} // namespace

double SCBProjectLimits::textArea(double boxWidth, gfx::Size maskSize) {
    const double side = gfx::kMaxImageDimension / SCBEraseMask::kScale;
    const bool masked = maskSize.width <= side && maskSize.height <= side;
    return std::max(boxWidth * boxWidth, masked ? maskSize.width * maskSize.height : 0.0);
}

double SCBProjectLimits::textArea(const SCBSlabTextItem& item) {
    const auto* slab = dynamic_cast<const SCBSlabText*>(item.slabText.get());
    const double box = slab ? slab->boxWidth : 0;
    const auto* design = item.designData.get();
    if (!design) return textArea(box, {});
    return std::max(textArea(box, maskPoints(design->eraseMaskImage)),
                    textArea(box, maskPoints(design->highResolutionEraseMaskImage)));
}

core::Result<void> SCBProjectLimits::check(const SCBProject& project) {
    if (project.slabTextItems.size() > kMaximumTextElements)
        return cannotOpen("it holds " + count(project.slabTextItems.size()) +
                          " texts, and a design holds at most " + count(kMaximumTextElements));
    // The size of its background picture, which the thumbnail and the export are made in.
    for (double side : {project.dimensions.width, project.dimensions.height})
        if (!(side >= 0 && side <= gfx::kMaxImageDimension))
            return cannotOpen("the size of its picture is out of range");
    double area = 0;
    for (const auto& item : project.slabTextItems) {
        if (!item) continue;
        const auto* design = item->designData.get();
        if (design)
            for (auto checked : {checkText(design->text), checkPlace(*design)})
                if (!checked) return checked;
        const auto* slab = dynamic_cast<const SCBSlabText*>(item->slabText.get());
        if (!slab) continue;
        for (auto checked : {checkText(slab->text()), checkLines(*slab), checkSize(*slab, design)})
            if (!checked) return checked;
        area += textArea(*item);
    }
    if (area > kMaximumTextsArea)
        return cannotOpen("its texts together cover " + count(std::size_t(area)) +
                          " square points, and a design's cover at most " +
                          count(std::size_t(kMaximumTextsArea)));
    return {};
}

core::Result<void> SCBProjectLimits::checkChange(Texts before, Texts after) {
    const auto cannotAdd = [](const std::string& why) {
        return errorFromText("There is no room for this text: " + why);
    };
    if (after.count > kMaximumTextElements && after.count > before.count)
        return cannotAdd("a design holds at most " + count(kMaximumTextElements) + " texts");
    if (after.area > kMaximumTextsArea && after.area > before.area)
        return cannotAdd("with it, the design's texts would take more room than a design has");
    return {};
}
