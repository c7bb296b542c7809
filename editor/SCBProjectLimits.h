#pragma once
// What the editor will build from a saved project. Every text item becomes an element with a view
// for each of its lines, drawn at its box width and scale; an archive is a file from disk, so a
// small one could otherwise ask for hundreds of thousands of elements or lines, a text of millions
// of characters or an element millions of points wide, each of them seconds of the main thread and
// gigabytes of memory, or give a line sizes or a text a place that cannot be drawn. A project past
// any of these limits is not opened: the check says which, in words for a person, and nothing on
// disk is touched.
//
// The limits lie above what the editor itself makes, or the editor declines what would pass them,
// so that every design made with it opens again. A text is typed in at most 350 characters and 350
// line breaks (the text entry declines more, a quote included), each line holds at least one of
// its characters, and a line's text is the text after its font's case rule, which writes a
// character as at most three. An element is at most kMaximumElementSide points wide before its
// scale, and the gestures scale it up to 1.5 times that. A background picture is at most
// kMaxImageDimension pixels a side. A design holds at most 100 texts: the editor declines the one
// that would be one too many.
//
// What a text costs grows with the room it takes (textArea): the erase mask made for it, of 16
// pixels a square point (5 bytes each with its undo copy, 4 more once it is erased), covers the
// whole text, and a text of a few short lines set as wide as its box is many times taller than
// wide. The texts of a design take together at most kMaximumTextsArea, so that their masks, read
// again, take at most what the project store lets a load decode for them (1 GiB): on a phone
// that is room for 100 texts of one or two lines, on a tablet for some 28; the editor declines a
// text that would take the design past it.
//
// The check reads the project only, on any thread: the home screen runs it beside the loading, on
// the background queue.

#include "Views/ImageEditorView/Elements/SCBEraseMask.h"
#include "editor/SCBEditTextViewController.h"
#include "model/SCBArchiveFields.h"
#include "model/SCBProject.h"
#include "platform/core/Error.h"
#include "platform/gfx/Geometry.h"
#include "textstyles/SCBTextMeasuring.h"

#include <cstddef>

class SCBProjectLimits {
public:
    static constexpr std::size_t kMaximumTextElements = 100;
    // Characters of a text other than line breaks, in UTF-16 code units (as many as the text screen
    // takes), and its line breaks; its lines are at most as many as its characters.
    static constexpr std::size_t kMaximumTextLength = SCBEditTextViewController::kMaxCharacterCount;
    static constexpr std::size_t kMaximumLineBreaks = SCBEditTextViewController::kMaxLineBreakCount;
    static constexpr std::size_t kMaximumLines = kMaximumTextLength;
    // The characters of a text's lines together, and of any one phrase of a line.
    static constexpr std::size_t kMaximumLineCharacters = 3 * kMaximumTextLength;
    // Phrases of a blocked line (an ornamented one has two).
    static constexpr std::size_t kMaximumPhrases = 3;
    // The widest element, before and after its scale, in points.
    static constexpr double kMaximumBoxWidth = scb_archive::kMaximumElementSide;
    static constexpr double kMaximumShownWidth = 1.5 * kMaximumBoxWidth;
    // The room the texts of a design take together (textArea), in square points: what fills the
    // store's allowance for their masks, two masks a text at 4 bytes a pixel (twice the widest
    // element's square, 8,388,608).
    static constexpr double kMaximumTextsArea =
        double(scb_archive::kMaximumMasksBytes) / (2 * 4 * SCBEraseMask::kScale * SCBEraseMask::kScale);
    // Line sizes that can be drawn: a font size the size search gives, a line no wider than the
    // widest box and no taller than kMaximumExtent; a text's centre at most kMaximumExtent points
    // from the canvas's corner on either axis. Beyond these a line or a text would not show.
    static constexpr double kMaximumFontSize = kSCBMaximumFittedFontSize;
    static constexpr double kMaximumLineWidth = kMaximumBoxWidth;
    static constexpr double kMaximumExtent = 1'000'000;

    // The room a text takes, in square points: what its erase mask covers, a mask of `maskSize`
    // points (the text's size) being made for every text, unless that is larger than a picture
    // can be; and at least its box width squared.
    static double textArea(double boxWidth, gfx::Size maskSize);
    // The room a saved text item takes: its box, and the masks it holds.
    static double textArea(const SCBSlabTextItem& item);

    // Nothing when the editor can open the project; otherwise an error (code 0) saying what is past
    // which limit.
    [[nodiscard]] static core::Result<void> check(const SCBProject& project);

    // The texts of a design as the editor holds them: how many, and the room they take.
    struct Texts {
        std::size_t count = 0;
        double area = 0;
    };
    // Whether the editor may change a design's texts from `before` to `after` (a text added, or one
    // replaced by another): nothing when it may; otherwise an error saying which limit the change
    // would pass. A change that leaves the design no further past a limit than it was is allowed,
    // so that a design opened again is never held in place.
    [[nodiscard]] static core::Result<void> checkChange(Texts before, Texts after);
};
