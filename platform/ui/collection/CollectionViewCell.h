#pragma once
// The view of one item of a collection view: a content view that covers it (where a cell's own
// subviews go), and the selected and highlighted states the collection view sets. Subclasses
// override setSelected and setHighlighted to show the states; the defaults only store them.

#include "platform/ui/collection/CollectionReusableView.h"

namespace ui {

class CollectionViewCell : public CollectionReusableView {
public:
    explicit CollectionViewCell(const gfx::Rect& frame = {});

    const ViewPtr& contentView() const { return m_contentView; }

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected) { m_selected = selected; }
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted) { m_highlighted = highlighted; }

    void layoutSubviews() override;

private:
    ViewPtr m_contentView;
    bool m_selected = false;
    bool m_highlighted = false;
};

} // namespace ui
