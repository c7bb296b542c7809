#include "platform/web/PageLimits.h"

#include "platform/net/NetError.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <vector>

namespace web {

namespace {

// Every refusal carries the same cannot-parse network code, so callers see one kind of error, and
// its description begins with "The page cannot be shown: " followed by the limit that was hit.
core::Error refused(const std::string& why) {
    core::Error error = net::netError(net::kNetErrorCannotParseResponse);
    error.description = "The page cannot be shown: " + why;
    return error;
}

// Only a is folded to lowercase, so the pattern must already be lowercase or it never matches;
// different lengths never match, so a prefix never counts.
bool equalsLower(std::string_view a, std::string_view lower) {
    if (a.size() != lower.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != lower[i]) return false;
    return true;
}

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return equalsLower(name, n); });
}

// Elements that never have content.
bool isVoid(std::string_view name) {
    return isOneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
                          "source", "track", "wbr"});
}

// Elements a page may leave open, which the next of their kind or their parent's end closes.
bool closesByItself(std::string_view name) {
    return isOneOf(name, {"p", "li", "dt", "dd", "td", "th", "tr", "thead", "tbody", "tfoot", "colgroup",
                          "option", "optgroup", "rb", "rt", "rp", "html", "head", "body"});
}

// Elements whose content is text up to their own end tag.
bool isRawText(std::string_view name) {
    return isOneOf(name, {"script", "style", "textarea", "title", "xmp", "noembed", "noframes", "iframe"});
}

// Letters, digits and - : _ make up a tag or attribute name, so a name ends at the first space,
// '/', '=' or '>'.
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ':' || c == '_';
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// A span of the page, after NUL bytes are replaced, to be overwritten with text; spans are
// gathered in scan order, so their positions only increase.
struct Replacement {
    size_t at, length;
    std::string text;
};

// Counts the rules of a style sheet, checks the length of its selectors and adds them to the shape.
core::Result<size_t> countRules(std::string_view css, StyleShape& shape) {
    // Each '{' counts as a rule, so an @media block counts once for itself and once for each rule
    // inside it.
    size_t rules = 0;
    // A selector with no combinator is one part, hence the start at 1.
    size_t parts = 1;
    size_t descendants = 0; // of the current selector
    // Files the finished selector under its count of descendant combinators; with 8 buckets,
    // selectors with 7 or more all share the last bucket and are costed as 7.
    auto endSelector = [&] {
        shape.selectorsByDescendants[std::min(descendants, shape.selectorsByDescendants.size() - 1)]++;
        descendants = 0;
    };
    // inSelector is true outside any block and again after each '}'; lastWasSpace makes a run of
    // spaces act as one combinator.
    bool inSelector = true, inComment = false, lastWasSpace = false;
    bool started = false; // something of the current selector has been seen
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < css.size(); ++i) {
        const char c = css[i];
        if (inComment) {
            if (c == '*' && i + 1 < css.size() && css[i + 1] == '/') inComment = false, ++i;
            continue;
        }
        if (quote) {
            // A backslash skips the next character, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '/' && i + 1 < css.size() && css[i + 1] == '*') {
            inComment = true;
            ++i;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        // A bare '{' with nothing before it files no selector, but it still counts as a rule and
        // opens a block.
        if (c == '{') {
            if (inSelector && started) endSelector();
            ++depth;
            ++rules;
            inSelector = false;
            started = false;
        } else if (c == '}') {
            // Clamped at zero, so a stray '}' cannot make depth negative.
            depth = std::max(0, depth - 1);
            inSelector = true;
            parts = 1;
            started = false;
        } else if (c == ';' && depth == 0) {
            parts = 1; // an @-rule without a block
            started = false;
        } else if (inSelector) {
            if (c == ',') {
                if (started) endSelector();
                parts = 1;
                started = false;
            } else if (!started) {
                // Leading spaces do not start a selector; its first other character does.
                started = !isSpace(c);
            } else if (c == '>' || c == '+' || c == '~' || (isSpace(c) && !lastWasSpace)) {
                // A combinator starts the next part once something follows it.
                size_t j = i + 1;
                // The scan skips the whole run of spaces and combinator signs. In "nav ul > li a",
                // the space after nav is all spaces, so it is descendant (part 2), the " > " after
                // ul is a child (part 3), and the space after li is descendant (part 4). That
                // selector has 2 descendant combinators and 4 parts.
                while (j < css.size() && (isSpace(css[j]) || css[j] == '>' || css[j] == '+' || css[j] == '~'))
                    ++j;
                // A run followed by '{', ',' or the end of the text is trailing space, so "a {"
                // stays one part.
                if (j < css.size() && css[j] != '{' && css[j] != ',') {
                    bool descendant = true;
                    for (size_t k = i; k < j; ++k)
                        descendant = descendant && isSpace(css[k]);
                    descendants += descendant;
                    if (++parts > PageLimits::kMaximumSelectorParts)
                        return refused("a selector joins more than " +
                                       std::to_string(PageLimits::kMaximumSelectorParts) + " parts");
                }
                // The scan resumes at the first character after the run.
                i = j - 1;
            }
        }
        lastWasSpace = isSpace(c);
    }
    return rules;
}

} // namespace

void StyleShape::add(const StyleShape& other) {
    for (size_t d = 0; d < selectorsByDescendants.size(); ++d)
        selectorsByDescendants[d] += other.selectorsByDescendants[d];
}

// Estimates matching cost by charging each selector with d descendant combinators, at each element
// of depth D, the number of ways to choose d of its D ancestors.
double matchingSteps(const PageShape& page, const StyleShape& style) {
    // Ways to choose d ancestors out of D, summed over the elements: C(D, d) by Pascal's rule.
    double steps = 0;
    // Doubles keep the binomial values from overflowing as the depth grows toward kMaximumDepth.
    std::vector<double> row = {1}; // C(D, 0..D) for the current depth D
    for (size_t depth = 0; depth < page.elementsAtDepth.size(); ++depth) {
        // The update runs from the back so that each entry still adds the previous row's value:
        // {1,1} becomes {1,1,0}, then {1,1,1}, then {1,2,1}.
        if (depth > 0) {
            row.push_back(0);
            for (size_t k = row.size() - 1; k > 0; --k)
                row[k] += row[k - 1];
        }
        const double elements = double(page.elementsAtDepth[depth]);
        // Skipping an empty depth happens only after the row update, so the row stays in step with
        // the depth.
        if (elements == 0) continue;
        // Terms with d greater than D are left out, since C(D, d) is 0 there. Example: 10 elements
        // at depth 3 and 5 selectors with 2 descendant combinators add 10 × 5 × C(3,2) = 150
        // steps.
        for (size_t d = 0; d < style.selectorsByDescendants.size() && d < row.size(); ++d)
            steps += elements * double(style.selectorsByDescendants[d]) * row[d];
    }
    return steps;
}

// The size is checked first so countRules never scans oversized text; the caller's shape is
// written only when every check passes.
core::Result<void> checkStyleSheet(std::string_view css, StyleShape* style) {
    if (css.size() > PageLimits::kMaximumStyleBytes) return refused("its style is too large");
    StyleShape shape;
    auto rules = countRules(css, shape);
    if (!rules) return rules.error();
    if (*rules > PageLimits::kMaximumStyleRules) return refused("its style has too many rules");
    if (style) *style = shape;
    return {};
}

core::Result<std::string> preparePage(std::string html, PageShape* pageShape, StyleShape* styleShape) {
    if (html.size() > PageLimits::kMaximumPageBytes) return refused("it is too large");
    // A NUL byte is read as U+FFFD, as browsers do, rather than ending the page.
    if (html.find('\0') != std::string::npos) {
        std::string mended;
        mended.reserve(html.size() + 16);
        for (char c : html) {
            if (c == '\0')
                mended += "\xEF\xBF\xBD";
            else
                mended += c;
        }
        html = std::move(mended);
    }
    std::vector<Replacement> replacements;
    size_t depth = 0, elements = 0, styleBytes = 0, styleRules = 0;
    PageShape shape;
    StyleShape style;
    const size_t n = html.size();
    size_t i = 0;
    while (i < n) {
        // A '<' that is the last character cannot open a tag, so scanning stops there.
        size_t lt = html.find('<', i);
        if (lt == std::string::npos || lt + 1 >= n) break;
        i = lt + 1;
        // An unterminated comment hides the rest of the page.
        if (html.compare(i, 3, "!--") == 0) {
            size_t end = html.find("-->", i + 3);
            i = end == std::string::npos ? n : end + 3;
            continue;
        }
        // Declarations and processing instructions such as <!DOCTYPE html> or <?xml ...?> are
        // skipped up to the next '>'.
        if (html[i] == '!' || html[i] == '?') {
            size_t end = html.find('>', i);
            i = end == std::string::npos ? n : end + 1;
            continue;
        }
        const bool closing = html[i] == '/';
        if (closing) ++i;
        // A '<' not followed by a letter, as in "a < b", is text, and scanning resumes just after
        // it.
        if (i >= n || !std::isalpha(static_cast<unsigned char>(html[i]))) continue;
        size_t nameStart = i;
        while (i < n && isNameChar(html[i]))
            ++i;
        const std::string_view name(html.data() + nameStart, i - nameStart);
        // The attributes, up to the end of the tag.
        bool selfClosing = false;
        while (i < n && html[i] != '>') {
            if (isSpace(html[i]) || html[i] == '/') {
                // selfClosing ends true only when a '/' is the last thing before '>', so "<br/>"
                // and "<x />" count as self-closing, while "<x/ a>" does not.
                selfClosing = html[i] == '/';
                ++i;
                continue;
            }
            selfClosing = false;
            size_t attributeStart = i;
            while (i < n && !isSpace(html[i]) && html[i] != '=' && html[i] != '>' && html[i] != '/')
                ++i;
            const std::string_view attribute(html.data() + attributeStart, i - attributeStart);
            while (i < n && isSpace(html[i]))
                ++i;
            // An attribute without '=', such as disabled, has no value; the loop goes on with
            // whatever follows.
            if (i >= n || html[i] != '=') continue;
            ++i;
            while (i < n && isSpace(html[i]))
                ++i;
            size_t valueStart = i, valueEnd;
            // A quoted value runs to its matching quote, so a '>' inside it does not end the tag;
            // an unclosed quote runs to the end of the page.
            if (i < n && (html[i] == '"' || html[i] == '\'')) {
                const char quote = html[i];
                valueStart = ++i;
                size_t end = html.find(quote, i);
                valueEnd = end == std::string::npos ? n : end;
                i = std::min(n, valueEnd + 1);
            } else {
                while (i < n && !isSpace(html[i]) && html[i] != '>')
                    ++i;
                valueEnd = i;
            }
            if (!closing && (equalsLower(attribute, "colspan") || equalsLower(attribute, "rowspan"))) {
                // The number a table reads: leading digits after any spaces.
                size_t d = valueStart;
                while (d < valueEnd && isSpace(html[d]))
                    ++d;
                size_t digits = d;
                while (digits < valueEnd && std::isdigit(static_cast<unsigned char>(html[digits])))
                    ++digits;
                // More than 4 digits always exceeds 1000, and that test also keeps stol from
                // seeing a number too long for a long. colspan="5000" has its whole value,
                // trailing text included, replaced by "1000", while colspan="3" stays.
                if (digits - d > 4 ||
                    (digits > d && std::stol(html.substr(d, digits - d)) > PageLimits::kMaximumSpan))
                    replacements.push_back(
                        {valueStart, valueEnd - valueStart, std::to_string(PageLimits::kMaximumSpan)});
            }
        }
        if (i < n) ++i; // past '>'
        if (closing) {
            // End tags of void elements and of elements that close by themselves leave depth alone
            // because their start tags never raised it; the depth > 0 test keeps a stray end tag
            // from wrapping the unsigned count.
            if (!closesByItself(name) && !isVoid(name) && depth > 0) --depth;
            continue;
        }
        if (++elements > PageLimits::kMaximumElements)
            return refused("it has more than " + std::to_string(PageLimits::kMaximumElements) + " elements");
        // An element is filed at the depth open when it starts, so top-level elements sit at index
        // 0.
        if (shape.elementsAtDepth.size() <= depth) shape.elementsAtDepth.resize(depth + 1);
        ++shape.elementsAtDepth[depth];
        if (isRawText(name)) {
            // Its text runs to its own end tag.
            std::string endTag = "</";
            for (char c : name)
                endTag += char(std::tolower(static_cast<unsigned char>(c)));
            size_t end = i;
            // A "</" that is not this element's end tag, such as "</b>" inside a script, is
            // stepped over two bytes at a time, so the search goes on to the real end tag.
            while ((end = html.find("</", end)) != std::string::npos &&
                   !equalsLower(std::string_view(html).substr(end, endTag.size()), endTag))
                end += 2;
            const size_t textEnd = end == std::string::npos ? n : end;
            // Only style text is scanned; the content of a script, a title and the like is skipped
            // unread.
            if (equalsLower(name, "style")) {
                std::string_view css(html.data() + i, textEnd - i);
                styleBytes += css.size();
                auto rules = countRules(css, style);
                if (!rules) return rules.error();
                styleRules += *rules;
                // The totals cover every <style> element so far and are checked after each one, so
                // the page is refused at the first element that crosses a limit.
                if (styleBytes > PageLimits::kMaximumStyleBytes) return refused("its style is too large");
                if (styleRules > PageLimits::kMaximumStyleRules)
                    return refused("its style has too many rules");
            }
            // i stops at the end tag's '<', so the next pass reads it as a closing tag.
            i = textEnd;
            continue;
        }
        // These elements do not raise the depth, which is why nested <p> or <li> tags do not count
        // toward kMaximumDepth.
        if (selfClosing || isVoid(name) || closesByItself(name)) continue;
        if (++depth > PageLimits::kMaximumDepth)
            return refused("its elements are nested more than " + std::to_string(PageLimits::kMaximumDepth) +
                           " deep");
    }
    // The matching cost needs the whole page shape, so it is checked once the scan is done.
    if (matchingSteps(shape, style) > PageLimits::kMaximumMatchingSteps)
        return refused("matching its style to its elements would take too long");
    if (pageShape) *pageShape = std::move(shape);
    if (styleShape) *styleShape = style;
    if (replacements.empty()) return html;
    std::string mended;
    mended.reserve(html.size());
    size_t from = 0;
    // Replacements are in increasing order and do not overlap, so the text between them is copied
    // through. For a value "5000" at 20 with length 4, bytes 0–19 are copied, then "1000", and
    // copying resumes at 24.
    for (const Replacement& r : replacements) {
        mended.append(html, from, r.at - from);
        mended += r.text;
        from = r.at + r.length;
    }
    mended.append(html, from, std::string::npos);
    return mended;
}

} // namespace web
