#include "editor/SCBProjectLimits.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "foundation/KXStringWithFormat.h"
#include "foundation/QRVErrors.h"
#include "platform/gfx/Image.h"
#include "textstyles/SCBSlabText.h"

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

// Bytes as a person reads them, in whole megabytes (of 2^20 bytes), rounded up.
std::string megabytes(std::uint64_t bytes) {
    return count(std::size_t((bytes + (1u << 20) - 1) >> 20)) + " MB";
}

core::Result<void> checkText(const std::string& text) {
    const auto n = slabtext::textLength(text);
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

std::size_t lineCount(const SCBSlabText& slab) {
    return std::max(slab.lines().size(), slab.linesData().size());
}

core::Result<void> checkLines(const SCBSlabText& slab) {
    const std::size_t lines = lineCount(slab);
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

// The pixels of a mask over a content of `points` (whole points, as the eraser makes it); none for a
// mask larger than a picture can be, which is never made.
std::uint64_t maskPixels(gfx::Size points) {
    const double width = std::ceil(points.width) * SCBProjectLimits::kMaskPixelsPerPoint,
                 height = std::ceil(points.height) * SCBProjectLimits::kMaskPixelsPerPoint;
    if (!(width > 0 && height > 0) || width > gfx::kMaxImageDimension || height > gfx::kMaxImageDimension)
        return 0;
    return std::uint64_t(width) * std::uint64_t(height);
}

// The most a mask over a content of `points` can take: each side at most a picture's largest.
std::uint64_t largestMaskPixels(gfx::Size points) {
    const auto side = [](double length) {
        return std::uint64_t(std::clamp(std::ceil(length) * SCBProjectLimits::kMaskPixelsPerPoint, 0.0,
                                        double(gfx::kMaxImageDimension)));
    };
    return side(points.width) * side(points.height);
}

std::uint64_t pixelsOf(const gfx::ImagePtr& picture) {
    return picture ? std::uint64_t(picture->pixelWidth()) * std::uint64_t(picture->pixelHeight()) : 0;
}

// The masks a text holds, in pixels: the larger and, when the two are distinct pictures, the other.
struct HeldMasks {
    std::uint64_t first = 0, second = 0;
};

HeldMasks heldMasks(std::uint64_t a, std::uint64_t b, bool distinct) {
    if (!distinct) return {std::max(a, b), 0};
    return {std::max(a, b), std::min(a, b)};
}

// Those of a record: its pictures when it has them, else those its archive declares.
HeldMasks heldMasks(const SCBSlabTextElementViewDesignData& design) {
    const auto& made = design.eraseMaskImage;
    const auto& erased = design.highResolutionEraseMaskImage;
    if (made || erased) return heldMasks(pixelsOf(made), pixelsOf(erased), made && erased && made != erased);
    const auto& a = design.archivedEraseMask;
    const auto& b = design.archivedHighResolutionEraseMask;
    return heldMasks(a ? a->pixels() : 0, b ? b->pixels() : 0, a && b && a->entry != b->entry);
}

// What a text's records and element cost besides its masks (the text typed is the text laid out,
// at most as long as what a text holds).
std::uint64_t textBytes(const SCBSlabText& slab) {
    std::uint64_t bytes = SCBProjectLimits::kTextBytes + 2 * slab.text().size();
    bytes += lineCount(slab) * SCBProjectLimits::kLineBytes;
    for (const std::string& line : slab.lines())
        bytes += line.size();
    for (const SCBSlabLineData& line : slab.linesData()) {
        bytes += sizeof(SCBSlabLineData) + line.text.size();
        for (const std::string& phrase : line.phrases.value_or(std::vector<std::string>{}))
            bytes += phrase.size();
        if (line.letterRotationAngles) bytes += line.letterRotationAngles->size() * sizeof(double);
    }
    return bytes;
}

// The picture of a content of `points`; none where it cannot be made.
std::uint64_t contentPictureBytes(gfx::Size points) {
    const double width = std::ceil(points.width), height = std::ceil(points.height);
    if (!(width > 0 && height > 0) || width > gfx::kMaxImageDimension || height > gfx::kMaxImageDimension)
        return 0;
    return SCBProjectLimits::kContentPointBytes * std::uint64_t(width) * std::uint64_t(height);
}

std::uint64_t costWithMasks(const SCBSlabText& slab, HeldMasks held, gfx::Size builtSize) {
    const gfx::Size content{std::max(builtSize.width, std::max(slab.boxWidth, 0.0)),
                            std::max(builtSize.height, SCBProjectLimits::estimatedHeight(slab))};
    // The lines can tell a content taller than it builds, and past what a mask can be where the
    // element's own mask can be made: that costs the largest mask there is, never nothing.
    std::uint64_t made = maskPixels(content);
    if (made == 0 && maskPixels(builtSize) > 0) made = largestMaskPixels(content);
    const std::uint64_t first = std::max(held.first, made);
    return textBytes(slab) + contentPictureBytes(content) +
           SCBProjectLimits::kMaskPixelBytes * (first + held.second);
}

} // namespace

double SCBProjectLimits::estimatedHeight(const SCBSlabText& slab) {
    const double box = std::max(slab.boxWidth, 0.0);
    // A badge keeps the element square, the text set inside it.
    if (slab.badge) return box;
    // The element stacks its pieces in a container inset by the border and its padding, a gap
    // between two pieces: the header ornament, each line (a blocked line as a block of phrases,
    // set in a square and fitted to the container's width), a separator under a line (a bar two
    // gaps high), the footer ornament; a curved first line shows a fifth and a little of an arc 0.7
    // of the box high.
    const auto& lines = slab.linesData();
    const double inset = box * slab.widthBasedLineSpacingPercentage / 100;
    const double border = slab.borderThicknessPercentage * box / 100;
    const double padding = border + box * slab.borderPaddingPercentage / 100;
    const double firstSize = lines.empty() ? 0 : double(lines.front().fontSize);
    const double gap = inset + slab.lineSpacingPercentage * firstSize / 100;
    double pieces = 0;
    std::size_t count = 0;
    const auto add = [&](double height) {
        pieces += height;
        ++count;
    };
    if (slab.showsHeaderOrnament) add(slab.headerOrnamentImageHeight * box);
    for (const SCBSlabLineData& line : lines) {
        const bool block = line.multilineBlockedText || line.multilineOrnamentedText;
        add(block ? std::max(line.lineHeight, slab.slabTextContainerWidth()) : line.lineHeight);
        if (line.placesSeparatorLine) add(2 * gap);
    }
    if (slab.showsFooterOrnament)
        add((slab.footerOrnamentImageName ? slab.footerOrnamentImageHeight : slab.headerOrnamentImageHeight) *
            box);
    if (slab.curvesFirstAndLastLines) pieces += 0.22 * 0.7 * box;
    const double height = 2 * (inset + padding) + pieces + double(count > 0 ? count - 1 : 0) * gap;
    return std::isfinite(height) ? std::max(height, 0.0) : 0;
}

std::uint64_t SCBProjectLimits::cost(const SCBSlabText& slab, const SCBSlabTextElementViewDesignData* design,
                                     gfx::Size builtSize) {
    return costWithMasks(slab, design ? heldMasks(*design) : HeldMasks{}, builtSize);
}

std::uint64_t SCBProjectLimits::cost(const SCBSlabTextItem& item) {
    const auto* design = item.designData.get();
    if (const auto* slab = dynamic_cast<const SCBSlabText*>(item.slabText.get())) return cost(*slab, design);
    const HeldMasks held = design ? heldMasks(*design) : HeldMasks{};
    return kMaskPixelBytes * (held.first + held.second);
}

std::uint64_t SCBProjectLimits::cost(const SCBSlabTextElementView& element) {
    const gfx::ImagePtr& made = element.eraseMaskImage();
    const gfx::ImagePtr& live = element.eraser().liveMask();
    const HeldMasks held = heldMasks(pixelsOf(made), pixelsOf(live), made && live && made != live);
    return costWithMasks(*element.slabText(), held, element.eraseMaskPointSize());
}

std::uint64_t SCBProjectLimits::erasingCost(const SCBSlabTextElementView& element) {
    const gfx::ImagePtr& made = element.eraseMaskImage();
    const gfx::ImagePtr& live = element.eraser().liveMask();
    if (made && live && made != live) return 0;
    return kMaskPixelBytes * maskPixels(element.eraseMaskPointSize());
}

core::Error SCBProjectLimits::tooCostly(std::uint64_t cost) {
    return cannotOpen("it would take " + megabytes(cost) + " to open, and a design takes at most " +
                      megabytes(kDesignBudget));
}

core::Result<void> SCBProjectLimits::check(const SCBProject& project) {
    if (project.slabTextItems.size() > kMaximumTextElements)
        return cannotOpen("it holds " + count(project.slabTextItems.size()) +
                          " texts, and a design holds at most " + count(kMaximumTextElements));
    // The size of its background picture, which the thumbnail and the export are made in.
    for (double side : {project.dimensions.width, project.dimensions.height})
        if (!(side >= 0 && side <= gfx::kMaxImageDimension))
            return cannotOpen("the size of its picture is out of range");
    std::uint64_t cost = 0;
    for (const auto& item : project.slabTextItems) {
        if (!item) continue;
        const auto* design = item->designData.get();
        if (design)
            for (auto checked : {checkText(design->text), checkPlace(*design)})
                if (!checked) return checked;
        if (const auto* slab = dynamic_cast<const SCBSlabText*>(item->slabText.get()))
            for (auto checked : {checkText(slab->text()), checkLines(*slab), checkSize(*slab, design)})
                if (!checked) return checked;
        cost += SCBProjectLimits::cost(*item);
    }
    if (cost > kDesignBudget) return tooCostly(cost);
    return {};
}

core::Result<void> SCBProjectLimits::checkChange(Texts before, Texts after) {
    const auto cannotAdd = [](const std::string& why) {
        return errorFromText("There is no room for this text: " + why);
    };
    if (after.count > kMaximumTextElements && after.count > before.count)
        return cannotAdd("a design holds at most " + count(kMaximumTextElements) + " texts");
    if (after.cost > kDesignBudget && after.cost > before.cost)
        return cannotAdd("with it, the design's texts would take more room than a design has");
    return {};
}

core::Result<void> SCBProjectLimits::checkErasing(std::uint64_t cost, std::uint64_t added) {
    if (added == 0 || cost + added <= kDesignBudget) return {};
    return errorFromText(
        "There is no room to erase this text: its erased mask would take the design's texts past the "
        "room a design has");
}
