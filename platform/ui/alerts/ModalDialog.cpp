#include "platform/ui/alerts/ModalDialog.h"

namespace ui {

std::optional<size_t> dialogButtonForKey(Key key, size_t count, std::optional<size_t> cancel,
                                         std::optional<size_t> drawnDefault, bool defaultDestroys) {
    if (cancel && *cancel >= count) cancel.reset();
    if (drawnDefault && *drawnDefault >= count) drawnDefault.reset();
    if (count == 1 && (key == Key::Escape || key == Key::Return)) return 0;
    switch (key) {
    case Key::Escape:
        return cancel;
    case Key::Return:
        if (drawnDefault && !defaultDestroys) return drawnDefault;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace ui
