#pragma once
// What the editor will build from a saved project. Every text item becomes an element with a view
// for each of its lines, drawn at its box width and scale; an archive is a file from disk, so a
// small one could otherwise ask for hundreds of thousands of elements or lines, a text of millions
// of characters or an element millions of points wide, each of them seconds of the main thread and
// gigabytes of memory. A project past any of these limits is not opened: the check says which, in
// words for a person, and nothing on disk is touched.
//
// The limits are those of what the editor itself makes, so that no design made with it reaches
// them: a text is typed in at most 350 characters (line breaks aside), each line holds at least
// one of them, and a line's text is the text after its font's case rule, which writes a character
// as at most three. An element is at most kMaximumElementSide points wide before its scale, and
// the gestures scale it up to 1.5 times that. A background picture is at most kMaxImageDimension
// pixels a side. Only the number of elements has no limit of its own; no design holds a hundred.
//
// What an element takes grows with its area: its erase mask alone has 16 pixels a square point (5
// bytes each with its undo copy), made for every element when it is first selected, which a design
// opened again does for each. The elements' boxes together cover at most four times the widest
// one's, so that the masks of a design take at most 1.3 GB: a design made in a phone's window
// reaches that with 240 texts, on a tablet with 58, in a window 1,500 points wide with 15.
//
// The check reads the project only, on any thread: the home screen runs it beside the loading, on
// the background queue.

#include "editor/SCBEditTextViewController.h"
#include "model/SCBArchiveFields.h"
#include "model/SCBProject.h"
#include "platform/core/Error.h"

#include <cstddef>

class SCBProjectLimits {
public:
    static constexpr std::size_t kMaximumTextElements = 100;
    // Characters of a text other than line breaks, in UTF-16 code units (as many as the text screen
    // takes); also its line breaks, and its lines.
    static constexpr std::size_t kMaximumTextLength = SCBEditTextViewController::kMaxCharacterCount;
    static constexpr std::size_t kMaximumLineBreaks = kMaximumTextLength;
    static constexpr std::size_t kMaximumLines = kMaximumTextLength;
    // The characters of a text's lines together, and of any one phrase of a line.
    static constexpr std::size_t kMaximumLineCharacters = 3 * kMaximumTextLength;
    // Phrases of a blocked line (an ornamented one has two).
    static constexpr std::size_t kMaximumPhrases = 3;
    // The widest element, before and after its scale, in points.
    static constexpr double kMaximumBoxWidth = scb_archive::kMaximumElementSide;
    static constexpr double kMaximumShownWidth = 1.5 * kMaximumBoxWidth;
    // The elements' boxes (width times width) together, in square points.
    static constexpr double kMaximumBoxesArea = 4 * kMaximumBoxWidth * kMaximumBoxWidth;

    // Nothing when the editor can open the project; otherwise an error (code 0) saying what is past
    // which limit.
    [[nodiscard]] static core::Result<void> check(const SCBProject& project);
};
