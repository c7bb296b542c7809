#pragma once
// What a page and its style sheets may be before they are handed to the layout engine, which
// parses and matches recursively and keeps every element and rule in memory: a page nested too
// deeply, with too many elements, or style sheets too large or with selectors too long, would stop
// the main thread for minutes or overflow its stack; so would selectors whose matching cost,
// estimated from the page's depths, is too high. A page is checked and mended before it is
// read (a NUL byte becomes U+FFFD as browsers read it, a column or row span is cut to what a table
// can show); one over the limits is refused with kNetErrorCannotParseResponse. A style sheet over
// them is left out, as one that cannot be had.

#include "platform/core/Error.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace web {

struct PageLimits {
    // The page's own bytes (every word of its text is an element of the layout).
    static constexpr std::size_t kMaximumPageBytes = 512u << 10;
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
    // The steps matching the page's selectors against its elements may take: a selector with
    // descendant combinators is tried against every choice of ancestors, so its cost grows with
    // the depth of the page to the power of its combinators.
    static constexpr double kMaximumMatchingSteps = 1e8;
};

// How many elements of a page stand at each depth.
struct PageShape {
    std::vector<std::size_t> elementsAtDepth;
};

// How many selectors of a style have each number of descendant combinators.
struct StyleShape {
    std::array<std::size_t, PageLimits::kMaximumSelectorParts> selectorsByDescendants{};
    void add(const StyleShape& other);
};

// The most steps matching the style against the page may take.
double matchingSteps(const PageShape& page, const StyleShape& style);

// The page mended and checked, or why it is refused; its shape and the shape of its own style
// (its <style> elements) where asked for.
[[nodiscard]] core::Result<std::string> preparePage(std::string html, PageShape* page = nullptr,
                                                    StyleShape* style = nullptr);
// Whether a style sheet keeps to the limits on its own (the page checks their sum), and its shape.
[[nodiscard]] core::Result<void> checkStyleSheet(std::string_view css, StyleShape* style = nullptr);

} // namespace web
