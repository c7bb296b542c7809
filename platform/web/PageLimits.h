#pragma once
// What a page and its style sheets may be before they are handed to the layout engine, which
// parses and matches recursively and keeps every element and rule in memory: a page nested too
// deeply, with too many elements, or style sheets too large or with selectors too long, would stop
// the main thread for minutes or overflow its stack. A page is checked and mended before it is
// read (a NUL byte becomes U+FFFD as browsers read it, a column or row span is cut to what a table
// can show); one over the limits is refused with kNetErrorCannotParseResponse. A style sheet over
// them is left out, as one that cannot be had.

#include "platform/core/Error.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace web {

struct PageLimits {
    // Elements open inside one another (the tags a page may leave open, as <p> or <td>, not counted).
    static constexpr std::size_t kMaximumDepth = 128;
    static constexpr std::size_t kMaximumElements = 20'000;
    // colspan and rowspan of a table cell.
    static constexpr long kMaximumSpan = 1000;
    // The style of one page, its sheets and <style> elements together.
    static constexpr std::size_t kMaximumStyleBytes = 512u << 10;
    static constexpr std::size_t kMaximumStyleRules = 4000;
    // Simple selectors joined by combinators in one selector ("nav ul > li a" has four).
    static constexpr std::size_t kMaximumSelectorParts = 8;
    // The pictures of one page, decoded, before they are laid out.
    static constexpr std::size_t kMaximumPictureBytes = 96u << 20;
};

// The page mended and checked, or why it is refused.
[[nodiscard]] core::Result<std::string> preparePage(std::string html);
// Whether a style sheet keeps to the limits on its own (the page checks their sum).
[[nodiscard]] core::Result<void> checkStyleSheet(std::string_view css);

} // namespace web
