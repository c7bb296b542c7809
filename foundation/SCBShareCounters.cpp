/*
 * Updates the share counter and its flag after a share, then writes the defaults out.
 */
#include "foundation/SCBShareCounters.h"

#include "foundation/SCBUserDefaults.h"

void SCBShareCounters::recordShare(core::UserDefaults& defaults) {
    constexpr const char* kShared = "numberOfTimeShared";
    constexpr const char* kSharedMod = "numberOfTimeSharedMod";
    // A first share, with the key absent, starts the count at 1.
    std::int64_t count = 1;
    if (defaults.has(kShared)) {
        const std::int64_t current = defaults.integerForKey(kShared);
        // From 120 on nothing changes, the flag included.
        if (current >= 120) return;
        count = current + 1;
    }
    defaults.setInteger(count, kShared);
    // For example the 5th, 10th and so on up to the 120th share; a flag that holds another
    // non-zero value is left as it is.
    if (count % 5 == 0) {
        if (!defaults.has(kSharedMod)) defaults.setInteger(0, kSharedMod);
        if (defaults.integerForKey(kSharedMod) == 0) defaults.setInteger(1, kSharedMod);
    }
    SCBSynchronizeUserDefaults(defaults);
}
