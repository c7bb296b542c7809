// The home screen: its geometry as tables, then the screen itself on an offscreen phone or tablet as
// the window's root (mode 1) or presented by it (mode 2), with a project store in a temporary home.

#include "content/SCBContentManager.h"
#include "foundation/SCBButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/UIImageExtension.h"
#include "home/SCBBackgroundSelectViewController.h"
#include "home/SCBCropViewController.h"
#include "home/SCBHomeCells.h"
#include "home/SCBInfoViewController.h"
#include "model/SCBProject.h"
#include "model/SCBProjectsManager.h"
#include "model/SCBSharedObject.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/host/OffscreenHost.h"
#include "platform/ui/Layer.h"
#include "platform/ui/alerts/AlertAction.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/collection/CollectionView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/screens/Window.h"
#include "platform/ui/scroll/ScrollView.h"
#include "tests/home/FakePhotoLibrary.h"
#include "tests/home/HomeTestSupport.h"
#include "tests/support/HeldMouseDrag.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScreenSupport.h"
#include "tests/support/StreamedPng.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

using Home = SCBBackgroundSelectViewController;

TEST(HomeGeometry, CellSidesAreNotRounded) {
    EXPECT_DOUBLE_EQ(Home::cellSideForWidth(375, false), 371.0 / 3);
    EXPECT_DOUBLE_EQ(Home::cellSideForWidth(768, true), 761.0 / 6);
    EXPECT_DOUBLE_EQ(Home::cellSideForWidth(414, false), 410.0 / 3);
}

TEST(HomeGeometry, PresetCanvasSizes) {
    const struct {
        SCBCanvasRatio ratio;
        double output;
        gfx::Size expected;
    } cases[] = {
        {{16, 9}, 1600, {1600, 900}},   {{9, 16}, 1600, {900, 1600}},
        {{1, 1}, 1600, {1600, 1600}},   {{3, 2}, 1600, {1600, 1600.0 / 3 * 2}},
        {{16, 9}, 1000, {1000, 562.5}}, {{9, 16}, 1000, {562.5, 1000}},
        {{1, 1}, 1000, {1000, 1000}},   {{3, 2}, 1000, {1000, 1000.0 / 3 * 2}},
    };
    for (const auto& c : cases) {
        const gfx::Size size = Home::presetCanvasSize(c.ratio, c.output);
        EXPECT_DOUBLE_EQ(size.width, c.expected.width) << c.ratio.width << ":" << c.ratio.height;
        EXPECT_DOUBLE_EQ(size.height, c.expected.height) << c.ratio.width << ":" << c.ratio.height;
    }
    // The blank-image maker rounds 1066.67 up to whole pixels.
    auto blank = createBlankImageWithSize(Home::presetCanvasSize({3, 2}, 1600));
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->pixelWidth(), 1600);
    EXPECT_EQ(blank->pixelHeight(), 1067);
}

TEST(HomeRecord, TheModeDecidesWhereTheOptionIsKept) {
    auto& defaults = core::UserDefaults::standard();
    defaults.remove("OpeningBackgroundOption");
    Home start(1, 4, nullptr);
    ASSERT_TRUE(start.sharedObject);
    EXPECT_EQ(start.sharedObject->startingBackgroundOption, 4);
    EXPECT_EQ(start.sharedObject->editingBackgroundOption, 4);
    EXPECT_EQ(defaults.integerForKey("OpeningBackgroundOption"), 4);
    EXPECT_EQ(start.stockImagePagingPageNumber, 1);
    EXPECT_TRUE(start.firstLaunch);
    EXPECT_TRUE(start.canvasOptionsArray.empty());
    EXPECT_TRUE(start.backgroundColorsArray.empty());

    auto shared = std::make_shared<SCBSharedObject>();
    shared->startingBackgroundOption = 3;
    Home picker(2, 2, shared);
    EXPECT_EQ(picker.sharedObject, shared);
    EXPECT_EQ(shared->startingBackgroundOption, 3);
    EXPECT_EQ(shared->editingBackgroundOption, 2);
    EXPECT_EQ(defaults.integerForKey("OpeningBackgroundOption"), 4);
}

// A new design gets a record of its own with only the home screen's background fields: what the
// previous design wrote (filter, overlay, texts) stays with it.
TEST(HomeRecord, ANewDesignStartsWithAFreshRecord) {
    Home home(1, 5, nullptr);
    home.sharedObject->filterName = "Sepia";
    home.sharedObject->overlayName = "Stars";
    home.sharedObject->sharedTextObjectsArray.push_back(std::make_shared<SCBSharedTextObject>());
    home.sharedObject->stockImagesSource = SCBStockImagesSourcePixabay;
    home.sharedObject->bundleBackgroundObjectId = "42";
    home.sharedObject->transparent = true;
    auto record = home.sharedObjectForNewDesign();
    ASSERT_NE(record, home.sharedObject);
    const SCBSharedObject blank;
    EXPECT_EQ(record->filterName, blank.filterName);
    EXPECT_EQ(record->overlayName, blank.overlayName);
    EXPECT_TRUE(record->sharedTextObjectsArray.empty());
    EXPECT_EQ(record->startingBackgroundOption, 5);
    EXPECT_EQ(record->editingBackgroundOption, 5);
    EXPECT_EQ(record->stockImagesSource, SCBStockImagesSourcePixabay);
    EXPECT_EQ(record->bundleBackgroundObjectId, "42");
    EXPECT_TRUE(record->transparent);
}

struct Receiver : SCBBackgroundSelectViewControllerDelegate {
    std::vector<gfx::ImagePtr> images;
    void backgroundSelectViewControllerSelectedImage(Home&, const gfx::ImagePtr& i) override {
        images.push_back(i);
    }
};

// A home screen that counts its appearances.
class CountingHome : public Home {
public:
    using Home::Home;
    int willAppear = 0, didAppear = 0;
    void viewWillAppear(bool animated) override {
        ++willAppear;
        Home::viewWillAppear(animated);
    }
    void viewDidAppear(bool animated) override {
        ++didAppear;
        Home::viewDidAppear(animated);
    }
};

class HomeScreenTest : public ::testing::Test {
protected:
    testing_support::TempDir folder;
    testing_support::ScopedEnv env{"SCRIBLO_HOME", folder.path().string()};
    core::ManualClockScope clock;
    std::unique_ptr<host::OffscreenHost> screen;
    std::shared_ptr<CountingHome> home;

    // MY PHOTOS opens an empty library held in memory, never the Pictures folder of the machine.
    HomeScreenTest() {
        services::PhotoLibrary::setShared(std::make_shared<home_testing::FakePhotoLibrary>());
    }
    void SetUp() override { registerModelArchiveClasses(); }
    ~HomeScreenTest() override {
        ui::ProgressHUD::dismiss();
        if (screen) screen->window()->setRootViewController(nullptr);
        core::RunLoop::main().cancelAllTimers();
        services::PhotoLibrary::setShared(nullptr);
    }

    void start(std::int32_t option, host::ScreenProfile profile = host::ScreenProfile::phone()) {
        home_testing::replaceScreen(screen, profile);
        home = std::make_shared<CountingHome>(1, option, nullptr);
        screen->setRootViewController(home);
        settle();
        testing_support::runBackgroundAndMain(); // the list of projects
    }
    void settle() { home_testing::settle(*screen); }
    // The list of projects, read on the background queue.
    void listProjects() {
        home->loadAndShowProjects();
        testing_support::runBackgroundAndMain();
    }
    std::shared_ptr<Home> presentPicker(std::int32_t option, const std::shared_ptr<Receiver>& receiver) {
        auto picker = std::make_shared<Home>(2, option, home->sharedObject);
        picker->delegate = receiver;
        EXPECT_TRUE(home->presentViewController(picker, false));
        settle();
        return picker;
    }
    void tap(const ui::View& view) { home_testing::tap(*screen, view); }
    void select(Home& screenOfGrid, ui::CollectionView& grid, int item) {
        screenOfGrid.collectionViewDidSelectItemAtIndexPath(grid, ui::IndexPath::forItem(item, 0));
    }
    std::shared_ptr<SCBCropViewController> crop() {
        auto* shown = home->presentedViewController();
        return shown ? std::dynamic_pointer_cast<SCBCropViewController>(shown->shared_from_this()) : nullptr;
    }
    std::shared_ptr<SCBProjectEditViewController> editor() {
        auto* shown = home->presentedViewController();
        return shown ? std::dynamic_pointer_cast<SCBProjectEditViewController>(shown->shared_from_this())
                     : nullptr;
    }
    std::shared_ptr<ui::AlertController> alert(ui::ViewController& on) {
        auto* shown = on.presentedViewController();
        return shown ? std::dynamic_pointer_cast<ui::AlertController>(shown->shared_from_this()) : nullptr;
    }
    // The action's answer, also once the work it started on the background queue (Edit reads the
    // project there) has come back.
    void choose(ui::AlertController& sheet, const std::string& title) {
        for (const auto& action : sheet.actions())
            if (action->title() == title) {
                sheet.chooseAction(action);
                screen->runFor(1);
                core::WorkerPool::shared().waitIdle();
                screen->runFor(1);
                return;
            }
        ADD_FAILURE() << "no action " << title;
    }
    SCBProjectPtr saveProject(bool withBackground = true) {
        auto project = SCBProjectsManager::createProject();
        EXPECT_TRUE(project);
        project->sharedObject = std::make_shared<SCBSharedObject>();
        project->thumbnailImage = imageFromColor(gfx::Color{0.2, 0.5, 0.8, 1}, {40, 30});
        if (withBackground)
            project->backgroundImage = imageFromColor(gfx::Color{0.8, 0.5, 0.2, 1}, {160, 120});
        SCBProjectsManager::saveProject(project, {});
        SCBProjectsManager::waitUntilAllWritesFinish();
        core::RunLoop::main().runUntilIdle();
        clock.advance(1);
        return project;
    }
};

// Opening option -> selected tab and page, in both modes; a number that is no tab selects nothing.
TEST_F(HomeScreenTest, TheOpeningOptionSelectsItsTabAndPage) {
    const struct {
        std::int32_t mode, option;
        int slot; // -1: none
    } cases[] = {{1, 5, 0},  {1, 1, 1},  {1, 2, 2}, {1, 3, 3}, {1, 4, 4},
                 {1, 0, -1}, {1, 7, -1}, {2, 2, 2}, {2, 3, 3}, {2, 4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.option));
        start(c.mode == 1 ? c.option : 5);
        std::shared_ptr<Home> subject = home;
        auto receiver = std::make_shared<Receiver>();
        if (c.mode == 2) subject = presentPicker(c.option, receiver);
        const double width = subject->view()->bounds().width();
        auto bar = subject->backgroundOptionSelectionView->frame();
        if (c.slot < 0) {
            EXPECT_EQ(subject->selectedBackgroundOptionButton, nullptr);
            EXPECT_EQ(bar.width(), 0);
            EXPECT_EQ(bar.x(), 0);
            EXPECT_EQ(subject->backgroundOptionsScrollView->contentOffset().x, 0);
            EXPECT_TRUE(subject->stockImagesButton->isSelected()); // the look it was built with
            continue;
        }
        auto button = subject->buttonForBackgroundOption(c.option);
        EXPECT_EQ(subject->selectedBackgroundOptionButton, button);
        EXPECT_TRUE(button->isSelected());
        // The tab titles keep the buttons' own 16-point font.
        ASSERT_TRUE(button->titleLabel()->font());
        EXPECT_EQ(button->titleLabel()->font()->pointSize(), 16);
        EXPECT_EQ(subject->selectedBackgroundOption, c.option);
        EXPECT_DOUBLE_EQ(bar.x(), button->frame().x());
        EXPECT_DOUBLE_EQ(bar.width(), button->frame().width());
        EXPECT_DOUBLE_EQ(subject->backgroundOptionsScrollView->contentOffset().x, c.slot * width);
        if (c.mode == 2) {
            EXPECT_EQ(subject->projectsButton->frame().width(), 0);
            EXPECT_EQ(subject->canvasButton->frame().width(), 0);
            EXPECT_TRUE(subject->projectsContainerView->isHidden());
            EXPECT_DOUBLE_EQ(subject->myPhotosContainerView->frame().x(), 2 * width);
        }
    }
}

// Every tap stores the tab (mode 1); the tab row centres the tapped tab without clamping; a
// repeated tap returns a grid to its start.
TEST_F(HomeScreenTest, TappingTabs) {
    start(3);
    auto& defaults = core::UserDefaults::standard();
    const struct {
        std::shared_ptr<SCBButton> Home::*button;
        std::int32_t option;
    } taps[] = {{&Home::colorsButton, 4},
                {&Home::projectsButton, 5},
                {&Home::canvasButton, 1},
                {&Home::stockImagesButton, 3}};
    for (const auto& t : taps) {
        auto button = (*home).*t.button;
        // A tab scrolled out of the row is reached by scrolling it back first: its action.
        button->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
        screen->runFor(0.5);
        EXPECT_EQ(home->selectedBackgroundOption, t.option);
        EXPECT_EQ(defaults.integerForKey("OpeningBackgroundOption"), t.option);
        EXPECT_EQ(home->sharedObject->startingBackgroundOption, t.option);
        EXPECT_EQ(home->sharedObject->editingBackgroundOption, t.option);
        const double row = home->optionButtonsScrollView->bounds().width();
        EXPECT_DOUBLE_EQ(home->optionButtonsScrollView->contentOffset().x,
                         button->frame().x() + button->frame().width() / 2 - row / 2);
    }
    // The first tab scrolls the row before its start.
    home->projectsButton->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    screen->runFor(0.5);
    EXPECT_LT(home->optionButtonsScrollView->contentOffset().x, 0);

    // Repeated tap on COLORS: back to the first row.
    home->colorsButton->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    screen->runFor(0.5);
    auto grid = home->backgroundColorsCollectionView;
    ASSERT_GT(grid->numberOfItemsInSection(0), 30);
    grid->setContentOffset({0, 600});
    tap(*home->colorsButton);
    screen->runFor(1);
    EXPECT_LT(grid->contentOffset().y, 1);
    // On an empty grid only the offset is reset.
    home->stockImagesButton->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    screen->runFor(0.5);
    home->stockImagesCollectionView->setContentOffset({0, 40});
    tap(*home->stockImagesButton);
    screen->runFor(0.5);
    EXPECT_EQ(home->stockImagesCollectionView->contentOffset().y, 0);
}

// The tab row scrolls under a drag that begins on a tab pressed a moment before the pointer moves,
// as a mouse's press usually is: a tab beyond the edge of the screen comes into view, and the tab
// the drag began on is not chosen. A click on the tab that came into view chooses it.
TEST_F(HomeScreenTest, TheTabRowScrollsUnderADragThatBeginsOnAHeldTab) {
    // MY PHOTOS, selected at the start, is centred in the row: PROJECTS lies before the left edge,
    // COLORS past the right one.
    const struct {
        double width;
        std::shared_ptr<SCBButton> Home::*pressed;
        double drag;
        std::shared_ptr<SCBButton> Home::*reached;
        std::int32_t reachedOption;
    } cases[] = {
        {375, &Home::stockImagesButton, -150, &Home::colorsButton, 4},
        {320, &Home::canvasButton, 150, &Home::projectsButton, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        host::ScreenProfile profile = host::ScreenProfile::phone();
        profile.size = {c.width, 568};
        start(2, profile);
        const ui::ScrollView& row = *home->optionButtonsScrollView;
        const SCBButton& reached = *((*home).*c.reached);
        const auto shown = [&] {
            return reached.frame().minX() >= row.contentOffset().x - 0.5 &&
                   reached.frame().maxX() <= row.contentOffset().x + row.bounds().width() + 0.5;
        };
        ASSERT_FALSE(shown());

        // Pressed on a tab for a third of a second, then dragged sideways.
        const ui::View& pressed = *((*home).*c.pressed);
        testing_support::heldMouseDrag(
            *screen, pressed.convertPointTo(pressed.bounds().center(), screen->window().get()), {c.drag, 0});
        screen->runFor(1);
        EXPECT_TRUE(shown()) << "offset " << row.contentOffset().x;
        EXPECT_EQ(home->selectedBackgroundOption, 2) << "the drag chose no tab";

        tap(reached);
        screen->runFor(0.5);
        EXPECT_EQ(home->selectedBackgroundOption, c.reachedOption);
    }
}

TEST_F(HomeScreenTest, GridsCountTheirItems) {
    start(5);
    saveProject();
    saveProject();
    listProjects();
    EXPECT_EQ(home->projectsCollectionView->numberOfItemsInSection(0), 2);
    // The catalogue's first ratio keeps the picture; it is no preset.
    std::vector<SCBCanvasOption> ratios;
    SCBContentManager::getCanvasOptionsWithCompletionBlock(
        [&](std::vector<SCBCanvasOption> options, std::optional<core::Error>) { ratios = options; });
    ASSERT_FALSE(ratios.empty());
    EXPECT_EQ(home->canvasOptionsCollectionView->numberOfItemsInSection(0), int(ratios.size()) - 1);
    EXPECT_EQ(home->backgroundColorsCollectionView->numberOfItemsInSection(0),
              int(home->backgroundColorsArray.size()) + 1);
    EXPECT_EQ(home->myPhotosCollectionView->numberOfItemsInSection(0), 0);
    // Only the stock grid has a footer, while a search pages.
    auto& layout = *home->stockImagesCollectionView->collectionViewLayout();
    const struct {
        std::int32_t source;
        bool paging;
        double height;
    } footers[] = {{1, true, 0}, {2, false, 0}, {2, true, 50}, {3, true, 50}};
    for (const auto& f : footers) {
        home->activeStockImagesSource = f.source;
        home->stockImagePagingInProgress = f.paging;
        EXPECT_EQ(home->collectionViewLayoutReferenceSizeForFooterInSection(*home->stockImagesCollectionView,
                                                                            layout, 0)
                      ->height,
                  f.height);
        EXPECT_EQ(home->collectionViewLayoutReferenceSizeForFooterInSection(
                          *home->backgroundColorsCollectionView, layout, 0)
                      ->height,
                  0);
    }
    // Cell sides on this phone.
    home->backgroundColorsCollectionView->layoutIfNeeded();
    auto cell = home->backgroundColorsCollectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0));
    ASSERT_TRUE(cell);
    EXPECT_DOUBLE_EQ(cell->frame().width(), 371.0 / 3);
    EXPECT_DOUBLE_EQ(cell->frame().x(), 2 + 371.0 / 3); // the second column
}

// A touch on the progress indicator: a stock download is cancelled once, a library download only
// forgotten, nothing else happens otherwise.
TEST_F(HomeScreenTest, ProgressIndicatorTaps) {
    start(3);
    int cancels = 0;
    home->cancelStockDownload = [&] { ++cancels; };
    const struct {
        std::int32_t type;
        bool cancelled;
        int cancels;
    } cases[] = {{0, false, 0}, {1, true, 1}, {2, false, 0}};
    for (const auto& c : cases) {
        cancels = 0;
        home->downloadCancelled = false;
        home->currentContentDownloadType = c.type;
        core::NotificationCenter::defaultCenter().post(ui::ProgressHUD::kDidTouchDownInsideNotification,
                                                       ui::ProgressHUD::shared().get());
        core::NotificationCenter::defaultCenter().post(ui::ProgressHUD::kDidTouchDownInsideNotification,
                                                       ui::ProgressHUD::shared().get());
        EXPECT_EQ(home->currentContentDownloadType, 0) << c.type;
        EXPECT_EQ(home->downloadCancelled, c.cancelled) << c.type;
        EXPECT_EQ(cancels, c.cancels) << c.type;
    }
}

// Colour tiles: a solid opaque picture of the output size; the transparent tile gives no picture in
// mode 1 (the crop screen makes the canvas) and a clear one in mode 2. Mode 1 shows the crop screen
// and selects PROJECTS behind it.
TEST_F(HomeScreenTest, ColourTilesAndTheHandOff) {
    start(4);
    ASSERT_GT(home->backgroundColorsArray.size(), 2u);
    const gfx::Size output = SCBConstants::getOutPutResolutionSize();
    home->sharedObject->transparent = true;
    select(*home, *home->backgroundColorsCollectionView, 2);
    auto shown = crop();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(shown->initialImage);
    EXPECT_EQ(shown->initialImage->pixelWidth(), int(output.width));
    EXPECT_EQ(shown->initialImage->pixelHeight(), int(output.height));
    const gfx::Color expected = home->backgroundColorsArray[1];
    for (auto [x, y] : {std::pair{0, 0}, {int(output.width) - 1, int(output.height) - 1}, {800, 400}}) {
        const gfx::Color pixel = shown->initialImage->colorAt(x, y);
        EXPECT_NEAR(pixel.red, expected.red, 1.0 / 255);
        EXPECT_NEAR(pixel.green, expected.green, 1.0 / 255);
        EXPECT_NEAR(pixel.blue, expected.blue, 1.0 / 255);
        EXPECT_EQ(pixel.alpha, 1);
    }
    EXPECT_FALSE(home->sharedObject->transparent);
    EXPECT_FALSE(shown->showExplanationLabel);
    screen->runFor(0.5);
    EXPECT_EQ(home->selectedBackgroundOption, 5);
    EXPECT_EQ(core::UserDefaults::standard().integerForKey("OpeningBackgroundOption"), 5);
    EXPECT_EQ(home->sharedObject->startingBackgroundOption, 5);
    home->dismissViewControllerAnimated(false);
    screen->runFor(0.5);

    // The transparent tile in mode 1.
    tap(*home->colorsButton);
    screen->runFor(0.5);
    select(*home, *home->backgroundColorsCollectionView, 0);
    ASSERT_TRUE(crop());
    EXPECT_TRUE(home->sharedObject->transparent);
    EXPECT_TRUE(crop()->initialImage); // the crop screen's own clear canvas
    home->dismissViewControllerAnimated(false);
    screen->runFor(0.5);

    // In mode 2 the delegate gets the picture and the picker closes.
    auto receiver = std::make_shared<Receiver>();
    auto picker = presentPicker(4, receiver);
    select(*picker, *picker->backgroundColorsCollectionView, 0);
    screen->runFor(1);
    ASSERT_EQ(receiver->images.size(), 1u);
    ASSERT_TRUE(receiver->images[0]);
    EXPECT_EQ(receiver->images[0]->pixelWidth(), int(output.width));
    EXPECT_EQ(receiver->images[0]->colorAt(10, 10).alpha, 0);
    EXPECT_EQ(home->presentedViewController(), nullptr);
    EXPECT_FALSE(ui::ProgressHUD::isVisible());
}

// A double tap on a colour in mode 2 gives one picture: the picker is leaving after the first.
TEST_F(HomeScreenTest, ADoubleTapInThePickerHandsOverOnce) {
    start(5);
    auto receiver = std::make_shared<Receiver>();
    auto picker = presentPicker(4, receiver);
    auto cell = picker->backgroundColorsCollectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(3, 0));
    ASSERT_TRUE(cell);
    tap(*cell);
    tap(*cell);
    screen->runFor(1);
    EXPECT_EQ(receiver->images.size(), 1u);
    EXPECT_EQ(home->presentedViewController(), nullptr);
}

// Appearance callbacks come back when a full-screen screen closes, not after an alert.
TEST_F(HomeScreenTest, AppearancesFollowFullScreenScreensOnly) {
    start(3);
    EXPECT_EQ(home->willAppear, 1);
    EXPECT_EQ(home->didAppear, 1);
    EXPECT_FALSE(home->firstLaunch);

    auto sheet = ui::AlertController::create(std::nullopt, std::string("?"), ui::AlertControllerStyle::Alert);
    sheet->addAction(ui::AlertAction::create(std::string("OK"), ui::AlertActionStyle::Default));
    ASSERT_TRUE(home->presentViewController(sheet, true));
    screen->runFor(1);
    choose(*sheet, "OK");
    EXPECT_EQ(home->willAppear, 1);
    EXPECT_EQ(home->didAppear, 1);

    // The info button opens the info card; closing it brings no appearance either.
    tap(*home->infoButton);
    screen->runFor(1);
    ASSERT_TRUE(dynamic_cast<SCBInfoViewController*>(home->presentedViewController()));
    home->dismissViewControllerAnimated(true);
    screen->runFor(1);
    EXPECT_EQ(home->presentedViewController(), nullptr);
    EXPECT_EQ(home->willAppear, 1);
    EXPECT_EQ(home->didAppear, 1);

    home->processImage(imageFromColor(gfx::Color::white(), {1600, 1200}), true);
    screen->runFor(0.5);
    ASSERT_TRUE(crop());
    EXPECT_TRUE(crop()->showExplanationLabel);
    home->dismissViewControllerAnimated(true);
    screen->runFor(1);
    EXPECT_EQ(home->willAppear, 2);
    EXPECT_EQ(home->didAppear, 2);
}

// PROJECTS when the projects cannot be read at all (a file in the folder's place; a folder its user
// may not read): the page says so and why, not that there are none, and a tap reads them again,
// which shows them once they can be read. (It said "You don't have any past projects.")
TEST_F(HomeScreenTest, ProjectsThatCannotBeReadAreNotShownAsNone) {
    const auto folder = SCBConstants::getApplicationProjectsDirectory();
    std::filesystem::create_directories(folder.parent_path());
    testing_support::writeFile(folder, "");
    start(5);
    EXPECT_FALSE(home->noProjectsButton->isHidden());
    const std::string said = home->noProjectsButton->titleLabel()->text();
    EXPECT_NE(said.find("Your projects cannot be read: "), std::string::npos) << said;
    EXPECT_NE(said.find(folder.string()), std::string::npos) << said;
    EXPECT_EQ(said.find("past projects"), std::string::npos) << said;
    testing_support::saveScreenshot(*screen->window(), "home-projects-unreadable");

    std::filesystem::remove(folder);
    saveProject();
    tap(*home->noProjectsButton);
    testing_support::runBackgroundAndMain();
    EXPECT_FALSE(editor()) << "a new design instead of reading again";
    EXPECT_TRUE(home->noProjectsButton->isHidden());
    EXPECT_EQ(home->projectsArray.size(), 1u);
}

// PROJECTS: the no-projects button until a project exists; Delete asks first; Duplicate puts the
// copy first; a project without its background picture opens nothing.
TEST_F(HomeScreenTest, ProjectsTab) {
    start(5);
    EXPECT_FALSE(home->noProjectsButton->isHidden());
    EXPECT_TRUE(home->projectsCollectionView->isHidden());
    auto first = saveProject();
    listProjects();
    EXPECT_TRUE(home->noProjectsButton->isHidden());
    EXPECT_FALSE(home->projectsCollectionView->isHidden());
    screen->runFor(0.1);
    home->projectsCollectionView->layoutIfNeeded();
    testing_support::runBackgroundAndMain(); // the thumbnails, decoded on the workers

    auto& grid = *home->projectsCollectionView;
    auto openSheet = [&] {
        select(*home, grid, 0);
        screen->runFor(1);
        auto sheet = alert(*home);
        EXPECT_TRUE(sheet);
        return sheet;
    };
    auto sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(testing_support::alertActionTitles(sheet.get()),
              (std::vector<std::string>{"Edit", "Duplicate", "Delete", "Cancel"}));
    auto cell = grid.cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->layer()->borderWidth(), 2);
    choose(*sheet, "Cancel");
    EXPECT_EQ(cell->layer()->borderWidth(), 0);

    // A tile scrolled off screen lets go of its thumbnail (the grid keeps it for reuse); shown
    // again, the tile has it back, the same picture, not decoded again.
    auto tile = std::dynamic_pointer_cast<SCBProjectCell>(cell);
    ASSERT_TRUE(tile);
    const gfx::ImagePtr thumbnail = tile->imageView->image();
    EXPECT_TRUE(thumbnail);
    grid.setContentOffset({0, 5000});
    grid.layoutIfNeeded();
    EXPECT_FALSE(grid.cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
    EXPECT_FALSE(tile->imageView->image());
    grid.setContentOffset({0, 0});
    grid.layoutIfNeeded();
    testing_support::runBackgroundAndMain(); // the thumbnails, decoded on the workers
    auto shown =
        std::dynamic_pointer_cast<SCBProjectCell>(grid.cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->imageView->image(), thumbnail);

    // Duplicate: the project read and checked on the background queue, copied on the store's, then
    // listed again.
    choose(*openSheet(), "Duplicate");
    testing_support::runBackgroundAndMain();
    SCBProjectsManager::waitUntilAllWritesFinish();
    testing_support::runBackgroundAndMain();
    screen->runFor(0.5);
    ASSERT_EQ(home->projectsArray.size(), 2u);
    EXPECT_NE(home->projectsArray[0]->projectID, first->projectID);
    EXPECT_EQ(home->projectsArray[1]->projectID, first->projectID);

    // Delete, No then Yes.
    choose(*openSheet(), "Delete");
    auto confirm = alert(*home);
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->message(), "Are you sure you want to delete this project?");
    choose(*confirm, "No");
    EXPECT_EQ(home->projectsArray.size(), 2u);
    choose(*openSheet(), "Delete");
    choose(*alert(*home), "Yes");
    ASSERT_EQ(home->projectsArray.size(), 1u);
    EXPECT_EQ(home->projectsArray[0]->projectID, first->projectID);

    // A missing or damaged background picture: said so, nothing opens.
    const auto background =
        *SCBConstants::getProjectPathWithProjectID(first->projectID) / "backgroundImage.png";
    for (const char* damage : {"", "not a picture"}) {
        std::filesystem::remove(background);
        if (*damage) testing_support::writeFile(background, damage);
        choose(*openSheet(), "Edit");
        EXPECT_EQ(home->presentedViewController(), nullptr);
        EXPECT_TRUE(ui::ProgressHUD::isVisible());
        EXPECT_EQ(ui::ProgressHUD::shared()->statusLabel()->text(),
                  *damage ? "Cannot get data" : "File not found");
    }
}

// The keys on a project's sheet and on the question whether to delete it, sent as the window sends
// them: Return answers the button drawn in bold (Cancel, then No), never Delete or Yes; Escape
// answers the same; a Return held down since before the question came up answers nothing. The
// project stays.
TEST_F(HomeScreenTest, ReturnAndEscapeNeverDeleteAProject) {
    start(5);
    const auto project = saveProject();
    listProjects();
    screen->runFor(0.1);
    auto press = [&](ui::Key key, bool repeat = false) {
        screen->input().keyDown({key, 0, ui::KeyModifiers::None, repeat});
        screen->runFor(1);
    };
    for (ui::Key key : {ui::Key::Return, ui::Key::Escape}) {
        SCOPED_TRACE(key == ui::Key::Return ? "Return" : "Escape");
        select(*home, *home->projectsCollectionView, 0);
        screen->runFor(1);
        ASSERT_TRUE(alert(*home));
        press(key);
        EXPECT_FALSE(alert(*home)) << "the sheet's Cancel";

        select(*home, *home->projectsCollectionView, 0);
        screen->runFor(1);
        choose(*alert(*home), "Delete");
        auto question = alert(*home);
        ASSERT_TRUE(question);
        ASSERT_EQ(question->message(), "Are you sure you want to delete this project?");
        press(ui::Key::Return, true);
        press(ui::Key::Escape, true);
        EXPECT_EQ(alert(*home), question) << "a key held down since before answers nothing";
        press(key);
        EXPECT_FALSE(alert(*home)) << "No";
        SCBProjectsManager::waitUntilAllWritesFinish();
        ASSERT_EQ(home->projectsArray.size(), 1u);
        EXPECT_EQ(SCBProjectsManager::loadProjects().size(), 1u);
        EXPECT_EQ(home->projectsArray[0]->projectID, project->projectID);
    }
}

// Project thumbnails of any size cost the main thread nothing: a grid of projects whose thumbnail
// files are 3000 x 3000 pictures of 16 bits a channel (36 MB each when decoded whole) lays its cells
// out empty at once, and each shows its picture when the workers have decoded it, at the cell's
// size in pixels, holding little more than that while they decode. Before, every cell decoded its
// whole file on the main thread as it was laid out.
TEST_F(HomeScreenTest, OversizedProjectThumbnailsAreDecodedOnTheWorkersAtTheCellsSize) {
    start(5);
    const auto gradient = [](uint32_t, uint32_t y) { return y / 12 * 0x010101u; };
    const auto oversized = testing_support::streamedPng(3000, 3000, false, gradient, 16);
    constexpr int kProjects = 4;
    for (int i = 0; i < kProjects; ++i) {
        auto project = saveProject();
        testing_support::writeFile(*SCBConstants::getProjectPathWithProjectID(project->projectID) /
                                       "thumbnailImage.png",
                                   std::string(oversized.begin(), oversized.end()));
    }
    auto& budget = gfx::DecodeBudget::shared();
    budget.resetPeak();
    listProjects();
    auto& grid = *home->projectsCollectionView;
    grid.layoutIfNeeded();
    auto tile = [&](int item) {
        return std::dynamic_pointer_cast<SCBProjectCell>(
            grid.cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0)));
    };
    for (int item = 0; item < kProjects; ++item) {
        ASSERT_TRUE(tile(item)) << item;
        EXPECT_FALSE(tile(item)->imageView->image()) << item << " was decoded on the main thread";
    }
    testing_support::runBackgroundAndMain(); // the thumbnails, decoded on the workers
    const int side = int(std::ceil(home->cellDimensionSize * core::SystemInfo::shared().screenScale()));
    for (int item = 0; item < kProjects; ++item) {
        const gfx::ImagePtr image = tile(item)->imageView->image();
        ASSERT_TRUE(image) << item;
        EXPECT_EQ(image->pixelWidth(), side) << item;
        EXPECT_EQ(image->pixelHeight(), side) << item;
    }
    EXPECT_LT(budget.peak(), 4u << 20); // the cells' pictures and a row each, not 36 MB a file
}

// A window of another size lays every grid out again in three columns of cells as wide as the
// new width allows, whichever tab shows.
TEST_F(HomeScreenTest, AResizedWindowLaysEveryGridOutAgain) {
    start(5);
    for (int i = 0; i < 4; ++i)
        saveProject();
    listProjects();
    settle();
    const struct {
        const char* name;
        std::shared_ptr<ui::CollectionView> grid;
    } grids[] = {{"projects", home->projectsCollectionView},
                 {"presets", home->canvasOptionsCollectionView},
                 {"colours", home->backgroundColorsCollectionView}};
    for (const gfx::Size size : {gfx::Size{700, 600}, gfx::Size{320, 480}, gfx::Size{375, 812}}) {
        screen->resize(size);
        settle();
        const double side = Home::cellSideForWidth(size.width, false);
        for (const auto& [name, grid] : grids) {
            SCOPED_TRACE(testing::Message() << name << " at " << size.width << " x " << size.height);
            grid->layoutIfNeeded();
            const auto cells = grid->visibleCells();
            ASSERT_GE(cells.size(), 3u);
            std::vector<double> firstRow;
            for (const auto& cell : cells) {
                EXPECT_NEAR(cell->frame().width(), side, 1e-6);
                EXPECT_NEAR(cell->frame().height(), side, 1e-6);
                if (cell->frame().minY() < side / 2) firstRow.push_back(cell->frame().minX());
            }
            std::sort(firstRow.begin(), firstRow.end());
            ASSERT_EQ(firstRow.size(), 3u);
            for (int column = 0; column < 3; ++column)
                EXPECT_NEAR(firstRow[std::size_t(column)], 1 + column * (side + 1), 1e-6);
        }
        if (size.width == 700) testing_support::saveScreenshot(*screen->window(), "home-projects-700x600");
    }
}

// Mode 1 (PROJECTS, PRESETS, COLORS) and mode 2, on a phone and a tablet, to look at.
TEST_F(HomeScreenTest, Screenshots) {
    if (!testing_support::screenshotsWanted()) GTEST_SKIP();
    for (auto [profile, device] :
         {std::pair{host::ScreenProfile::phone(), "phone"}, {host::ScreenProfile::tablet(), "tablet"}}) {
        start(5, profile);
        saveProject();
        saveProject();
        listProjects();
        settle();
        testing_support::saveScreenshot(*screen->window(), std::string("home-projects-") + device);
        home->canvasButton->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
        settle();
        testing_support::saveScreenshot(*screen->window(), std::string("home-presets-") + device);
        home->colorsButton->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
        settle();
        testing_support::saveScreenshot(*screen->window(), std::string("home-colors-") + device);
        auto receiver = std::make_shared<Receiver>();
        presentPicker(4, receiver);
        settle();
        testing_support::saveScreenshot(*screen->window(), std::string("home-picker-") + device);
        home->dismissViewControllerAnimated(false);
        screen->runFor(0.5);
        for (const auto& p : SCBProjectsManager::loadProjects())
            SCBProjectsManager::deleteProjectWithID(p->projectID);
    }
}

} // namespace

namespace {

// The editor opened from each road: the no-projects button and a preset on a clear canvas, the
// crop result, a saved project; every new design with a record of its own, and a save reported by
// the editor shows the grid in place of the no-projects button.
TEST_F(HomeScreenTest, EveryRoadOpensTheEditor) {
    start(5);
    auto close = [&] {
        home->dismissViewControllerAnimated(false);
        screen->runFor(0.5);
    };
    tap(*home->noProjectsButton);
    core::WorkerPool::shared().waitIdle(); // the canvas
    screen->runFor(1);
    auto first = editor();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->initialImage);
    EXPECT_EQ(first->initialImage->pixelWidth(), 1600);
    EXPECT_EQ(first->initialImage->colorAt(5, 5).alpha, 0);
    EXPECT_NE(first->sharedObject, home->sharedObject);
    EXPECT_TRUE(first->sharedObject->transparent);
    EXPECT_EQ(first->sharedObject->startingBackgroundOption, 5);
    first->sharedObject->filterName = "Sepia";
    close();

    // A preset: 3:2 at 1600 wide.
    home->canvasButton->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    screen->runFor(0.5);
    int preset = -1;
    for (size_t i = 0; i < home->canvasOptionsArray.size(); ++i)
        if (home->canvasOptionsArray[i].ratio == SCBCanvasRatio{3, 2}) preset = int(i);
    ASSERT_GE(preset, 0);
    select(*home, *home->canvasOptionsCollectionView, preset);
    core::WorkerPool::shared().waitIdle();
    screen->runFor(1);
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->initialImage->pixelWidth(), 1600);
    EXPECT_EQ(editor()->initialImage->pixelHeight(), 1067);
    EXPECT_EQ(editor()->sharedObject->startingBackgroundOption, 1);
    close();

    // The crop result: the crop screen goes, the editor comes, with a record free of the filter.
    home->colorsButton->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    screen->runFor(0.5);
    select(*home, *home->backgroundColorsCollectionView, 3);
    screen->runFor(0.5);
    auto shownCrop = crop();
    ASSERT_TRUE(shownCrop);
    home->cropViewControllerDidFinishCroppingWithImage(*shownCrop, shownCrop->initialImage);
    screen->runFor(1.5);
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->initialImage, shownCrop->initialImage);
    EXPECT_EQ(editor()->sharedObject->filterName, SCBSharedObject().filterName);
    EXPECT_FALSE(editor()->sharedObject->transparent);

    // A save reported by the editor swaps the no-projects button for the grid.
    EXPECT_FALSE(home->noProjectsButton->isHidden());
    auto project = saveProject();
    home->projectEditViewControllerSavedProject(*editor(), project);
    testing_support::runBackgroundAndMain(); // the list, read on the background queue
    EXPECT_TRUE(home->noProjectsButton->isHidden());
    EXPECT_FALSE(home->projectsCollectionView->isHidden());
    close();

    // Edit opens the saved project whole.
    home->projectsCollectionView->layoutIfNeeded();
    select(*home, *home->projectsCollectionView, 0);
    screen->runFor(1);
    choose(*alert(*home), "Edit");
    screen->runFor(1);
    ASSERT_TRUE(editor());
    ASSERT_TRUE(editor()->startingProject);
    EXPECT_EQ(editor()->startingProject->projectID, project->projectID);
    EXPECT_TRUE(editor()->initialImage);
    close();
}

// The blank canvases of the no-projects button and of a preset are made on the background queue:
// while every worker is busy the tap shows the progress and leaves the screen free, and the editor
// opens once the canvas is made.
TEST_F(HomeScreenTest, BlankCanvasesAreMadeInTheBackground) {
    start(5);
    const struct {
        const char* road;
        std::function<void()> tap;
        int width, height;
    } roads[] = {
        {"no projects", [&] { tap(*home->noProjectsButton); }, 1600, 1600},
        {"preset 16:9",
         [&] {
             for (size_t i = 0; i < home->canvasOptionsArray.size(); ++i)
                 if (home->canvasOptionsArray[i].ratio == SCBCanvasRatio{16, 9})
                     select(*home, *home->canvasOptionsCollectionView, int(i));
         },
         1600, 900},
    };
    auto& pool = core::WorkerPool::shared();
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        if (std::string(road.road) != "no projects") {
            home->canvasButton->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
            screen->runFor(0.5);
        }
        testing_support::Gate gate;
        for (unsigned i = 0; i < pool.threadCount(); ++i)
            pool.submit([&gate] { gate.wait(); });
        ASSERT_TRUE(gate.waitForWaiting(int(pool.threadCount())));
        road.tap();
        screen->runFor(0.5);
        EXPECT_FALSE(editor());
        EXPECT_TRUE(ui::ProgressHUD::isVisible());
        gate.release();
        pool.waitIdle();
        screen->runFor(1);
        ASSERT_TRUE(editor());
        EXPECT_EQ(editor()->initialImage->pixelWidth(), road.width);
        EXPECT_EQ(editor()->initialImage->pixelHeight(), road.height);
        EXPECT_EQ(editor()->initialImage->colorAt(5, 5).alpha, 0);
        EXPECT_FALSE(ui::ProgressHUD::isVisible());
        home->dismissViewControllerAnimated(false);
        screen->runFor(0.5);
    }
}

} // namespace
