#pragma once
// A scroll view whose buttons react at once (content touches are not held back) and whose drags
// scroll even when they begin on a button: a button gives up its touch to the drag.

#include "platform/ui/scroll/ScrollView.h"

class SCBCustomScrollView : public ui::ScrollView {
public:
    explicit SCBCustomScrollView(const gfx::Rect& frame = {});
    static std::shared_ptr<SCBCustomScrollView> create(const gfx::Rect& frame = {}) {
        return std::make_shared<SCBCustomScrollView>(frame);
    }

    bool touchesShouldCancelInContentView(ui::View* view) override;
};
