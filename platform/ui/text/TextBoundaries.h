#pragma once
// Where the caret may stand and what a word is, by Unicode's rules (ICU): the caret moves by
// grapheme cluster, so it never stands inside a surrogate pair, between a letter and its combining
// marks, or inside an emoji sequence; words are ICU's word-break segments. Indices are UTF-16
// code units; the text's start and end are always boundaries.

#include "platform/ui/text/TextRange.h"

#include <cstddef>
#include <string_view>

namespace ui {

// The next boundary after `index` (the end stays the end).
size_t nextGraphemeBoundary(std::u16string_view text, size_t index);
// The previous boundary before `index` (the start stays the start).
size_t previousGraphemeBoundary(std::u16string_view text, size_t index);
// `index` if it is a boundary, else the boundary before it; past the end gives the end.
size_t graphemeBoundaryAtOrBefore(std::u16string_view text, size_t index);
// `index` if it is a boundary, else the boundary after it.
size_t graphemeBoundaryAtOrAfter(std::u16string_view text, size_t index);

// The word-break segment that holds the character at `index` (the one before it at the end of
// the text): a word, a run of spaces or a mark of punctuation. A double click selects it.
TextRange wordRangeAt(std::u16string_view text, size_t index);
// Where Control+Right goes: the end of the next word after `index`; the end of the text if none.
size_t nextWordEnd(std::u16string_view text, size_t index);
// Where Control+Left goes: the start of the word before `index`; the start of the text if none.
size_t previousWordStart(std::u16string_view text, size_t index);

} // namespace ui
