#include "textstyles/SCBSlabTextStyle.h"

std::shared_ptr<const SCBSlabBadge> SCBSlabBadge::badgeWithImageName(std::string imageName, bool emptyCircle,
                                                                     double textAreaScale) {
    auto badge = std::make_shared<SCBSlabBadge>();
    badge->imageName = std::move(imageName);
    badge->emptyCircle = emptyCircle;
    badge->textAreaScale = textAreaScale;
    return badge;
}

std::shared_ptr<const SCBSlabRibbon> SCBSlabRibbon::ribbonWithImageName(std::string imageName,
                                                                        double multiplier) {
    auto ribbon = std::make_shared<SCBSlabRibbon>();
    ribbon->imageName = std::move(imageName);
    ribbon->multiplier = multiplier;
    return ribbon;
}

std::shared_ptr<const SCBSlabLeftRightItem>
SCBSlabLeftRightItem::leftRightItemWithImageName(std::string imageName, std::int64_t contentMode) {
    auto item = std::make_shared<SCBSlabLeftRightItem>();
    item->imageName = std::move(imageName);
    item->contentMode = contentMode;
    return item;
}
