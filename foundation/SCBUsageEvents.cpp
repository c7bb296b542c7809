/*
 * Keeps one process-wide sender and forwards each event to it, or drops the event when none is
 * set.
 */
#include "foundation/SCBUsageEvents.h"

namespace {

SCBUsageEventSender& sender() {
    static SCBUsageEventSender current;
    return current;
}

} // namespace

void SCBSetUsageEventSender(SCBUsageEventSender newSender) {
    sender() = std::move(newSender);
}

void SCBLogUsageEvent(const std::string& name, const SCBUsageEventParameters& parameters) {
    if (sender()) sender()(name, parameters);
}
