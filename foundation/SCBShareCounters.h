#pragma once
// The share counters the share panel keeps after each share and the rating prompt and promotion
// trigger read: "numberOfTimeShared" counts shares up to 120; every fifth share raises the flag
// "numberOfTimeSharedMod" (to 1) unless it holds another non-zero value.

#include "platform/core/UserDefaults.h"

class SCBShareCounters {
public:
    static void recordShare(core::UserDefaults& defaults = core::UserDefaults::standard());
};
