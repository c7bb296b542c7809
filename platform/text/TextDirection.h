#pragma once
// The base direction of a paragraph: the bidirectional algorithm orders the runs of every line of
// the paragraph from it, so a wrapped line keeps its paragraph's direction whatever its own first
// letter. Natural takes the direction of the first strong character of the text being shaped.

#include <string_view>

namespace txt {

enum class TextDirection { Natural, LeftToRight, RightToLeft };

// The direction of the text's first strong character; left to right when it has none.
TextDirection paragraphDirection(std::u16string_view text);

} // namespace txt
