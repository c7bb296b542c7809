#include "platform/ui/alerts/ModalDialog.h"

namespace ui {

std::optional<size_t> dialogButtonForKey(Key key, size_t count, std::optional<size_t> cancel,
                                         std::optional<size_t> preferred) {
    if (cancel && *cancel >= count) cancel.reset();
    if (preferred && *preferred >= count) preferred.reset();
    switch (key) {
    case Key::Escape:
        if (cancel) return cancel;
        break;
    case Key::Return:
        if (preferred) return preferred;
        if (count == 2 && cancel) return 1 - *cancel;
        break;
    default:
        return std::nullopt;
    }
    if (count == 1) return 0;
    return std::nullopt;
}

} // namespace ui
