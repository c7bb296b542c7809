#pragma once
// Where a layout puts one element of a collection view: a cell (no kind) or a supplementary view
// of a kind (a section header or footer), its frame in content coordinates and its stacking.

#include "platform/gfx/Geometry.h"
#include "platform/ui/collection/IndexPath.h"

#include <string>

namespace ui {

// The kinds of supplementary view the flow layout places.
inline constexpr const char* kCollectionElementKindSectionHeader = "CollectionElementKindSectionHeader";
inline constexpr const char* kCollectionElementKindSectionFooter = "CollectionElementKindSectionFooter";

struct CollectionViewLayoutAttributes {
    IndexPath indexPath;
    // Empty for a cell.
    std::string representedElementKind;
    gfx::Rect frame;
    double alpha = 1;
    int zIndex = 0;

    bool isCell() const { return representedElementKind.empty(); }
};

} // namespace ui
