#pragma once
// The background picker: the home screen in its picker mode (mode 2), opened by the editor to
// replace the background picture. The editor knows it only through this delegate and a factory
// that start-up installs, since the home screen lives in a folder above the editor.

#include "platform/gfx/Forward.h"
#include "platform/ui/Forward.h"

#include <cstdint>
#include <functional>
#include <memory>

class SCBBackgroundSelectViewController;
class SCBSharedObject;

class SCBBackgroundSelectViewControllerDelegate {
public:
    virtual ~SCBBackgroundSelectViewControllerDelegate() = default;
    // backgroundSelectViewController:selectedImage:, in mode 2 just before the picker closes.
    virtual void backgroundSelectViewControllerSelectedImage(SCBBackgroundSelectViewController&,
                                                             const gfx::ImagePtr& /*image*/) {}
};

namespace background_picker {

// Makes the picker on the tab `selectedBackgroundOption` (an SCBBackgroundOption) for the design's
// share record, reporting to `delegate`.
using Factory = std::function<ui::ViewControllerPtr(
    std::int32_t selectedBackgroundOption, const std::shared_ptr<SCBSharedObject>& sharedObject,
    const std::weak_ptr<SCBBackgroundSelectViewControllerDelegate>& delegate)>;
void setFactory(Factory factory);
// The picker made by the installed factory; none without one.
ui::ViewControllerPtr make(std::int32_t selectedBackgroundOption,
                           const std::shared_ptr<SCBSharedObject>& sharedObject,
                           const std::weak_ptr<SCBBackgroundSelectViewControllerDelegate>& delegate);

} // namespace background_picker
