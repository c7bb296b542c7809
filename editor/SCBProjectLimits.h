#pragma once
// What the editor will build from a saved project, and what a design costs. Every text item becomes
// an element with a view for each of its lines, drawn at its box width and scale, with an erase
// mask over its whole content from its first selection on; an archive is a file from disk, so a
// small one could otherwise ask for hundreds of thousands of elements or lines, a text of millions
// of characters, an element millions of points wide or tall, each of them seconds of the main
// thread and gigabytes of memory, or give a line sizes or a text a place that cannot be drawn. A
// project past any of these limits is not opened: the check says which, in words for a person, and
// nothing on disk is touched.
//
// One measure of cost holds everywhere: what opening a design allocates, in bytes (cost()), against
// one budget (kDesignBudget). For each text: its records (strings, lines), its element's views (a
// text, each line), and its erase masks at 4 bytes a pixel, 16 pixels a square point: the masks it
// holds (two once it has been erased: the mask as made and the erased one), or the one the editor
// gives it at its first selection, over its whole content. That content's height is known from
// the element once it is built; before (a listing, Edit), it is told from the text's lines
// (estimatedHeight()). A design costs what its texts cost.
// - The project store reads a project within the budget (model/SCBArchiveFields.h), its records
//   and the pictures inside (the masks, the overlay) charged as their PNGs declare them, and
//   decoded only once the design passed this check;
// - the projects list and Edit refuse, with the reason, a design past it;
// - the editor declines, with its reason, what would take a design past it: a text added or
//   replaced, and the first stroke of the eraser on a text (a second mask); while it builds a
//   design opened again, an element that turns out to cost more than its lines told ends the
//   opening before any mask is made;
// - so the save never writes a design past it.
// The limits lie above what the editor itself makes, or the editor declines what would pass them,
// so that every design made with it opens again. A text is typed in at most 350 characters and 350
// line breaks (the text entry declines more, a quote included), each line holds at least one of
// its characters, and a line's text is the text after its font's case rule, which writes a
// character as at most three. An element is at most kMaximumElementSide points wide before its
// scale, and the gestures scale it up to 1.5 times that. A background picture is at most
// kMaxImageDimension pixels a side. A design holds at most 100 texts: the editor declines the one
// that would be one too many.
//
// The check reads the project only, on any thread: the home screen runs it beside the loading, on
// the background queue.

#include "model/SCBArchiveFields.h"
#include "model/SCBProject.h"
#include "platform/core/Error.h"
#include "platform/gfx/Geometry.h"
#include "textstyles/SCBTextMeasuring.h"
#include "textstyles/SCBTextUtilities.h"

#include <cstddef>
#include <cstdint>

class SCBSlabText;
class SCBSlabTextElementView;

class SCBProjectLimits {
public:
    static constexpr std::size_t kMaximumTextElements = 100;
    // Characters of a text other than line breaks, in UTF-16 code units (as many as the text screen
    // takes), and its line breaks; its lines are at most as many as its characters.
    static constexpr std::size_t kMaximumTextLength = slabtext::kMaximumTextLength;
    static constexpr std::size_t kMaximumLineBreaks = slabtext::kMaximumLineBreaks;
    static constexpr std::size_t kMaximumLines = kMaximumTextLength;
    // The characters of a text's lines together, and of any one phrase of a line.
    static constexpr std::size_t kMaximumLineCharacters = 3 * kMaximumTextLength;
    // Phrases of a blocked line (an ornamented one has two).
    static constexpr std::size_t kMaximumPhrases = 3;
    // The widest element, before and after its scale, in points.
    static constexpr double kMaximumBoxWidth = scb_archive::kMaximumElementSide;
    static constexpr double kMaximumShownWidth = 1.5 * kMaximumBoxWidth;
    // Line sizes that can be drawn: a font size the size search gives, a line no wider than the
    // widest box and no taller than kMaximumExtent; a text's centre at most kMaximumExtent points
    // from the canvas's corner on either axis. Beyond these a line or a text would not show.
    static constexpr double kMaximumFontSize = kSCBMaximumFittedFontSize;
    static constexpr double kMaximumLineWidth = kMaximumBoxWidth;
    static constexpr double kMaximumExtent = 1'000'000;

    // What opening a design may cost at most, in bytes.
    static constexpr std::uint64_t kDesignBudget = scb_archive::kDesignBudget;
    // What the editor builds of a text besides its masks: the element with its views, and a view
    // for each line (measured: some 55 KB and 3.5 KB).
    static constexpr std::uint64_t kTextBytes = 64 << 10;
    static constexpr std::uint64_t kLineBytes = 4 << 10;
    // A mask pixel, and the pixels a mask has a point of its text's side.
    static constexpr std::uint64_t kMaskPixelBytes = 4;
    static constexpr double kMaskPixelsPerPoint = 4;
    // The picture of its content that every element keeps for its gradient fill, 4 bytes a point
    // (as many pixels at the screen's scale: a display of twice the scale makes it four times as
    // large, the same design on any display counting the same).
    static constexpr std::uint64_t kContentPointBytes = 4;

    // The height, in points, the tree of a text's element takes, told from its lines' measured
    // heights, its gaps, border and ornaments: what its erase mask covers before the element is
    // built.
    static double estimatedHeight(const SCBSlabText& slab);
    // What a text costs opened, in bytes (see above): its records, its element with the picture of
    // its content, and its masks. A text's content is the larger of `builtSize` (the element's
    // content once built, or nothing) and what its lines tell. A mask larger than a picture can be
    // is not made, and costs nothing; but where the lines tell more than that of a built element
    // whose own content takes a mask, that costs the largest mask there is.
    static std::uint64_t cost(const SCBSlabText& slab, const SCBSlabTextElementViewDesignData* design,
                              gfx::Size builtSize = {});
    // The same of a text item as saved: without its text, only its masks count.
    static std::uint64_t cost(const SCBSlabTextItem& item);
    // The same of an element of the editor: its text, its masks, and its content as built.
    static std::uint64_t cost(const SCBSlabTextElementView& element);
    // What erasing the element for the first time adds: its erased mask, beside the mask as made;
    // nothing once it has one.
    static std::uint64_t erasingCost(const SCBSlabTextElementView& element);

    // Nothing when the editor can open the project; otherwise an error (code 0) saying what is past
    // which limit. Runs on the project as the listing reads it too (pictures left out, their sizes
    // declared) and gives the same answer.
    [[nodiscard]] static core::Result<void> check(const SCBProject& project);
    // The error for a design whose texts cost `cost` bytes, past the budget.
    static core::Error tooCostly(std::uint64_t cost);

    // The texts of a design as the editor holds them: how many, and what they cost.
    struct Texts {
        std::size_t count = 0;
        std::uint64_t cost = 0;
    };
    // Whether the editor may change a design's texts from `before` to `after` (a text added, or one
    // replaced by another): nothing when it may; otherwise an error saying which limit the change
    // would pass. A change that leaves the design no further past a limit than it was is allowed,
    // so that a design opened again is never held in place.
    [[nodiscard]] static core::Result<void> checkChange(Texts before, Texts after);
    // Whether the first stroke of the eraser on a text may make its erased mask, `added` bytes, in a
    // design whose texts cost `cost`.
    [[nodiscard]] static core::Result<void> checkErasing(std::uint64_t cost, std::uint64_t added);
};
