#pragma once
// libplist nodes owned by a unique_ptr. Internal to platform/core: nothing outside the property
// list and keyed archive code touches libplist.

#include <plist/plist.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace core::detail {

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// The members of an array node. libplist 2.2 finds an array member by index by walking the list
// from its start (arrays it parsed have no index), so code that reads arrays from files takes
// their members once through the iterator, which steps in constant time.
inline std::vector<plist_t> arrayItems(plist_t array) {
    std::vector<plist_t> items;
    if (!array || plist_get_node_type(array) != PLIST_ARRAY) return items;
    items.reserve(plist_array_get_size(array));
    plist_array_iter iterator = nullptr;
    plist_array_new_iter(array, &iterator);
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(array, iterator, &item);
        if (!item) break;
        items.push_back(item);
    }
    std::free(iterator);
    return items;
}

} // namespace core::detail
