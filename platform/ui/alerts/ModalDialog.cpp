/*
 * Turns an Escape or Return key into the index of the button it answers, first dropping any cancel
 * or default index that lies outside the buttons.
 */
#include "platform/ui/alerts/ModalDialog.h"

namespace ui {

std::optional<size_t> dialogButtonForKey(Key key, size_t count, std::optional<size_t> cancel,
                                         std::optional<size_t> drawnDefault, bool defaultDestroys) {
    if (cancel && *cancel >= count) cancel.reset();
    if (drawnDefault && *drawnDefault >= count) drawnDefault.reset();
    if (key != Key::Escape && key != Key::Return) return std::nullopt;
    // A lone button answers both keys, even a destructive one, so a single-button dialog can
    // always be closed from the keyboard.
    if (count == 1) return 0;
    if (key == Key::Escape) return cancel;
    if (drawnDefault && !defaultDestroys) return drawnDefault;
    return std::nullopt;
}

} // namespace ui
