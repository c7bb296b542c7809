#include "editor/SCBProjectLimits.h"

#include "foundation/QRVErrors.h"
#include "platform/gfx/Image.h"
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBTextUtilities.h"

#include <algorithm>
#include <string>

namespace {

core::Error cannotOpen(const std::string& why) {
    return errorFromText("This project cannot be opened: " + why);
}

std::string count(std::size_t number) {
    return std::to_string(number);
}

// A text's characters other than line breaks, and its line breaks, in UTF-16 code units.
struct TextCount {
    std::size_t characters = 0;
    std::size_t lineBreaks = 0;
};

TextCount counted(const std::string& text) {
    TextCount result;
    for (char c : text)
        if (c == '\n' || c == '\r') ++result.lineBreaks;
    result.characters = slabtext::utf16Length(text) - result.lineBreaks;
    return result;
}

core::Result<void> checkText(const std::string& text) {
    const TextCount n = counted(text);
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

} // namespace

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
            if (auto checked = checkText(design->text); !checked) return checked;
        const auto* slab = dynamic_cast<const SCBSlabText*>(item->slabText.get());
        if (!slab) continue;
        for (auto checked : {checkText(slab->text()), checkLines(*slab), checkSize(*slab, design)})
            if (!checked) return checked;
        area += slab->boxWidth * slab->boxWidth;
    }
    if (area > kMaximumBoxesArea)
        return cannotOpen("its texts together cover " + count(std::size_t(area)) +
                          " square points, and a design's cover at most " +
                          count(std::size_t(kMaximumBoxesArea)));
    return {};
}
