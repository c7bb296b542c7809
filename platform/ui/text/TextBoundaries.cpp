/*
 * Caret and word boundaries. Each grapheme question rebuilds the text's whole boundary list and
 * binary-searches it. Word questions share one ICU word-break iterator per thread, aimed anew at
 * each call's text. When ICU cannot build that iterator, word questions fall back to grapheme
 * clusters or the text's ends.
 */
#include "platform/ui/text/TextBoundaries.h"

#include "platform/text/TextUtilities.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ui {

namespace {

// The root locale makes word breaking independent of the user's locale; a failed status yields
// null, which the callers take as no ICU data.
std::unique_ptr<icu::BreakIterator> makeWordIterator() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(iterator) : nullptr;
}

// Runs f(iterator) over the text's word segments; the iterator reads the text in place. Null
// when ICU has no data for the rules.
template <typename F> auto withWords(std::u16string_view text, F&& f) {
    // Built on first use in each thread and reused; the UnicodeString aliases `text` without
    // copying, so the iterator is only valid inside f.
    static thread_local auto words = makeWordIterator();
    icu::UnicodeString string(false, text.data(), int32_t(text.size()));
    if (words) words->setText(string);
    return f(words.get());
}

bool isWordSegment(const icu::BreakIterator& iterator) {
    // Statuses at or above this limit mark segments holding letters, numbers, kana or ideographs;
    // spaces and punctuation fall below it.
    return iterator.getRuleStatus() >= UBRK_WORD_NONE_LIMIT;
}

} // namespace

// Grapheme clusters come from the text layer; texts of a text input are short, so each question
// finds its answer among all the boundaries.

size_t nextGraphemeBoundary(std::u16string_view text, size_t index) {
    const std::vector<size_t> b = txt::graphemeBoundaries(text);
    // The first boundary strictly after index: boundaries {0,2,3} and index 2 give 3; index 3
    // finds none and gives the end.
    auto it = std::upper_bound(b.begin(), b.end(), index);
    return it == b.end() ? text.size() : *it;
}

size_t previousGraphemeBoundary(std::u16string_view text, size_t index) {
    const std::vector<size_t> b = txt::graphemeBoundaries(text);
    // The last boundary strictly before index: with {0,2,3}, index 2 gives 0.
    auto it = std::lower_bound(b.begin(), b.end(), index);
    return it == b.begin() ? 0 : *(it - 1);
}

size_t graphemeBoundaryAtOrBefore(std::u16string_view text, size_t index) {
    const std::vector<size_t> b = txt::graphemeBoundaries(text);
    // The last boundary at or before index: with {0,2,3}, index 2 gives 2 and index 1 gives 0.
    auto it = std::upper_bound(b.begin(), b.end(), index);
    return it == b.begin() ? 0 : *(it - 1);
}

size_t graphemeBoundaryAtOrAfter(std::u16string_view text, size_t index) {
    const std::vector<size_t> b = txt::graphemeBoundaries(text);
    auto it = std::lower_bound(b.begin(), b.end(), index);
    return it == b.end() ? text.size() : *it;
}

TextRange wordRangeAt(std::u16string_view text, size_t index) {
    if (text.empty()) return {};
    // Clamping makes an index at or past the end pick the last character's segment: in "ab cd",
    // index 5 becomes 4.
    size_t i = std::min(index, text.size() - 1);
    return withWords(text, [&](icu::BreakIterator* it) {
        if (!it) {
            size_t end = nextGraphemeBoundary(text, i);
            size_t start = previousGraphemeBoundary(text, end);
            return TextRange{start, end - start};
        }
        // following gives the first boundary after i, preceding steps back to the segment's start:
        // "ab cd", i 1 gives end 2, start 0, range {0, 2}.
        int32_t end = it->following(int32_t(i));
        if (end == icu::BreakIterator::DONE) end = int32_t(text.size());
        int32_t start = it->preceding(end);
        if (start == icu::BreakIterator::DONE) start = 0;
        return TextRange{size_t(start), size_t(end - start)};
    });
}

size_t nextWordEnd(std::u16string_view text, size_t index) {
    if (index >= text.size()) return text.size();
    return withWords(text, [&](icu::BreakIterator* it) {
        if (!it) return text.size();
        // After following or next, the rule status describes the segment ending at b: in "ab, cd"
        // from 2, the boundaries 3 (comma) and 4 (space) are skipped and 6 is returned.
        for (int32_t b = it->following(int32_t(index)); b != icu::BreakIterator::DONE; b = it->next()) {
            if (isWordSegment(*it)) return size_t(b);
        }
        return text.size();
    });
}

size_t previousWordStart(std::u16string_view text, size_t index) {
    index = std::min(index, text.size());
    if (index == 0) return size_t(0);
    return withWords(text, [&](icu::BreakIterator* it) {
        if (!it) return size_t(0);
        int32_t end = int32_t(index);
        for (int32_t start = it->preceding(end); start != icu::BreakIterator::DONE;
             end = start, start = it->preceding(end)) {
            // preceding leaves a status for the wrong segment, so the iterator is moved forward to
            // `end` again to read the status of [start, end).
            it->following(start); // the status of the segment [start, end)
            if (isWordSegment(*it)) return size_t(start);
        }
        return size_t(0);
    });
}

} // namespace ui
