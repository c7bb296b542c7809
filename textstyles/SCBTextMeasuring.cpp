#include "textstyles/SCBTextMeasuring.h"

#include "textstyles/SCBTextUtilities.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

std::shared_ptr<SCBTextMeasurer> makeTextLayerMeasurer(); // SCBTextLayerMeasurer.cpp

namespace {

std::shared_ptr<SCBTextMeasurer>& installedMeasurer() {
    static std::shared_ptr<SCBTextMeasurer> measurer = makeTextLayerMeasurer();
    return measurer;
}

struct SearchRule {
    double fallbackStart;
    double step;
};

// The size search shared by the width and height searches. `measure` gives the measured dimension
// at a size. The start is estimated from a straight line through the measurements at 100 and 101
// points, 25 points above the estimate; an estimate that is not a finite 32-bit whole number, or
// a negative start, takes the fallback start. The descent stops at one step: a target that no
// positive size meets would otherwise walk the size below zero without end.
double searchSize(double target, const SearchRule& rule, const std::function<double(double)>& measure) {
    const double m1 = measure(1);
    const double m100 = measure(100);
    const double m101 = measure(101);
    const double q = (target - m1) / (m101 - m100);
    std::int64_t start = -1;
    if (std::isfinite(q) && q > -2147483648.0 && q < 2147483648.0) start = static_cast<std::int64_t>(q) + 25;
    float size = (start < 0 || start > std::numeric_limits<std::int32_t>::max())
                     ? static_cast<float>(rule.fallbackStart)
                     : static_cast<float>(start);
    const auto step = static_cast<float>(rule.step);
    while (size > step && measure(size) > target)
        size -= step;
    return std::min(static_cast<double>(size), kSCBMaximumFittedFontSize);
}

} // namespace

SCBTextMeasurer& SCBTextMeasurer::shared() {
    return *installedMeasurer();
}

void SCBTextMeasurer::install(std::shared_ptr<SCBTextMeasurer> measurer) {
    installedMeasurer() = measurer ? std::move(measurer) : makeTextLayerMeasurer();
}

std::optional<std::string> getLongestSubString(std::string_view text) {
    const auto words = slabtext::split(slabtext::replacingAll(text, "\n", " "), " ");
    std::optional<std::string> result;
    std::size_t best = 0;
    for (const auto& word : words) {
        const std::size_t length = slabtext::utf16Length(word);
        if (length > best) {
            best = length;
            result = word;
        }
    }
    return result;
}

SCBInkRect boundingRectOfText(std::string_view text, const std::string& postScriptName, double size,
                              double kerning) {
    return SCBTextMeasurer::shared().inkBounds(text, postScriptName, size, kerning);
}

double getBestFontSizeWithKerning(std::string_view text, double kerningFraction,
                                  const std::string& postScriptName, double width) {
    auto& measurer = SCBTextMeasurer::shared();
    return searchSize(width, {200, 0.5}, [&](double size) {
        return measurer.inkBounds(text, postScriptName, size, kerningFraction * size).width;
    });
}

double getBestFontSizeOfText(std::string_view text, int kerning, const std::string& postScriptName,
                             double height) {
    auto& measurer = SCBTextMeasurer::shared();
    return searchSize(height, {1000, 1}, [&](double size) {
        return measurer.inkBounds(text, postScriptName, size, kerning).height;
    });
}
