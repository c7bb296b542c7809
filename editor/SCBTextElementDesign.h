#pragma once
// The editor's text-element designs: the design of a new element, the laid-out text of a saved
// item made ready to show again, and the cleaning of a text the user typed or another program
// handed over.

#include "model/SCBProject.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "textstyles/SCBSlabText.h"

#include <memory>
#include <string>
#include <string_view>

class SCBTextElementDesign {
public:
    // The text of a new element, upper-cased after localising.
    static constexpr const char* kDefaultText = "Double Tap To Edit Text";

    // A new record with every field set: the default text (or, once, a pending handed-over text:
    // a present "inputText" user default is removed either way, and used when not empty), style 0,
    // one colour (black on a clear background, else black or white against the background's
    // average colour), opacity and scale 1, no rotation, no shadow (black, offset 0, blur 5), no
    // gradient fill (reference points (0.5, 0.25) and (0.5, 1), from the text colour to the average
    // colour), eraser 25 at intensity 1, no 3-D turn at perspective 0.5, never placed, no masks.
    static SCBSlabTextElementViewDesignDataPtr
    createDefault(const gfx::ImagePtr& initialImage,
                  core::UserDefaults& defaults = core::UserDefaults::standard());

    // The laid-out text of a saved item, its style bound again in place: an archive keeps only the
    // style's name, which names a style of the table again (the first style when the table has
    // none of that name). Null, logged, for an item without a laid-out text.
    static std::shared_ptr<SCBSlabText> restoredSlabText(const SCBSlabTextItem& item);

    // A typed or handed-over text made ready to draw: white space and line breaks trimmed from
    // both ends, and every run of two or more spaces or tabs made one space. Empty when nothing is
    // left.
    static std::string cleanedText(std::string_view text);
};
