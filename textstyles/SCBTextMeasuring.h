#pragma once
// Measuring and font-size fitting of the text-style engine: the longest word of a text, the ink
// bounds of a text set as one line, and the two size searches (by width and by height).
//
// The measurements themselves come from an SCBTextMeasurer. The application's measurer sits on the
// text layer (platform/text); tests install a linear fake so that the searches can be checked
// without fonts.

#include "platform/text/Forward.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Ink bounds in points, y up, relative to the line's origin on the baseline: x is the left edge of
// the ink, y its bottom (negative below the baseline); a text without ink gives all zeros.
struct SCBInkRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const SCBInkRect&) const = default;
};

class SCBTextMeasurer {
public:
    virtual ~SCBTextMeasurer() = default;

    // The ink bounds of `text` set as one line in the font named `postScriptName` at `size` points,
    // with `kerning` points added to the advance after each character.
    virtual SCBInkRect inkBounds(std::string_view text, const std::string& postScriptName, double size,
                                 double kerning) = 0;
    // Whether the named font itself (no fallback font) has a glyph for `character`.
    virtual bool fontHasGlyph(const std::string& postScriptName, char32_t character) = 0;

    // The measurer of the process: the text layer's unless a test installed another.
    static SCBTextMeasurer& shared();
    // nullptr puts the text layer's measurer back.
    static void install(std::shared_ptr<SCBTextMeasurer> measurer);
};

// The text-layer font a PostScript name is measured and drawn in: the registry's font of that name,
// or the system font when the registry does not know the name, so that a line in an unknown font
// is still set (and set the same way by the measurer and by the views that draw it).
txt::FontPtr fontForPostScriptName(const std::string& postScriptName, double pointSize);

// The longest word (pieces between single spaces; a line feed counts as a space). The first of
// equally long words wins; no value when every word is empty.
std::optional<std::string> getLongestSubString(std::string_view text);

// The ink bounds of `text` in the named font at `size` with `kerning` points after each character.
SCBInkRect boundingRectOfText(std::string_view text, const std::string& postScriptName, double size,
                              double kerning);

// No size search gives more than this many points.
inline constexpr double kSCBMaximumFittedFontSize = 1000;

// The largest size (a multiple of 0.5, at most 1000) at which the text's ink width fits `width`,
// with a kerning of `kerningFraction` x size points. The search is bounded below at 0.5.
double getBestFontSizeWithKerning(std::string_view text, double kerningFraction,
                                  const std::string& postScriptName, double width);

// The largest whole size (at most 1000) at which the text's ink height fits `height`, with a fixed
// kerning of `kerning` points. The search is bounded below at 1.
double getBestFontSizeOfText(std::string_view text, int kerning, const std::string& postScriptName,
                             double height);
