/*
 * Keeps one flat UTF-16 buffer and a list of runs in append order. Each run covers [start,
 * start+length) right after the previous one, so run starts ascend from 0 with no gaps and lookups
 * can binary-search them.
 */
#include "platform/text/AttributedString.h"

#include <algorithm>

#include "platform/text/FontRegistry.h"

namespace txt {

AttributedString::AttributedString(std::u16string_view text, TextAttributes attributes) {
    append(text, std::move(attributes));
}

void AttributedString::append(std::u16string_view text, TextAttributes attributes) {
    // Empty text adds no run, so every run has a length of at least one.
    if (text.empty()) return;
    m_runs.push_back({m_text.size(), text.size(), std::move(attributes)});
    m_text.append(text);
}

AttributedString AttributedString::substring(size_t start, size_t end) const {
    end = std::min(end, m_text.size());
    AttributedString out;
    for (const Run& run : m_runs) {
        // Each run is clipped to the range. Example: with runs [0,5) and [5,9), substring(3,7)
        // takes 2 characters from each run, and the new runs start at 0 and 2.
        size_t a = std::max(start, run.start), b = std::min(end, run.start + run.length);
        if (a < b) out.append(std::u16string_view(m_text).substr(a, b - a), run.attributes);
    }
    return out;
}

const TextAttributes& AttributedString::attributesAt(size_t index) const {
    static const TextAttributes kDefault;
    if (m_runs.empty()) return kDefault;
    // upper_bound finds the first run starting after the index, so the run before it holds the
    // index. An index at or past the end therefore gets the last run's attributes.
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                               [](size_t i, const Run& run) { return i < run.start; });
    return it == m_runs.begin() ? m_runs.front().attributes : std::prev(it)->attributes;
}

FontPtr fontOf(const TextAttributes& attributes) {
    return attributes.font ? attributes.font : FontRegistry::shared().systemFont(12);
}

} // namespace txt
