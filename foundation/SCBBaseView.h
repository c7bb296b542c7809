#pragma once
// The base of the application's panels, canvas layers, canvas elements and slab-text views. It adds
// three stored values to the platform's view and no behaviour: the constraint-pass flag subclasses
// test and set, and the frame (and rotation) a view had before its owner resized it automatically,
// which the slab-text views record before an export enlargement and read back when they lay out.

#include "platform/gfx/Geometry.h"
#include "platform/ui/View.h"

class SCBBaseView : public ui::View {
public:
    explicit SCBBaseView(const gfx::Rect& frame = {})
        : ui::View(frame) {}

    bool didSetupConstraints = false;
    // Zero width until an owner records a frame.
    gfx::Rect frameBeforeAutoResize;
    double rotationAngleBeforeAutoResize = 0;
};

using SCBBaseViewPtr = std::shared_ptr<SCBBaseView>;
