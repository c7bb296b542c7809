#pragma once
// Readable failures for text ranges.

#include "platform/ui/text/TextRange.h"

#include <ostream>

namespace ui {
inline void PrintTo(const TextRange& range, std::ostream* os) {
    *os << "{" << range.location << ", " << range.length << "}";
}
} // namespace ui
