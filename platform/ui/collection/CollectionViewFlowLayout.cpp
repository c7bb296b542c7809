/*
 * Lays out a collection view's sections as lines of cells. prepareLayout works in (along, across)
 * coordinates so that one code path serves both scroll directions. For each section it asks the
 * flow-layout delegate for the insets, spacings, header and footer sizes and every item size, and
 * uses the properties when the delegate gives no answer. It fills m_elements with each section's
 * header, cells and footer in that order, records per section where its first cell, header and
 * footer sit, and sets the content size. The lookup methods only read these prepared arrays, and
 * every setter invalidates the layout through the collection view.
 */
#include "platform/ui/collection/CollectionViewFlowLayout.h"

#include "platform/ui/collection/CollectionView.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Item sizes computed as fractions of the width (a third of it less the spacing) add up to the
// available length only within rounding.
constexpr double kFitTolerance = 1e-6;

} // namespace

// With no collection view attached this does nothing, so a setter then only stores its value until
// the layout is attached and prepared.
void CollectionViewLayout::invalidateLayout() {
    if (m_collectionView) m_collectionView->layoutInvalidated();
}

void CollectionViewFlowLayout::setItemSize(gfx::Size size) {
    m_itemSize = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(double spacing) {
    m_lineSpacing = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing) {
    m_interitemSpacing = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setSectionInset(const gfx::EdgeInsets& inset) {
    m_sectionInset = inset;
    invalidateLayout();
}

void CollectionViewFlowLayout::setHeaderReferenceSize(gfx::Size size) {
    m_headerSize = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setFooterReferenceSize(gfx::Size size) {
    m_footerSize = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setScrollDirection(ScrollDirection direction) {
    m_direction = direction;
    invalidateLayout();
}

// All prepared state is cleared first, so a layout without a collection view reports no elements
// and a zero content size.
void CollectionViewFlowLayout::prepareLayout() {
    m_elements.clear();
    m_firstCellOfSection.clear();
    m_headerOfSection.clear();
    m_footerOfSection.clear();
    m_contentSize = {};
    CollectionView* view = collectionView();
    if (!view) return;
    // shouldInvalidateLayoutForBoundsChange compares later bounds against this size.
    m_preparedFor = view->bounds().size;
    // The delegate is held weakly. When it is gone or is not a flow-layout delegate, this is null
    // and every value below comes from the properties.
    auto delegate = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(view->delegate().lock());

    // Worked in (along, across) coordinates: "along" is the scrolling direction.
    const bool vertical = m_direction == ScrollDirection::Vertical;
    const gfx::EdgeInsets& contentInset = view->contentInset();
    // This is the length across the scrolling direction, less the view's content inset. It can be
    // negative, and only the content size clamps it.
    const double across = vertical ? view->bounds().width() - contentInset.horizontal()
                                   : view->bounds().height() - contentInset.vertical();
    auto alongOf = [&](gfx::Size s) { return vertical ? s.height : s.width; };
    auto acrossOf = [&](gfx::Size s) { return vertical ? s.width : s.height; };
    // Maps an (along, across) rectangle back to x and y, so a vertical layout puts across on x.
    auto rect = [&](double alongPos, double acrossPos, double alongLen, double acrossLen) {
        return vertical ? gfx::Rect{acrossPos, alongPos, acrossLen, alongLen}
                        : gfx::Rect{alongPos, acrossPos, alongLen, acrossLen};
    };

    double position = 0;
    const int sections = view->numberOfSections();
    for (int s = 0; s < sections; ++s) {
        // Each delegate method returns an optional, and an empty answer falls back to the
        // property. The lambda captures the current section s.
        auto ask = [&](auto method, auto fallback) {
            if (delegate) {
                if (auto answer = ((*delegate).*method)(*view, *this, s)) return *answer;
            }
            return fallback;
        };
        gfx::EdgeInsets inset = ask(
            &CollectionViewDelegateFlowLayout::collectionViewLayoutInsetForSectionAtIndex, m_sectionInset);
        double lineSpacing =
            ask(&CollectionViewDelegateFlowLayout::collectionViewLayoutMinimumLineSpacingForSectionAtIndex,
                m_lineSpacing);
        double itemSpacing = ask(
            &CollectionViewDelegateFlowLayout::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex,
            m_interitemSpacing);
        gfx::Size header =
            ask(&CollectionViewDelegateFlowLayout::collectionViewLayoutReferenceSizeForHeaderInSection,
                m_headerSize);
        gfx::Size footer =
            ask(&CollectionViewDelegateFlowLayout::collectionViewLayoutReferenceSizeForFooterInSection,
                m_footerSize);

        // Every section gets a header slot so that the slots stay indexed by section, but the slot
        // stays empty when the header's along length is zero. A header starts at across 0 and
        // spans the whole across length, ignoring the section inset.
        m_headerOfSection.emplace_back();
        if (alongOf(header) > 0) {
            m_headerOfSection.back() = m_elements.size();
            m_elements.push_back(
                {{s, 0}, kCollectionElementKindSectionHeader, rect(position, 0, alongOf(header), across)});
            position += alongOf(header);
        }
        double insetBefore = vertical ? inset.top : inset.left,
               insetAfter = vertical ? inset.bottom : inset.right;
        double acrossStart = vertical ? inset.left : inset.top;
        // Cells are placed between the section's across insets. For example, an across of 320 with
        // left and right insets of 10 leaves 300.
        double available = across - (vertical ? inset.horizontal() : inset.vertical());
        position += insetBefore;

        const int items = view->numberOfItemsInSection(s);
        // A negative item count from the view gives an empty section rather than a bad vector
        // size.
        std::vector<gfx::Size> sizes(size_t(std::max(items, 0)));
        for (int i = 0; i < items; ++i) {
            gfx::Size size = m_itemSize;
            if (delegate) {
                if (auto answer = delegate->collectionViewLayoutSizeForItemAtIndexPath(*view, *this, {s, i}))
                    size = *answer;
            }
            // Negative sizes are clamped to zero, so the width and depth sums below never shrink.
            sizes[size_t(i)] = {std::max(size.width, 0.0), std::max(size.height, 0.0)};
        }
        // The section's cells follow contiguously in item order, which lets
        // layoutAttributesForItemAtIndexPath find a cell by adding the item number to this index.
        m_firstCellOfSection.push_back(m_elements.size());
        int i = 0;
        bool firstLine = true;
        std::optional<double> previousGap;
        while (i < items) {
            // As many items as fit across, at least one.
            int end = i + 1;
            // The line always takes its first item, even when it is wider than available, so the
            // outer loop always advances. For example, with available 320, items 100 wide and
            // spacing 10, the sums run 100, 210, 320, so three items fit and a fourth would need
            // 430.
            double used = acrossOf(sizes[size_t(i)]);
            while (end < items &&
                   used + itemSpacing + acrossOf(sizes[size_t(end)]) <= available + kFitTolerance) {
                used += itemSpacing + acrossOf(sizes[size_t(end)]);
                ++end;
            }
            if (!firstLine) position += lineSpacing;
            firstLine = false;
            double depth = 0, widths = 0;
            for (int k = i; k < end; ++k) {
                depth = std::max(depth, alongOf(sizes[size_t(k)]));
                widths += acrossOf(sizes[size_t(k)]);
            }
            int count = end - i;
            // Leftover room is shared between the gaps. With available 330 and three items of 100,
            // the gap is (330 − 300) / 2 = 15. The max keeps the gap from going below the minimum
            // spacing.
            double gap = count > 1 ? std::max(itemSpacing, (available - widths) / (count - 1)) : 0;
            // A lone item is centred: an item 200 wide in 320 starts 60 in from acrossStart.
            double cursor = count > 1 ? acrossStart : acrossStart + (available - widths) / 2;
            // A section's last line with room for more keeps to the start, spaced as the line
            // before it, so a grid's last row lines up under its columns.
            bool roomForMore =
                used + itemSpacing + acrossOf(sizes[size_t(end - 1)]) <= available + kFitTolerance;
            // For example, seven items of 100 in 320 make lines of 3, 3 and 1. The last item
            // starts at acrossStart with the previous gap of 10, so it sits under the first
            // column. previousGap is set only by multi-item lines that are not the section's last,
            // so a section whose only line is short uses itemSpacing.
            if (end == items && roomForMore) {
                gap = previousGap.value_or(itemSpacing);
                cursor = acrossStart;
            } else if (count > 1) {
                previousGap = gap;
            }
            for (int k = i; k < end; ++k) {
                gfx::Size size = sizes[size_t(k)];
                // Each item is centred within the line's depth, the largest along length of the
                // line's items.
                double alongPos = position + (depth - alongOf(size)) / 2;
                m_elements.push_back({{s, k}, {}, rect(alongPos, cursor, alongOf(size), acrossOf(size))});
                cursor += acrossOf(size) + gap;
            }
            position += depth;
            i = end;
        }
        // The after inset is added even to a section with no items, so an empty section still
        // takes up its insets.
        position += insetAfter;

        m_footerOfSection.emplace_back();
        // The footer is placed like the header, after the last line and the after inset.
        if (alongOf(footer) > 0) {
            m_footerOfSection.back() = m_elements.size();
            m_elements.push_back(
                {{s, 0}, kCollectionElementKindSectionFooter, rect(position, 0, alongOf(footer), across)});
            position += alongOf(footer);
        }
    }
    // The across length is clamped at zero and the along length is everything stacked, so the view
    // scrolls only along.
    m_contentSize =
        vertical ? gfx::Size{std::max(across, 0.0), position} : gfx::Size{position, std::max(across, 0.0)};
}

// Scans every prepared element in section order: header, cells, footer. The cost grows with the
// element count, not with the size of the rectangle.
std::vector<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForElementsInRect(const gfx::Rect& rect) const {
    std::vector<CollectionViewLayoutAttributes> out;
    for (const auto& element : m_elements) {
        if (element.frame.intersects(rect)) out.push_back(element);
    }
    return out;
}

std::optional<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const IndexPath& p) const {
    // A negative item would wrap to a huge index when converted to size_t, so it is refused here.
    if (p.section < 0 || size_t(p.section) >= m_firstCellOfSection.size() || p.item < 0) return std::nullopt;
    size_t index = m_firstCellOfSection[size_t(p.section)] + size_t(p.item);
    // An item past its section's end lands on that section's footer or on the next section's
    // header or first cell. The kind and index path checks refuse it.
    if (index >= m_elements.size() || !m_elements[index].isCell() || m_elements[index].indexPath != p)
        return std::nullopt;
    return m_elements[index];
}

std::optional<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                     const IndexPath& p) const {
    // m_footerOfSection has the same length as m_headerOfSection, since prepareLayout adds one
    // slot to each for every section. Only p.section is used, and an unknown kind gives an empty
    // slot.
    if (p.section < 0 || size_t(p.section) >= m_headerOfSection.size()) return std::nullopt;
    const auto& slot = kind == kCollectionElementKindSectionHeader   ? m_headerOfSection[size_t(p.section)]
                       : kind == kCollectionElementKindSectionFooter ? m_footerOfSection[size_t(p.section)]
                                                                     : std::optional<size_t>{};
    if (!slot) return std::nullopt;
    return m_elements[*slot];
}

// Only a change of the across length needs a new layout. Scrolling moves the bounds' origin, and a
// change along the scroll direction leaves every line as it was.
bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const gfx::Rect& newBounds) const {
    return m_direction == ScrollDirection::Vertical ? newBounds.width() != m_preparedFor.width
                                                    : newBounds.height() != m_preparedFor.height;
}

} // namespace ui
