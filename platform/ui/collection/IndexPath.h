#pragma once
// The place of an item in a collection view: its section and its item within the section.

#include <compare>
#include <ostream>

namespace ui {

struct IndexPath {
    int section = 0;
    int item = 0;

    static constexpr IndexPath forItem(int item, int section) { return {section, item}; }

    constexpr auto operator<=>(const IndexPath&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const IndexPath& p) {
    return os << "[" << p.section << ", " << p.item << "]";
}

} // namespace ui
