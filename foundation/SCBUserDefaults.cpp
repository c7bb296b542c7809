#include "foundation/SCBUserDefaults.h"

#include "platform/core/Dispatch.h"

namespace {

void reportFailure(const core::Result<void>& result) {
    if (!result) core::UserDefaults::logWriteFailure(result.error());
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

void SCBWriteUserDefaultInBackground(core::Value value, std::string_view key, core::UserDefaults& defaults) {
    // Under a write hold the write waits in memory; the hold is let go on a low-priority worker,
    // which writes what waits.
    auto hold = core::UserDefaults::holdWrites();
    SCBWriteUserDefault(std::move(value), key, defaults);
    core::WorkerPool::shared().submit([hold = std::move(hold)]() mutable { hold.reset(); },
                                      core::WorkerPool::Priority::Low);
}
