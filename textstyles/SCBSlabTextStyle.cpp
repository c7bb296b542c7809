#include "textstyles/SCBSlabTextStyle.h"

std::shared_ptr<const SCBSlabBadge> SCBSlabBadge::badgeWithImageName(std::string imageName, bool emptyCircle,
                                                                     double textAreaScale) {
    return std::make_shared<const SCBSlabBadge>(SCBSlabBadge{std::move(imageName), emptyCircle, textAreaScale});
}

std::shared_ptr<const SCBSlabRibbon> SCBSlabRibbon::ribbonWithImageName(std::string imageName, double multiplier) {
    return std::make_shared<const SCBSlabRibbon>(SCBSlabRibbon{std::move(imageName), multiplier});
}

std::shared_ptr<const SCBSlabLeftRightItem> SCBSlabLeftRightItem::leftRightItemWithImageName(std::string imageName,
                                                                                          std::int64_t contentMode) {
    return std::make_shared<const SCBSlabLeftRightItem>(SCBSlabLeftRightItem{std::move(imageName), contentMode});
}
