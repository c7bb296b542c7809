#pragma once
// Forward declarations of the text-style engine, for headers that only pass these types along. The
// table's records are built once and never changed, so they are shared as pointers to const.

#include <memory>

struct SCBSlabBadge;
using SCBSlabBadgePtr = std::shared_ptr<const SCBSlabBadge>;
struct SCBSlabRibbon;
using SCBSlabRibbonPtr = std::shared_ptr<const SCBSlabRibbon>;
struct SCBSlabLeftRightItem;
using SCBSlabLeftRightItemPtr = std::shared_ptr<const SCBSlabLeftRightItem>;
struct SCBSlabTextStyle;
using SCBSlabTextStylePtr = std::shared_ptr<const SCBSlabTextStyle>;
struct SCBSlabLineData;
class SCBSlabText;
class SCBTextStylesManager;
