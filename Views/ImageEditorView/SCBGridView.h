#pragma once
// SCBGridView is the guide grid the canvas shows while an element is touched. It takes no touches.

#include "foundation/SCBBaseView.h"

class SCBGridView : public SCBBaseView {
public:
    explicit SCBGridView(const gfx::Rect& frame = {})
        : SCBBaseView(frame) {
        setUserInteractionEnabled(false);
    }
};
