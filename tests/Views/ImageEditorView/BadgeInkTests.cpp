// Every badge of the style table keeps the text of its element inside its plain middle: the text's
// ink, drawn as the style sets it over the badge, never reaches the badge's rings, holes or edge.

#include "ViewPixels.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBDecorationPictures.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "platform/core/Random.h"
#include "platform/gfx/Image.h"
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBSlabTextStyle.h"
#include "textstyles/SCBTextStylesManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

namespace {

constexpr double kBox = 300;
constexpr double kScale = 2;

struct RandomScope {
    explicit RandomScope(std::uint64_t seed) {
        core::RandomSource::install(std::make_shared<core::SeededRandom>(seed));
    }
    ~RandomScope() { core::RandomSource::install(nullptr); }
};

// The radius around `centre` (pixels) within which the picture's coverage is the same as at the
// centre: the distance to the nearest pixel that is filled where the centre is clear or clear where
// it is filled.
double clearRadius(const gfx::Image& badge, gfx::Point centre) {
    const bool filled = viewpixels::alpha(badge, int(centre.x), int(centre.y)) >= 128;
    double nearest = std::numeric_limits<double>::infinity();
    for (int y = 0; y < badge.pixelHeight(); ++y)
        for (int x = 0; x < badge.pixelWidth(); ++x)
            if ((viewpixels::alpha(badge, x, y) >= 128) != filled)
                nearest = std::min(nearest, std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y));
    return nearest;
}

} // namespace

TEST(BadgeInk, TextStaysInsideEveryBadgesPlainMiddle) {
    // Each badge once, with the first style that uses it.
    std::map<std::string, std::pair<SCBSlabBadgePtr, SCBSlabTextStylePtr>> badges;
    for (const SCBSlabTextStylePtr& style : SCBTextStylesManager::sharedManager().allPresets())
        for (const SCBSlabBadgePtr& badge : style->badges)
            badges.emplace(badge->imageName, std::pair{badge, style});
    ASSERT_EQ(badges.size(), 25u);

    for (const auto& [name, entry] : badges) {
        for (const char* text :
             {"Double Tap To Edit Text", "Hello There", "Supercalifragilisticexpialidocious"}) {
            SCOPED_TRACE(name + " / " + text);
            RandomScope random(7);
            SCBSlabTextStyleValues values = *entry.second;
            values.badges = {entry.first};
            values.chanceToShowBadge = 100;
            auto style = std::make_shared<const SCBSlabTextStyle>(values);
            auto slab =
                std::make_shared<SCBSlabText>(style, text, kBox, std::vector{gfx::Color::black()}, false);
            auto element = std::make_shared<SCBSlabTextElementView>(gfx::Rect{0, 0, kBox, kBox}, slab);
            element->setDeletable(false);
            element->showSubViewsWithAnimationDuration(0, [] {});
            element->layoutIfNeeded();
            ASSERT_TRUE(element->badgeImageView());
            element->textBorderView()->setBackgroundColor(gfx::Color::clear());
            element->textBorderView()->layer()->setBorderWidth(0);

            const gfx::Size canvas = element->bounds().size;
            element->textBorderView()->setHidden(true);
            const gfx::ImagePtr badge = viewpixels::render(*element, kScale, canvas);
            element->textBorderView()->setHidden(false);
            element->badgeImageView()->setHidden(true);
            const gfx::ImagePtr ink = viewpixels::render(*element, kScale, canvas);
            ASSERT_TRUE(badge && ink);

            const gfx::Rect frame =
                element->badgeImageView()->convertRectTo(element->badgeImageView()->bounds(), element.get());
            const gfx::Point centre{frame.midX() * kScale, frame.midY() * kScale};
            const double radius = clearRadius(*badge, centre);
            // The plain middle holds the text box the table gives, less a pixel of antialiasing.
            EXPECT_GE(radius, entry.first->textAreaScale * frame.width() * kScale / 2 - 2);
            double farthest = 0;
            for (int y = 0; y < ink->pixelHeight(); ++y)
                for (int x = 0; x < ink->pixelWidth(); ++x)
                    if (viewpixels::alpha(*ink, x, y) > 32)
                        farthest = std::max(farthest, std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y));
            ASSERT_GT(farthest, 0);
            EXPECT_LE(farthest, radius + 1);
        }
    }
}
