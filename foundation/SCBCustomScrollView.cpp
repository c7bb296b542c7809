/*
 * A scroll view that hands touches to its content without delay, and cancels a button's touch when
 * a drag begins on it.
 */
#include "foundation/SCBCustomScrollView.h"

#include "platform/ui/controls/Button.h"

SCBCustomScrollView::SCBCustomScrollView(const gfx::Rect& frame)
    : ui::ScrollView(frame) {
    setDelaysContentTouches(false);
}

bool SCBCustomScrollView::touchesShouldCancelInContentView(ui::View* view) {
    if (dynamic_cast<ui::Button*>(view)) return true;
    return ui::ScrollView::touchesShouldCancelInContentView(view);
}
