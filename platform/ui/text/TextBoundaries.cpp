#include "platform/ui/text/TextBoundaries.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace ui {

namespace {

enum class Unit { Grapheme, Word };

std::unique_ptr<icu::BreakIterator> makeIterator(Unit unit) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        unit == Unit::Grapheme ? icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status)
                               : icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(iterator) : nullptr;
}

// Runs f(iterator) over the text; the iterator reads the text in place. Null when ICU has no
// data for the rules.
template <typename F> auto withIterator(Unit unit, std::u16string_view text, F&& f) {
    static thread_local auto graphemes = makeIterator(Unit::Grapheme);
    static thread_local auto words = makeIterator(Unit::Word);
    icu::BreakIterator* iterator = unit == Unit::Grapheme ? graphemes.get() : words.get();
    icu::UnicodeString string(false, text.data(), int32_t(text.size()));
    if (iterator) iterator->setText(string);
    return f(iterator);
}

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c < 0xE000;
}

// Without ICU's rules the caret still never splits a surrogate pair.
size_t nextCodePoint(std::u16string_view text, size_t index) {
    if (index >= text.size()) return text.size();
    if (isHighSurrogate(text[index]) && index + 1 < text.size() && isLowSurrogate(text[index + 1]))
        return index + 2;
    return index + 1;
}
size_t previousCodePoint(std::u16string_view text, size_t index) {
    if (index == 0) return 0;
    index = std::min(index, text.size());
    if (isLowSurrogate(text[index - 1]) && index >= 2 && isHighSurrogate(text[index - 2])) return index - 2;
    return index - 1;
}

bool isWordSegment(const icu::BreakIterator& iterator) {
    return iterator.getRuleStatus() >= UBRK_WORD_NONE_LIMIT;
}

} // namespace

size_t nextGraphemeBoundary(std::u16string_view text, size_t index) {
    if (index >= text.size()) return text.size();
    return withIterator(Unit::Grapheme, text, [&](icu::BreakIterator* it) {
        if (!it) return nextCodePoint(text, index);
        int32_t b = it->following(int32_t(index));
        return b == icu::BreakIterator::DONE ? text.size() : size_t(b);
    });
}

size_t graphemeBoundaryAtOrBefore(std::u16string_view text, size_t index) {
    if (index >= text.size()) return text.size();
    if (index == 0) return 0;
    // ICU moves an offset inside a surrogate pair to the pair's start before it looks, so ask
    // about that start.
    if (isLowSurrogate(text[index]) && isHighSurrogate(text[index - 1])) --index;
    return withIterator(Unit::Grapheme, text, [&](icu::BreakIterator* it) {
        if (!it || it->isBoundary(int32_t(index))) return index;
        int32_t b = it->preceding(int32_t(index));
        return b == icu::BreakIterator::DONE ? size_t(0) : size_t(b);
    });
}

size_t previousGraphemeBoundary(std::u16string_view text, size_t index) {
    if (index == 0) return 0;
    index = std::min(index, text.size());
    size_t atOrBefore = graphemeBoundaryAtOrBefore(text, index);
    if (atOrBefore < index) return atOrBefore;
    return withIterator(Unit::Grapheme, text, [&](icu::BreakIterator* it) {
        if (!it) return previousCodePoint(text, index);
        int32_t b = it->preceding(int32_t(index));
        return b == icu::BreakIterator::DONE ? size_t(0) : size_t(b);
    });
}

size_t graphemeBoundaryAtOrAfter(std::u16string_view text, size_t index) {
    if (index >= text.size()) return text.size();
    size_t before = graphemeBoundaryAtOrBefore(text, index);
    return before == index ? index : nextGraphemeBoundary(text, index);
}

TextRange wordRangeAt(std::u16string_view text, size_t index) {
    if (text.empty()) return {};
    size_t i = std::min(index, text.size() - 1);
    return withIterator(Unit::Word, text, [&](icu::BreakIterator* it) {
        if (!it) {
            size_t end = nextCodePoint(text, i);
            size_t start = previousCodePoint(text, end);
            return TextRange{start, end - start};
        }
        int32_t end = it->following(int32_t(i));
        if (end == icu::BreakIterator::DONE) end = int32_t(text.size());
        int32_t start = it->preceding(end);
        if (start == icu::BreakIterator::DONE) start = 0;
        return TextRange{size_t(start), size_t(end - start)};
    });
}

size_t nextWordEnd(std::u16string_view text, size_t index) {
    if (index >= text.size()) return text.size();
    return withIterator(Unit::Word, text, [&](icu::BreakIterator* it) {
        if (!it) return text.size();
        for (int32_t b = it->following(int32_t(index)); b != icu::BreakIterator::DONE; b = it->next()) {
            if (isWordSegment(*it)) return size_t(b);
        }
        return text.size();
    });
}

size_t previousWordStart(std::u16string_view text, size_t index) {
    index = std::min(index, text.size());
    if (index == 0) return size_t(0);
    return withIterator(Unit::Word, text, [&](icu::BreakIterator* it) {
        if (!it) return size_t(0);
        int32_t end = int32_t(index);
        for (int32_t start = it->preceding(end); start != icu::BreakIterator::DONE;
             end = start, start = it->preceding(end)) {
            it->following(start); // the status of the segment [start, end)
            if (isWordSegment(*it)) return size_t(start);
        }
        return size_t(0);
    });
}

} // namespace ui
