#include "foundation/SCBUserDefaults.h"

#include "platform/core/Log.h"

namespace {

void reportFailure(const core::Result<void>& result) {
    if (!result) core::log("Settings could not be written: ", result.error().description);
}

} // namespace

void SCBSynchronizeUserDefaults(core::UserDefaults& defaults) {
    reportFailure(defaults.synchronize());
}

void SCBSynchronizeAllUserDefaults() {
    reportFailure(core::UserDefaults::synchronizeAll());
}

void SCBWriteUserDefault(core::Value value, std::string_view key, core::UserDefaults& defaults) {
    defaults.setObject(std::move(value), key);
    SCBSynchronizeUserDefaults(defaults);
}
