#pragma once
// What a layout constraint can hold on to: a view, or one of the rectangles a view defines inside
// itself (its safe area, its layout margins), and which of its edges, centres or sizes. Items do not
// keep their view alive; a constraint whose view is gone does nothing.

#include "platform/ui/Forward.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ui {

enum class LayoutAttribute : std::uint8_t { Left, Right, Top, Bottom, Width, Height, CenterX, CenterY };
enum class LayoutRelation : std::int8_t { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };
enum class LayoutAxis : std::uint8_t { Horizontal, Vertical };

// Priorities run from 1 to 1000; 1000 must hold, the others hold as far as the required ones let
// them, a higher one before a lower one.
using LayoutPriority = float;
inline constexpr LayoutPriority kLayoutPriorityRequired = 1000;
inline constexpr LayoutPriority kLayoutPriorityDefaultHigh = 750;
inline constexpr LayoutPriority kLayoutPriorityDefaultLow = 250;
inline constexpr LayoutPriority kLayoutPriorityFittingSizeLevel = 50;

struct LayoutItem {
    enum class Guide : std::uint8_t { None, SafeArea, Margins };

    LayoutItem() = default;
    LayoutItem(View& view, Guide guide = Guide::None);

    std::weak_ptr<View> view;
    View* identity = nullptr; // for naming only; may dangle
    Guide guide = Guide::None;

    // "View@0x...", ".safeArea" or ".margins" added for a guide.
    std::string description() const;
};

} // namespace ui
