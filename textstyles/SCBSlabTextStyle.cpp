/*
 * Factory functions for the three decoration records that a style preset refers to: badges,
 * ribbons and side items. Each call makes a new shared record, moves the image name in and copies
 * the remaining arguments. Two calls with the same name therefore give two distinct objects. The
 * style table's record builder calls these functions once for each entry of its lists.
 */
#include "textstyles/SCBSlabTextStyle.h"

SCBSlabBadgePtr SCBSlabBadge::badgeWithImageName(std::string imageName, bool emptyCircle,
                                                 double textAreaScale) {
    auto badge = std::make_shared<SCBSlabBadge>();
    badge->imageName = std::move(imageName);
    badge->emptyCircle = emptyCircle;
    badge->textAreaScale = textAreaScale;
    return badge;
}

SCBSlabRibbonPtr SCBSlabRibbon::ribbonWithImageName(std::string imageName, double multiplier) {
    auto ribbon = std::make_shared<SCBSlabRibbon>();
    ribbon->imageName = std::move(imageName);
    ribbon->multiplier = multiplier;
    return ribbon;
}

SCBSlabLeftRightItemPtr SCBSlabLeftRightItem::leftRightItemWithImageName(std::string imageName,
                                                                         std::int64_t contentMode) {
    auto item = std::make_shared<SCBSlabLeftRightItem>();
    item->imageName = std::move(imageName);
    item->contentMode = contentMode;
    return item;
}
