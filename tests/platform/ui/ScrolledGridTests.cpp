// A phone screen with a three-column grid of picture cells, flicked and drawn frame by frame the
// way a window draws it (kept frame, cells from their pictures), then compared with a whole render
// of the same moment. With SCRIBLO_SCREENSHOTS set to a folder, the frame mid-scroll is saved
// there as collection-scrolled.png.

#include "PixelHelpers.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/TouchSynthesizer.h"
#include "platform/ui/collection/CollectionView.h"
#include "platform/ui/collection/CollectionViewFlowLayout.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "tests/support/ScreenSupport.h"

#include <gtest/gtest.h>

namespace {

// Logical screen size in points; with kScale 2 the rendered frame is 750 by 1624 pixels.
constexpr gfx::Size kPhone{375, 812};
constexpr double kScale = 2;

// Each seed gives a distinct 480 by 360 picture: the gradient colours shift with it, the dark
// ellipse moves 60 right per step and the light disc 30 left.
gfx::ImagePtr photo(int seed) {
    auto image = gfx::Image::create(480, 360).value();
    auto draw = gfx::Context::forImage(image);
    draw->drawLinearGradient(gfx::Gradient::evenlySpaced({gfx::Color(0.15 * seed, 0.35, 0.75),
                                                          gfx::Color(0.95, 0.55 + 0.07 * seed, 0.3)}),
                             {0, 0}, {0, 360});
    draw->setFillColor(gfx::Color(0.12, 0.1 + 0.05 * seed, 0.08));
    draw->fillEllipse({60.0 * seed - 100, 220, 520, 300});
    draw->setFillColor(gfx::Color(1, 0.95, 0.7));
    draw->fillEllipse({330 - 30.0 * seed, 50, 60, 60});
    return image;
}

// Cells have rounded, clipped corners, so both render paths must agree on the clipping as well as
// the picture.
class PhotoCell : public ui::CollectionViewCell {
public:
    explicit PhotoCell(const gfx::Rect& frame)
        : CollectionViewCell(frame) {
        layer()->setCornerRadius(10);
        setClipsToBounds(true);
        contentView()->setBackgroundColor(gfx::Color(0.16, 0.16, 0.2));
        picture->setContentMode(ui::ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        title->setTextColor(gfx::Color::white());
        title->setTextAlignment(txt::TextAlignment::Center);
        contentView()->addSubview(picture);
        contentView()->addSubview(title);
    }
    // The picture fills all but the bottom 24 points and the label sits in a 20-high strip above
    // the cell's bottom edge; for a 123.67-high cell the picture is 99.67 high and the label
    // starts at y 101.67.
    void layoutSubviews() override {
        CollectionViewCell::layoutSubviews();
        picture->setFrame({0, 0, bounds().width(), bounds().height() - 24});
        title->setFrame({4, bounds().height() - 22, bounds().width() - 8, 20});
    }
    std::shared_ptr<ui::ImageView> picture = std::make_shared<ui::ImageView>();
    std::shared_ptr<ui::Label> title = std::make_shared<ui::Label>();
};

class Photos : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
public:
    std::vector<gfx::ImagePtr> pictures{photo(0), photo(1), photo(2), photo(3), photo(4)};
    // Ninety items in three columns make 30 rows of about 124.67 points, much taller than the
    // screen, so the flick has room to run.
    int collectionViewNumberOfItemsInSection(ui::CollectionView&, int) override { return 90; }
    std::shared_ptr<ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& p) override {
        // The cast holds because "Photo" is registered with PhotoCell before any cell is asked
        // for.
        auto cell = std::static_pointer_cast<PhotoCell>(view.dequeueReusableCell("Photo", p));
        // item * 7 % 5 visits all five pictures in each run of five items (0, 2, 4, 1, 3), so
        // neighbouring cells differ.
        cell->picture->setImage(pictures[size_t(p.item * 7 % 5)]);
        cell->title->setText("Photo " + std::to_string(p.item + 1));
        return cell;
    }
};

TEST(ScrolledGrid, AFlickDrawnFrameByFrameMatchesAWholeRender) {
    // Time moves only through clock.advance, so the scroll physics run the same on every test run.
    core::ManualClockScope clock;
    auto root = ui::View::create({{0, 0}, kPhone});
    root->setBackgroundColor(gfx::Color::white());
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    // Three cells plus two 1-point gaps and 1-point insets on each side fill the width exactly: 3
    // × 123.67 + 2 + 2 = 375.
    double side = (kPhone.width - 4) / 3;
    layout->setItemSize({side, side});
    layout->setMinimumLineSpacing(1);
    layout->setMinimumInteritemSpacing(1);
    layout->setSectionInset(gfx::EdgeInsets::uniform(1));
    auto grid = ui::CollectionView::create({{0, 0}, kPhone}, layout);
    grid->setBackgroundColor(gfx::Color::black());
    grid->registerClass<PhotoCell>("Photo");
    auto photos = std::make_shared<Photos>();
    grid->setDataSource(photos);
    grid->setDelegate(photos);
    root->addSubview(grid);
    auto router = ui::TouchRouter::create(root);
    ui::ScreenRenderer screen(kPhone, kScale);

    // Layout runs before each render so the collection view has placed cells for the current
    // offset before the frame is drawn.
    auto drawFrame = [&] {
        root->layoutIfNeeded();
        screen.render(*root->layer());
    };
    drawFrame();
    // A flick up the page, a frame drawn every 1/60 s while the finger moves and after.
    router->touchDown(1, {180, 600});
    // Eight 40-point steps at 60 frames per second move the finger 320 points in 8/60 s, about
    // 2400 points per second, enough to leave the grid coasting.
    for (int i = 1; i <= 8; ++i) {
        clock.advance(1.0 / 60);
        router->touchMove(1, {180, 600.0 - 40 * i});
        drawFrame();
    }
    router->touchUp(1, {180, 280});
    for (int i = 0; i < 20; ++i) {
        clock.advance(1.0 / 60);
        drawFrame();
    }
    // Asserting deceleration keeps the comparison mid-scroll rather than at rest, where the
    // frame-by-frame path is the one being checked.
    ASSERT_TRUE(grid->isDecelerating());
    EXPECT_GT(grid->contentOffset().y, 400);
    // This confirms the incremental path actually reused cell pictures, rather than the test
    // passing on full redraws alone.
    EXPECT_GT(screen.statistics().drawnFromPictures, 10u);

    // The kept frame shows what a whole render of this moment shows (cells within half a pixel).
    auto whole = gfx::Context::create(kPhone, kScale).value();
    // The reference is drawn from scratch into a separate context at the same scale, independent
    // of the kept frame.
    ui::Renderer::render(*root->layer(), *whole);
    const gfx::Image& kept = *screen.frame();
    int far = 0;
    // Sampling every third pixel in both directions checks about a ninth of them: 250 × 542
    // samples here.
    for (int y = 0; y < kept.pixelHeight(); y += 3) {
        for (int x = 0; x < kept.pixelWidth(); x += 3)
            far += !uitest::pixelAt(kept, x, y).near(uitest::pixelAt(*whole->target(), x, y), 48);
    }
    EXPECT_LT(far, kept.pixelWidth() * kept.pixelHeight() / 9 / 100); // under 1% differ noticeably

    testing_support::saveScreenshot(kept, "collection-scrolled");
    // Pending deceleration timers are cancelled so they cannot fire after the test ends.
    core::RunLoop::main().cancelAllTimers();
}

} // namespace
