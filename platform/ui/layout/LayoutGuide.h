#pragma once
// A rectangle a view defines inside its own bounds for constraints to hold on to: the safe area
// (the bounds less the view's safeAreaInsets()) or the layout margins (the safe area less the
// view's layoutMargins()). A guide is a handle on its view; it has no frame of its own to set.

#include "platform/gfx/Geometry.h"
#include "platform/ui/layout/LayoutDimension.h"

namespace ui {

class LayoutGuide {
public:
    LayoutGuide(View& owningView, LayoutItem::Guide kind)
        : m_item(owningView, kind) {}

    LayoutXAxisAnchor leftAnchor() const { return {m_item, LayoutAttribute::Left}; }
    LayoutXAxisAnchor rightAnchor() const { return {m_item, LayoutAttribute::Right}; }
    LayoutXAxisAnchor centerXAnchor() const { return {m_item, LayoutAttribute::CenterX}; }
    LayoutYAxisAnchor topAnchor() const { return {m_item, LayoutAttribute::Top}; }
    LayoutYAxisAnchor bottomAnchor() const { return {m_item, LayoutAttribute::Bottom}; }
    LayoutYAxisAnchor centerYAnchor() const { return {m_item, LayoutAttribute::CenterY}; }
    LayoutDimension widthAnchor() const { return {m_item, LayoutAttribute::Width}; }
    LayoutDimension heightAnchor() const { return {m_item, LayoutAttribute::Height}; }

    // The insets of a guide of `view` from its bounds.
    static gfx::EdgeInsets insetsFor(const View& view, LayoutItem::Guide kind);

private:
    LayoutItem m_item;
};

} // namespace ui
