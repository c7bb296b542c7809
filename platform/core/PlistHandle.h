#pragma once
// libplist nodes owned by a unique_ptr. Internal to platform/core: nothing outside the property
// list and keyed archive code touches libplist.

#include <plist/plist.h>

#include <memory>

namespace core::detail {

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

} // namespace core::detail
