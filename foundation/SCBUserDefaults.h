#pragma once
// Writing the settings: a value changed in the user defaults is written out at once. A write
// that fails is logged and changes nothing else: the value stays in memory, and the next
// synchronisation writes it.

#include "platform/core/UserDefaults.h"
#include "platform/core/Value.h"

#include <string_view>

// Writes the suite out now.
void SCBSynchronizeUserDefaults(core::UserDefaults& defaults = core::UserDefaults::standard());
// Writes every suite made so far out now (the application leaving the foreground or ending).
void SCBSynchronizeAllUserDefaults();
// Sets the value under the key (a null value removes it), then writes the suite out.
void SCBWriteUserDefault(core::Value value, std::string_view key,
                         core::UserDefaults& defaults = core::UserDefaults::standard());
// Sets the value under the key at once (reads see it) and writes the suite out on a background
// worker, for a moment that must not wait for the disk (a tap's frame). Quitting still writes it:
// every suite is written then.
void SCBWriteUserDefaultInBackground(core::Value value, std::string_view key,
                                     core::UserDefaults& defaults = core::UserDefaults::standard());
