#pragma once
// What a view keeps for auto-layout beyond a few flags: the constraints installed on it, its
// priorities and margins, and, on the top view of a tree, the engine. Made
// on first use, so views that never take part in auto-layout carry none of it.

#include "platform/gfx/Geometry.h"
#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/layout/LayoutItem.h"

#include <memory>
#include <vector>

namespace ui {

struct ViewLayoutState {
    std::vector<LayoutConstraintPtr> constraints;
    LayoutPriority hugging[2] = {kLayoutPriorityDefaultLow, kLayoutPriorityDefaultLow};
    LayoutPriority compressionResistance[2] = {kLayoutPriorityDefaultHigh, kLayoutPriorityDefaultHigh};
    gfx::EdgeInsets layoutMargins = gfx::EdgeInsets::uniform(8);
    std::unique_ptr<LayoutEngine> engine;
};

} // namespace ui
