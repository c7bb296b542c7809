#pragma once
// The flow layout puts items in lines across the scrolling direction (rows when it scrolls
// vertically, columns when horizontally), as many as fit with the minimum inter-item spacing,
// each line as deep as its deepest item with minimumLineSpacing between lines. A line's items are
// spread out so that the first and last touch the section insets (a lone item is centred), and
// centred across the line's depth; a section's last line with room for another item starts at the
// inset instead, its items as far apart as those of the line before it (or minimumInteritemSpacing). Each
// section: its header, its insets around its lines, its footer; a header or footer spans the whole width
// (height when horizontal) and takes the reference size's other dimension, and is left out when that is zero.
//
// Sizes, insets and spacings come from the collection view's delegate when it is a
// CollectionViewDelegateFlowLayout answering for them, else from the properties here.

#include "platform/ui/collection/CollectionViewLayout.h"

namespace ui {

enum class ScrollDirection { Vertical, Horizontal };

class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    gfx::Size itemSize() const { return m_itemSize; }
    void setItemSize(gfx::Size size);
    double minimumLineSpacing() const { return m_lineSpacing; }
    void setMinimumLineSpacing(double spacing);
    double minimumInteritemSpacing() const { return m_interitemSpacing; }
    void setMinimumInteritemSpacing(double spacing);
    const gfx::EdgeInsets& sectionInset() const { return m_sectionInset; }
    void setSectionInset(const gfx::EdgeInsets& inset);
    gfx::Size headerReferenceSize() const { return m_headerSize; }
    void setHeaderReferenceSize(gfx::Size size);
    gfx::Size footerReferenceSize() const { return m_footerSize; }
    void setFooterReferenceSize(gfx::Size size);
    ScrollDirection scrollDirection() const { return m_direction; }
    void setScrollDirection(ScrollDirection direction);

    void prepareLayout() override;
    gfx::Size collectionViewContentSize() const override { return m_contentSize; }
    std::vector<CollectionViewLayoutAttributes>
    layoutAttributesForElementsInRect(const gfx::Rect& rect) const override;
    std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) const override;
    std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                               const IndexPath& indexPath) const override;
    bool shouldInvalidateLayoutForBoundsChange(const gfx::Rect& newBounds) const override;

private:
    gfx::Size m_itemSize{50, 50};
    double m_lineSpacing = 10;
    double m_interitemSpacing = 10;
    gfx::EdgeInsets m_sectionInset;
    gfx::Size m_headerSize;
    gfx::Size m_footerSize;
    ScrollDirection m_direction = ScrollDirection::Vertical;

    // Prepared: every element, cells of a section contiguous and in item order.
    gfx::Size m_contentSize;
    gfx::Size m_preparedFor; // the collection view's size the layout was made for
    std::vector<CollectionViewLayoutAttributes> m_elements;
    std::vector<size_t> m_firstCellOfSection;
    std::vector<std::optional<size_t>> m_headerOfSection, m_footerOfSection;
};

} // namespace ui
