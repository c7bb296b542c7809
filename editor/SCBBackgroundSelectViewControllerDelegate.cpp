/*
 * Holds one process-wide picker factory that start-up installs. make calls it with its arguments,
 * or logs and returns null while none is installed. setFactory replaces any earlier factory, and
 * an empty function counts as none.
 */
#include "editor/SCBBackgroundSelectViewControllerDelegate.h"

#include "platform/core/Log.h"

namespace background_picker {

namespace {

Factory& installed() {
    static Factory factory;
    return factory;
}

} // namespace

void setFactory(Factory factory) {
    installed() = std::move(factory);
}

ui::ViewControllerPtr make(std::int32_t selectedBackgroundOption,
                           const std::shared_ptr<SCBSharedObject>& sharedObject,
                           const std::weak_ptr<SCBBackgroundSelectViewControllerDelegate>& delegate) {
    if (!installed()) {
        core::log("No background picker is installed");
        return nullptr;
    }
    return installed()(selectedBackgroundOption, sharedObject, delegate);
}

} // namespace background_picker
