/*
 * Lets the user choose a background for a design. A header with five tabs sits over a horizontally
 * paged scroll view, with one page per tab, each showing a grid; the controller is the data source
 * and flow-layout delegate of every grid. The integer mode decides which tabs and header parts
 * show and where a choice goes: in mode 1 to the crop screen and then the editor, otherwise to the
 * delegate before the screen closes. selectBackgroundButton keeps selectedBackgroundOption and
 * selectedBackgroundOptionButton in step, and the shared record carries the choice. Project
 * listing, project reading and blank canvases run off the main thread and come back through weak
 * pointers on the main queue.
 */
#include "home/SCBBackgroundSelectViewController.h"

#include "content/SCBContentManager.h"
#include "content/SCBNetworkHandler.h"
#include "editor/SCBProjectLimits.h"
#include "foundation/SCBButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBCustomTransitioningDelegate.h"
#include "foundation/SCBUIManager.h"
#include "foundation/SCBUserDefaults.h"
#include "foundation/UIImageExtension.h"
#include "home/SCBHomeCells.h"
#include "home/SCBInfoViewController.h"
#include "home/SCBTermsNotificationBar.h"
#include "model/SCBProject.h"
#include "model/SCBProjectsManager.h"
#include "model/SCBSharedObject.h"
#include "platform/core/Config.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/SystemInfo.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/ui/Layer.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/collection/CollectionView.h"
#include "platform/ui/collection/CollectionViewFlowLayout.h"
#include "platform/ui/collection/CollectionViewLayoutAttributes.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/screens/TransitionCoordinator.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/text/TextField.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace {

// Title alpha of unselected tabs; the selected state uses full white.
constexpr double kUnselectedTabAlpha = 0.5;
// The selection bar sits at this y inside the tab row and keeps this height; only its x and width
// follow the chosen tab.
constexpr double kSelectionBarY = 32;
constexpr double kSelectionBarHeight = 8;

bool isTablet() {
    return core::SystemInfo::shared().idiom() == core::Idiom::Pad;
}

gfx::Color colour(SCBColorType type, double alpha = 1) {
    return SCBUIManager::colorWithType(type).withAlpha(alpha);
}

} // namespace

SCBBackgroundSelectViewController::SCBBackgroundSelectViewController(
    std::int32_t mode, std::int32_t selectedBackgroundOption, std::shared_ptr<SCBSharedObject> sharedObject)
    : mode(mode)
    , selectedBackgroundOption(selectedBackgroundOption)
    , sharedObject(sharedObject ? std::move(sharedObject) : std::make_shared<SCBSharedObject>())
    , m_customTransitionDelegate(std::make_shared<SCBCustomTransitioningDelegate>()) {
    // Written before any view exists; in mode 1 this also stores the option as the opening
    // default.
    updateSharedObjectAccordingWithBackgroundOption(selectedBackgroundOption);
}

SCBBackgroundSelectViewController::~SCBBackgroundSelectViewController() = default;

// View tree ----------------------------------------------------------------------------------------

std::shared_ptr<ui::CollectionView>
SCBBackgroundSelectViewController::makeGrid(const std::shared_ptr<ui::View>& page) {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    // The delegate methods below answer 1 for both spacings; together with the 1-point inset on
    // every side, these are the gaps cellSideForWidth subtracts.
    layout->setMinimumInteritemSpacing(0);
    layout->setMinimumLineSpacing(0);
    layout->setSectionInset({1, 1, 1, 1});
    auto grid = std::make_shared<ui::CollectionView>(gfx::Rect{}, layout);
    auto self = std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    // The one controller serves every grid and tells them apart by pointer in each callback; it is
    // reached through the flow-layout delegate interface so that the size and spacing callbacks
    // apply.
    grid->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(self)));
    grid->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    grid->setShowsVerticalScrollIndicator(false);
    grid->setBackgroundColor(gfx::Color::clear());
    page->addSubview(grid);
    return grid;
}

void SCBBackgroundSelectViewController::viewDidLoad() {
    SCBBaseViewController::viewDidLoad();
    auto self = std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    // Every action and the observer capture this weak pointer, so neither the buttons nor the
    // notification centre keep the controller alive.
    std::weak_ptr<SCBBackgroundSelectViewController> weak = self;

    // The header holds the info and cancel buttons and the tab row; the logo and the paged area
    // sit on the root view.
    headerView = ui::View::create();
    headerView->setBackgroundColor(colour(SCBColorType::NearBlack));
    view()->addSubview(headerView);
    headerBottomBorderView = ui::View::create();
    headerBottomBorderView->setBackgroundColor(colour(SCBColorType::DarkSlate));
    headerView->addSubview(headerBottomBorderView);

    infoButton = std::make_shared<ui::Button>();
    infoButton->setImage(gfx::imageNamed("InfoIcon"));
    infoButton->addAction(ui::ControlEvents::TouchUpInside, [weak](ui::Control&, const ui::Event*) {
        if (auto s = weak.lock()) s->tappedInfoButton();
    });
    headerView->addSubview(infoButton);

    cancelButton = SCBButton::create();
    cancelButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    cancelButton->setTitle(SCBConstants::getLocalizedString("CANCEL"));
    cancelButton->addAction(ui::ControlEvents::TouchUpInside, [weak](ui::Control&, const ui::Event*) {
        if (auto s = weak.lock()) s->tappedCancelButton();
    });
    headerView->addSubview(cancelButton);

    logoImageView = std::make_shared<ui::ImageView>();
    logoImageView->setImage(gfx::imageNamed("ScribloLogo"));
    logoImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    view()->addSubview(logoImageView);

    optionButtonsScrollView = SCBCustomScrollView::create();
    optionButtonsScrollView->setShowsHorizontalScrollIndicator(false);
    optionButtonsScrollView->setShowsVerticalScrollIndicator(false);
    headerView->addSubview(optionButtonsScrollView);
    optionButtonsContainerView = ui::View::create();
    optionButtonsScrollView->addSubview(optionButtonsContainerView);

    // Pointers to the member slots let one loop create all five tabs and store each into its
    // field, in the same order the pages use.
    const std::pair<std::shared_ptr<SCBButton>*, const char*> tabs[] = {{&projectsButton, "PROJECTS"},
                                                                        {&canvasButton, "PRESETS"},
                                                                        {&myPhotosButton, "MY PHOTOS"},
                                                                        {&stockImagesButton, "STOCK IMAGES"},
                                                                        {&colorsButton, "COLORS"}};
    for (const auto& [slot, caption] : tabs) {
        auto button = SCBButton::create();
        button->setTitle(SCBConstants::getLocalizedString(caption));
        button->setTitleColor(colour(SCBColorType::White, kUnselectedTabAlpha), ui::ControlState::Normal);
        button->setTitleColor(colour(SCBColorType::White), ui::ControlState::Selected);
        // The button's own action holds it weakly, because a strong capture would make the button
        // own itself.
        std::weak_ptr<SCBButton> weakButton = button;
        button->addAction(ui::ControlEvents::TouchUpInside,
                          [weak, weakButton](ui::Control&, const ui::Event*) {
                              auto s = weak.lock();
                              auto b = weakButton.lock();
                              if (s && b) s->tappedBackgroundOptionButton(b);
                          });
        optionButtonsContainerView->addSubview(button);
        *slot = button;
    }
    // This sets only the look of selection; selectedBackgroundOptionButton stays unset until
    // selectBackgroundButton runs for the stored option.
    stockImagesButton->setSelected(true);

    // Starts 50 wide at x 0; adjustBackgroundOptionsScrollViewContentOffsetBasedOnButton later
    // moves it under the chosen tab.
    backgroundOptionSelectionView = ui::View::create({0, kSelectionBarY, 50, kSelectionBarHeight});
    backgroundOptionSelectionView->setBackgroundColor(colour(SCBColorType::DarkSlate));
    optionButtonsContainerView->addSubview(backgroundOptionSelectionView);

    backgroundOptionsScrollView = ui::ScrollView::create();
    backgroundOptionsScrollView->setPagingEnabled(true);
    // Only the tabs change the page.
    backgroundOptionsScrollView->setScrollEnabled(false);
    backgroundOptionsScrollView->setShowsHorizontalScrollIndicator(false);
    backgroundOptionsScrollView->setShowsVerticalScrollIndicator(false);
    view()->addSubview(backgroundOptionsScrollView);

    // Pages are only added here; their frames, one page width apart, come from
    // viewDidLayoutSubviews.
    auto page = [&] {
        auto container = ui::View::create();
        backgroundOptionsScrollView->addSubview(container);
        return container;
    };
    projectsContainerView = page();
    projectsCollectionView = makeGrid(projectsContainerView);
    projectsCollectionView->registerClass<SCBProjectCell>("ProjectCell");
    noProjectsButton = SCBButton::create();
    // Unlimited lines, so the two-part message joined by a newline shows whole.
    noProjectsButton->titleLabel()->setNumberOfLines(0);
    noProjectsButton->titleLabel()->setTextAlignment(txt::TextAlignment::Center);
    noProjectsButton->titleLabel()->setFont(SCBUIManager::fontWithSize(20));
    noProjectsButton->setTitleColor(colour(SCBColorType::LightGrey));
    noProjectsButton->addAction(ui::ControlEvents::TouchUpInside, [weak](ui::Control&, const ui::Event*) {
        if (auto s = weak.lock()) s->tappedNoProjectsButton();
    });
    // Hidden until a listing has come back; updateProjectsListVisibility decides after that.
    noProjectsButton->setHidden(true);
    projectsContainerView->addSubview(noProjectsButton);

    canvasOptionsContainerView = page();
    canvasOptionsCollectionView = makeGrid(canvasOptionsContainerView);
    canvasOptionsCollectionView->registerClass<SCBCanvasOptionCell>("CanvasOptionCell");

    myPhotosContainerView = page();
    setUpMyPhotosPage();

    stockImagesContainerView = page();
    buildStockPage();

    colorsContainerView = page();
    backgroundColorsCollectionView = makeGrid(colorsContainerView);
    backgroundColorsCollectionView->registerClass<SCBBackgroundImageCell>("BackgroundColorCell");

    // Only mode 1 has the terms bar, which also changes how the bottom of the page area is
    // constrained.
    if (mode == 1) {
        termsNotificationBar = SCBTermsNotificationBar::create(self, m_customTransitionDelegate);
    }

    // A first cell size from the width known now; viewDidLayoutSubviews sizes the cells again once
    // the width changes.
    setupCellDimensionSizeWithValue(view()->bounds().width());
    setActiveStockImagesSource(SCBStockImagesSourceBundle);
    // Mode 2 hides the info button, the logo and the projects and presets pages; every other mode
    // hides the cancel button.
    if (mode == 2) {
        infoButton->setHidden(true);
        logoImageView->setHidden(true);
        projectsContainerView->setHidden(true);
        canvasOptionsContainerView->setHidden(true);
    } else {
        cancelButton->setHidden(true);
    }
    // Runs before any listing, so the empty-state button stays hidden.
    updateProjectsListVisibility();
    view()->setNeedsUpdateConstraints();

    // The token is kept so that dismissViewController can drop the observer; until then, touches
    // on the progress indicator reach progressHUDTouched.
    m_progressTouchObservation = core::NotificationCenter::defaultCenter().addObserver(
        ui::ProgressHUD::kDidTouchDownInsideNotification, nullptr, [weak](const core::Notification&) {
            if (auto s = weak.lock()) s->progressHUDTouched();
        });
}

void SCBBackgroundSelectViewController::updateViewConstraints() {
    SCBBaseViewController::updateViewConstraints();
    // Constraints are made once; later passes only run the base update.
    if (m_didSetupConstraints) return;
    m_didSetupConstraints = true;
    // The header is 165 points below the top inset in mode 1 and 80 otherwise;
    // viewDidLayoutSubviews uses the same figure for the header view, so the page area starts
    // right under it.
    const double header = topInset + (mode == 1 ? 165 : 80);
    backgroundOptionsScrollView->setTranslatesAutoresizingMaskIntoConstraints(false);
    std::vector<std::shared_ptr<ui::LayoutConstraint>> rules = {
        backgroundOptionsScrollView->topAnchor().constraintEqualTo(view()->topAnchor(), header),
        backgroundOptionsScrollView->leftAnchor().constraintEqualTo(view()->leftAnchor()),
        backgroundOptionsScrollView->rightAnchor().constraintEqualTo(view()->rightAnchor()),
    };
    // With the terms bar, the bottom is left to the bar's mount, which receives the scroll view
    // and the bottom inset.
    if (!termsNotificationBar)
        rules.push_back(
            backgroundOptionsScrollView->bottomAnchor().constraintEqualTo(view()->bottomAnchor()));
    ui::LayoutConstraint::activate(rules);
    if (termsNotificationBar) termsNotificationBar->mount(*view(), backgroundOptionsScrollView, bottomInset);
}

// Layout ---------------------------------------------------------------------------------------------

std::vector<std::shared_ptr<SCBButton>> SCBBackgroundSelectViewController::offeredButtons() const {
    if (mode == 2) return {myPhotosButton, stockImagesButton, colorsButton};
    return {projectsButton, canvasButton, myPhotosButton, stockImagesButton, colorsButton};
}

void SCBBackgroundSelectViewController::viewDidLayoutSubviews() {
    SCBBaseViewController::viewDidLayoutSubviews();
    const gfx::Rect bounds = view()->bounds();
    // During rotation, and while the bounds are empty, frameSizeWithOrientation and the cell size
    // are left as they were.
    if (!orientationChangeInProgress && !bounds.isEmpty()) {
        frameSizeWithOrientation = bounds.size;
        // The view gets its real width only once it is in the window.
        if (bounds.width() != m_cellWidthBasis) {
            setupCellDimensionSizeWithValue(bounds.width());
            // Every grid drops its layout so that the delegate is asked for the new item size.
            for (const auto& grid : grids())
                grid->collectionViewLayout()->invalidateLayout();
        }
    }
    const double header = topInset + (mode == 1 ? 165 : 80);
    headerView->setFrame({0, 0, bounds.width(), header});
    headerBottomBorderView->setFrame({0, header - 3, bounds.width(), 3});
    infoButton->setFrame({0, topInset, 44, 44});
    // The logo is 74 points square and centred: on a 375-wide view its x is (375 - 74) / 2 =
    // 150.5.
    logoImageView->setFrame({(bounds.width() - 74) / 2, topInset + 30, 74, 74});
    cancelButton->setFrame({0, topInset, cancelButton->textWidth() + 30, 44});
    // The tab row is the bottom kTabHeight of the header.
    optionButtonsScrollView->setFrame({0, header - kTabHeight, bounds.width(), kTabHeight});

    // Tabs side by side, each as wide as its title plus a margin; the ones not offered get no size.
    double x = 0;
    for (const auto& button :
         {projectsButton, canvasButton, myPhotosButton, stockImagesButton, colorsButton}) {
        // Projects and presets are laid out only in mode 1; elsewhere they get zero size, so in
        // mode 2 My Photos sits at x 0 and Stock Images starts at the width of My Photos.
        const bool offered = mode == 1 || (button != projectsButton && button != canvasButton);
        const double width = offered ? button->textWidth() + kTabMargin : 0;
        button->setFrame({x, 0, width, offered ? kTabHeight : 0});
        x += width;
    }
    // The container is exactly as wide as the tabs together, which sets the row's scrollable width
    // below.
    optionButtonsContainerView->setFrame({0, 0, x, kTabHeight});

    const gfx::Rect pages = backgroundOptionsScrollView->bounds();
    const std::shared_ptr<ui::View> containers[] = {projectsContainerView, canvasOptionsContainerView,
                                                    myPhotosContainerView, stockImagesContainerView,
                                                    colorsContainerView};
    // Pages sit one page width apart in fixed slot order, and every child of a page is stretched
    // to fill it; with 320-wide pages, the colours page starts at x 1280.
    for (int slot = 0; slot < 5; ++slot) {
        containers[slot]->setFrame({slot * pages.width(), 0, pages.width(), pages.height()});
        for (const auto& child : containers[slot]->subviews())
            child->setFrame({0, 0, pages.width(), pages.height()});
    }
    // Runs after the loop, so whatever it sets for the stock page's children overrides the
    // full-page frames given above.
    layoutStockPage(pages.size);
    // The content is five pages wide in every mode, even when mode 2 gives two of the tabs no
    // size.
    backgroundOptionsScrollView->setContentSize({5 * pages.width(), pages.height()});

    // On the first passes and during rotation, the page and the selection bar are moved back to
    // the chosen tab, because the page width may just have changed.
    if (firstLaunch || orientationChangeInProgress)
        adjustBackgroundOptionsScrollViewContentOffsetBasedOnButton(
            buttonForBackgroundOption(selectedBackgroundOption));
    optionButtonsScrollView->setContentSize({optionButtonsContainerView->frame().width(), kTabHeight});
}

std::vector<std::shared_ptr<ui::CollectionView>> SCBBackgroundSelectViewController::grids() const {
    return {projectsCollectionView, canvasOptionsCollectionView, myPhotosCollectionView,
            stockImagesCollectionView, backgroundColorsCollectionView};
}

// With an inset of 1 on each side and 1-point gaps, three cells lose 4 points and six lose 7: a
// 375-wide phone gives (375 - 4) / 3 ≈ 123.67, and a 768-wide tablet gives (768 - 7) / 6 ≈ 126.83.
double SCBBackgroundSelectViewController::cellSideForWidth(double width, bool tablet) {
    return tablet ? (width - 7) / 6 : (width - 4) / 3;
}

void SCBBackgroundSelectViewController::setupCellDimensionSizeWithValue(double width) {
    // Recorded so that viewDidLayoutSubviews can tell when the width has changed since the cells
    // were last sized.
    m_cellWidthBasis = width;
    cellDimensionSize = cellSideForWidth(width, isTablet());
}

// Tabs -----------------------------------------------------------------------------------------------

std::shared_ptr<SCBButton>
SCBBackgroundSelectViewController::buttonForBackgroundOption(std::int32_t option) const {
    // Options map to tabs as 5 projects, 1 presets, 2 my photos, 3 stock images and 4 colours.
    // collectionViewForBackgroundOption and selectBackgroundButton use the same mapping, and any
    // other number gives null.
    switch (option) {
    case 5:
        return projectsButton;
    case 1:
        return canvasButton;
    case 2:
        return myPhotosButton;
    case 3:
        return stockImagesButton;
    case 4:
        return colorsButton;
    default:
        return nullptr;
    }
}

std::shared_ptr<ui::CollectionView>
SCBBackgroundSelectViewController::collectionViewForBackgroundOption(std::int32_t option) const {
    switch (option) {
    case 5:
        return projectsCollectionView;
    case 1:
        return canvasOptionsCollectionView;
    case 2:
        return myPhotosCollectionView;
    case 3:
        return stockImagesCollectionView;
    case 4:
        return backgroundColorsCollectionView;
    default:
        return nullptr;
    }
}

// Slots follow the page order of the scroll view; a button that is not found, null included, gives
// slot 0, the projects page.
int SCBBackgroundSelectViewController::slotOf(const std::shared_ptr<SCBButton>& button) const {
    const std::shared_ptr<SCBButton> order[] = {projectsButton, canvasButton, myPhotosButton,
                                                stockImagesButton, colorsButton};
    for (int slot = 0; slot < 5; ++slot)
        if (order[slot] == button) return slot;
    return 0;
}

void SCBBackgroundSelectViewController::tappedBackgroundOptionButton(
    const std::shared_ptr<SCBButton>& button) {
    // The selection haptic has no counterpart on the desktop.
    adjustBackgroundOptionsScrollViewContentOffsetBasedOnButton(button);
    // Records selectedBackgroundOption after the adjustment above, whose animation block calls
    // selectBackgroundButton to update it.
    updateSharedObjectAccordingWithBackgroundOption(selectedBackgroundOption);
}

void SCBBackgroundSelectViewController::adjustBackgroundOptionsScrollViewContentOffsetBasedOnButton(
    const std::shared_ptr<SCBButton>& button) {
    // Only the first positioning in mode 2 skips animation; every other move takes 0.3 s, and the
    // tab row re-centres in 0.2 s.
    const double duration = (firstLaunch && mode == 2) ? 0 : 0.3;
    // Mode 2 refreshes the page width from the frame before each move.
    if (mode == 2) frameSizeWithOrientation = view()->frame().size;
    auto self = std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    ui::View::animate(duration, [self, button] {
        // A null button, from an option with no tab, collapses the selection bar to zero width at
        // x 0 and leaves the page and the selection untouched.
        if (!button) {
            self->backgroundOptionSelectionView->setFrame({0, kSelectionBarY, 0, kSelectionBarHeight});
            return;
        }
        const gfx::Rect frame = button->frame();
        self->backgroundOptionSelectionView->setFrame(
            {frame.x(), kSelectionBarY, frame.width(), kSelectionBarHeight});
        // The page offset is the slot times the recorded page width: slot 3 at width 320 gives
        // 960.
        self->backgroundOptionsScrollView->setContentOffset(
            {self->slotOf(button) * self->frameSizeWithOrientation.width, 0});
        // Clearing the remembered tab makes selectBackgroundButton treat My Photos as a new
        // choice, so openMyPhotos runs again instead of the grid scrolling to the top.
        if (self->mode == 2 && button == self->myPhotosButton && self->selectedBackgroundOption == 2)
            self->selectedBackgroundOptionButton = nullptr;
        self->selectBackgroundButton(button);
    });
    ui::View::animate(0.2, [self, button] { self->adjustOptionButtonsScrollViewBasedOnButton(button); });
}

void SCBBackgroundSelectViewController::adjustOptionButtonsScrollViewBasedOnButton(
    const std::shared_ptr<SCBButton>& button) {
    if (!button) return;
    const gfx::Rect frame = button->frame();
    // Centred even past either end of the row.
    optionButtonsScrollView->setContentOffset(
        {frame.x() + frame.width() / 2 - optionButtonsScrollView->bounds().width() / 2, 0});
}

void SCBBackgroundSelectViewController::selectBackgroundButton(const std::shared_ptr<SCBButton>& button) {
    // A tap on the tab already chosen scrolls its grid back to the top, except for projects.
    // Centring on the first item needs an item to exist; otherwise only the offset's y is set to
    // 0.
    if (button == selectedBackgroundOptionButton) {
        if (button == projectsButton) return;
        auto grid = collectionViewForBackgroundOption(selectedBackgroundOption);
        if (!grid) return;
        const ui::IndexPath first = ui::IndexPath::forItem(0, 0);
        if (grid->isValidIndexPath(first))
            grid->scrollToItemAtIndexPath(first, ui::CollectionViewScrollPosition::CenteredVertically, true);
        else
            grid->setContentOffset({grid->contentOffset().x, 0});
        return;
    }
    // Exactly one tab is left selected, and the option number follows the same mapping as
    // buttonForBackgroundOption.
    for (const auto& tab : {projectsButton, canvasButton, myPhotosButton, stockImagesButton, colorsButton})
        tab->setSelected(false);
    button->setSelected(true);
    selectedBackgroundOptionButton = button;
    if (button == projectsButton)
        selectedBackgroundOption = 5;
    else if (button == canvasButton)
        selectedBackgroundOption = 1;
    else if (button == myPhotosButton) {
        selectedBackgroundOption = 2;
        // Only My Photos sets off further work when it becomes the chosen tab.
        openMyPhotos();
    } else if (button == stockImagesButton)
        selectedBackgroundOption = 3;
    else if (button == colorsButton)
        selectedBackgroundOption = 4;
}

void SCBBackgroundSelectViewController::updateSharedObjectAccordingWithBackgroundOption(std::int32_t option) {
    // Every mode records the option being edited; only mode 1 also records it as the starting
    // option and stores it under OpeningBackgroundOption.
    sharedObject->editingBackgroundOption = option;
    if (mode != 1) return;
    sharedObject->startingBackgroundOption = option;
    SCBWriteUserDefault(option, "OpeningBackgroundOption");
}

// Appearance -----------------------------------------------------------------------------------------

void SCBBackgroundSelectViewController::viewWillAppear(bool animated) {
    SCBBaseViewController::viewWillAppear(animated);
    // Each appearance asks again for the projects, presets, colours and stock list. A failed
    // preset or colour request leaves the previous array and grid as they were, and one that
    // arrives after the screen is gone is dropped.
    loadAndShowProjects();
    std::weak_ptr<SCBBackgroundSelectViewController> weak =
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    SCBContentManager::getCanvasOptionsWithCompletionBlock(
        [weak](std::vector<SCBCanvasOption> options, std::optional<core::Error> error) {
            auto self = weak.lock();
            if (!self || error) return;
            // The first ratio keeps the picture as it is: no preset.
            if (!options.empty()) options.erase(options.begin());
            self->canvasOptionsArray = std::move(options);
            self->canvasOptionsCollectionView->reloadData();
        });
    SCBContentManager::getBackgroundsColorsWithCompletionBlock(
        [weak](std::vector<gfx::Color> colors, std::optional<core::Error> error) {
            auto self = weak.lock();
            if (!self || error) return;
            self->backgroundColorsArray = std::move(colors);
            self->backgroundColorsCollectionView->reloadData();
        });
    openStockList();
}

void SCBBackgroundSelectViewController::viewDidAppear(bool animated) {
    SCBBaseViewController::viewDidAppear(animated);
    // The opening tab is positioned by the first layout pass, which must come first.
    view()->layoutIfNeeded();
    // Mode 1 runs the rating and notification prompts instead of repositioning; the first layout
    // passes have already placed the opening tab.
    if (mode == 1) {
        checkRating();
        askPermissionForRemoteNotificaitons();
    } else {
        adjustBackgroundOptionsScrollViewContentOffsetBasedOnButton(selectedBackgroundOptionButton);
    }
    // From here on, layout passes stop repositioning the page, and moves in mode 2 animate.
    firstLaunch = false;
    if (termsNotificationBar) termsNotificationBar->checkPrivacyPolicyAndToUVersion();
}

void SCBBackgroundSelectViewController::viewWillTransitionToSize(gfx::Size size,
                                                                 ui::TransitionCoordinator& coordinator) {
    SCBBaseViewController::viewWillTransitionToSize(size, coordinator);
    // While this is set, viewDidLayoutSubviews neither records the size nor resizes the cells, and
    // it moves the page back to the chosen tab on each pass.
    orientationChangeInProgress = true;
    std::weak_ptr<SCBBackgroundSelectViewController> weak =
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    const double width = size.width;
    // Deferred one turn of the main queue; the weak pointer drops the work if the screen is gone
    // by then.
    core::dispatchMain([weak, width] {
        auto self = weak.lock();
        if (!self) return;
        // Every grid takes the new cells, the projects' too, whichever page shows.
        self->setupCellDimensionSizeWithValue(width);
        for (const auto& grid : self->grids())
            grid->collectionViewLayout()->invalidateLayout();
    });
    coordinator.animateAlongsideTransition(
        [weak](ui::TransitionCoordinator&) {
            // The tab row re-centres on the chosen tab along with the rotation.
            if (auto self = weak.lock())
                self->adjustOptionButtonsScrollViewBasedOnButton(self->selectedBackgroundOptionButton);
        },
        [weak](ui::TransitionCoordinator&) {
            auto self = weak.lock();
            if (!self) return;
            // Clearing the flag lets layout record sizes again, and the reload makes every grid
            // redraw with the new cells.
            self->orientationChangeInProgress = false;
            for (const auto& grid : self->grids())
                grid->reloadData();
        });
}

// Projects -------------------------------------------------------------------------------------------

// The archives are read on the background queue, so that a folder of many projects, or of archives
// refused only once read to the end of their size budget, never holds the screen; the grid shows the
// list when it comes. A listing asked for while one is on its way follows it, reading what changed
// meanwhile.
void SCBBackgroundSelectViewController::loadAndShowProjects() {
    // m_listingProjects marks a listing in flight; further requests only set m_listProjectsAgain,
    // so at most one extra listing follows, however many requests arrive.
    if (m_listingProjects) {
        m_listProjectsAgain = true;
        return;
    }
    m_listingProjects = true;
    std::weak_ptr<SCBBackgroundSelectViewController> weak =
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    SCBProjectsManager::listProjects([weak](core::Result<std::vector<SCBProjectPtr>> projects) {
        auto self = weak.lock();
        if (!self) return;
        self->m_listingProjects = false;
        // A failed listing shows as an empty list with m_projectsUnreadable set, which changes the
        // empty-state text and what a tap on it does.
        self->m_projectsUnreadable = projects ? std::nullopt : std::optional<core::Error>(projects.error());
        self->showProjects(projects.valueOr({}));
        // std::exchange clears the follow-up flag before relisting, and m_listingProjects is
        // already false, so the call starts a real listing.
        if (std::exchange(self->m_listProjectsAgain, false)) self->loadAndShowProjects();
    });
}

void SCBBackgroundSelectViewController::showProjects(std::vector<SCBProjectPtr> projects) {
    projectsArray = std::move(projects);
    // From the first result on, the empty-state button may show.
    m_projectsListed = true;
    if (projectsCollectionView) projectsCollectionView->reloadData();
    updateProjectsListVisibility();
}

// With no project listed, the button offers a new design; when the projects cannot be read at all,
// it says so and why (the projects may be there), and a tap reads them again.
void SCBBackgroundSelectViewController::updateProjectsListVisibility() {
    // Before viewDidLoad the views do not exist yet; viewDidLoad calls this again once they do.
    if (!noProjectsButton) return;
    const bool any = !projectsArray.empty();
    // Hidden while there are projects and before the first listing has returned; the grid is
    // hidden whenever the list is empty.
    noProjectsButton->setHidden(any || !m_projectsListed);
    projectsCollectionView->setHidden(!any);
    if (m_projectsUnreadable)
        noProjectsButton->setTitle(SCBConstants::getLocalizedString("Your projects cannot be read:") + " " +
                                   m_projectsUnreadable->description + "\n" +
                                   SCBConstants::getLocalizedString("Tap here to try again."));
    else
        noProjectsButton->setTitle(SCBConstants::getLocalizedString("You don't have any past projects.") +
                                   "\n" + SCBConstants::getLocalizedString("Tap here to create one."));
}

void SCBBackgroundSelectViewController::selectProject(ui::CollectionView& grid,
                                                      const ui::IndexPath& indexPath) {
    // An item beyond the current list is ignored.
    if (indexPath.item < 0 || size_t(indexPath.item) >= projectsArray.size()) return;
    auto cell = grid.cellForItemAtIndexPath(indexPath);
    if (cell) cell->setSelected(true);
    SCBProjectPtr project = projectsArray[size_t(indexPath.item)];
    std::weak_ptr<SCBBackgroundSelectViewController> weak =
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    // The cell is held weakly, so a cell that is gone is simply not deselected.
    std::weak_ptr<ui::CollectionViewCell> weakCell = cell;
    auto deselect = [weakCell] {
        if (auto c = weakCell.lock()) c->setSelected(false);
    };

    auto sheet =
        ui::AlertController::create(std::nullopt, std::nullopt, ui::AlertControllerStyle::ActionSheet);
    // On a tablet, the sheet shows as a popover anchored to the tapped cell.
    if (cell && isTablet()) {
        sheet->popoverSourceView = cell;
        sheet->popoverSourceRect = cell->bounds();
    }
    // Edit and Duplicate: the cell deselected, then the screen's operation on the project.
    using Operation = void (SCBBackgroundSelectViewController::*)(const SCBProjectPtr&);
    for (auto [title, operation] :
         {std::pair<const char*, Operation>{"Edit", &SCBBackgroundSelectViewController::editProject},
          {"Duplicate", &SCBBackgroundSelectViewController::duplicateProject}})
        sheet->addAction(ui::AlertAction::create(SCBConstants::getLocalizedString(title),
                                                 ui::AlertActionStyle::Default,
                                                 [weak, project, deselect, operation](ui::AlertAction&) {
                                                     auto self = weak.lock();
                                                     if (!self) return;
                                                     deselect();
                                                     ((*self).*operation)(project);
                                                 }));
    sheet->addAction(ui::AlertAction::create(
        SCBConstants::getLocalizedString("Delete"), ui::AlertActionStyle::Destructive,
        [weak, project, deselect](ui::AlertAction&) {
            auto self = weak.lock();
            if (!self) return;
            auto confirm = ui::AlertController::create(
                std::nullopt,
                SCBConstants::getLocalizedString("Are you sure you want to delete this project?"),
                ui::AlertControllerStyle::Alert);
            confirm->addAction(ui::AlertAction::create(
                SCBConstants::getLocalizedString("Yes"), ui::AlertActionStyle::Default,
                [weak, project, deselect](ui::AlertAction&) {
                    deselect();
                    // The deletion runs even if the screen has gone in the meantime; only the
                    // relisting needs the screen.
                    SCBProjectsManager::deleteProjectWithID(project->projectID);
                    if (auto s = weak.lock()) s->loadAndShowProjects();
                }));
            confirm->addAction(ui::AlertAction::create(SCBConstants::getLocalizedString("No"),
                                                       ui::AlertActionStyle::Cancel,
                                                       [deselect](ui::AlertAction&) { deselect(); }));
            self->presentViewController(confirm, true);
        }));
    // Every way out of the sheet, the delete confirmation included, deselects the cell.
    sheet->addAction(ui::AlertAction::create(SCBConstants::getLocalizedString("Cancel"),
                                             ui::AlertActionStyle::Cancel,
                                             [deselect](ui::AlertAction&) { deselect(); }));
    presentViewController(sheet, true);
}

namespace {

// Logs the reason and returns no project with the error, whose text is later shown as it is,
// without localisation.
SCBBackgroundSelectViewController::ProjectForEditor refused(const std::string& projectID,
                                                            const core::Error& error) {
    core::log("Project ", projectID, " not opened: ", error.description);
    return {nullptr, error};
}

} // namespace

// Three reads in order: the project without pictures, checked against the limits; the background
// image; then the whole project, checked again. Only a background failure marks its error text for
// lookup as a localised string, and any failure returns no project.
SCBBackgroundSelectViewController::ProjectForEditor
SCBBackgroundSelectViewController::readProjectForEditor(const std::string& projectID) {
    {
        // The picture-less read is released at the end of this block, before the heavier loads.
        auto surveyed =
            SCBProjectsManager::loadProjectWithID(projectID, SCBProjectsManager::Pictures::LeftOut);
        auto fits = surveyed ? SCBProjectLimits::check(**surveyed) : core::Result<void>(surveyed.error());
        if (!fits) return refused(projectID, fits.error());
    }
    auto background = SCBProjectsManager::loadBackgroundImageWithProjectID(projectID); // logs why not
    if (!background) return {nullptr, background.error(), true};
    // Read again whole: checked again, since the file may have been replaced meanwhile.
    auto whole = SCBProjectsManager::loadProjectWithID(projectID);
    auto fits = whole ? SCBProjectLimits::check(**whole) : core::Result<void>(whole.error());
    if (!fits) return refused(projectID, fits.error());
    SCBProjectPtr project = *whole;
    project->backgroundImage = *background;
    project->thumbnailImage = SCBProjectsManager::getThumbnailImageWithProjectID(projectID);
    return {project, std::nullopt};
}

// Read and checked on the background queue behind the progress indicator, so that a large archive
// never holds the screen; `then` gets it on the main thread. A project that cannot be opened says
// why and `then` does not run; the list stays as it is.
void SCBBackgroundSelectViewController::readProjectForEditorThen(
    const SCBProjectPtr& listed,
    std::function<void(SCBBackgroundSelectViewController&, const SCBProjectPtr&)> then) {
    // On success the indicator stays up; whatever `then` leads to must put it away, as the editor
    // and the duplicate callback do.
    ui::ProgressHUD::show();
    std::weak_ptr<SCBBackgroundSelectViewController> weak =
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    // Only the ID crosses to the worker, not the listed project object.
    core::dispatchBackground([weak, projectID = listed->projectID, then = std::move(then)]() mutable {
        ProjectForEditor read = readProjectForEditor(projectID);
        core::dispatchMain([weak, read = std::move(read), then = std::move(then)] {
            // An error replaces the indicator with the message, whether or not the screen still
            // exists.
            if (read.error) {
                ui::ProgressHUD::showErrorWithStatus(
                    read.localizedError ? SCBConstants::getLocalizedString(read.error->description)
                                        : read.error->description);
                return;
            }
            // If the screen is gone, the project is dropped and the indicator is closed.
            if (auto self = weak.lock())
                then(*self, read.project);
            else
                ui::ProgressHUD::dismiss();
        });
    });
}

void SCBBackgroundSelectViewController::editProject(const SCBProjectPtr& listed) {
    readProjectForEditorThen(listed,
                             [](SCBBackgroundSelectViewController& self, const SCBProjectPtr& project) {
                                 self.presentEditorForProject(project);
                             });
}

// A copy of a project the editor could not open could not be opened either: it is read and checked
// as Edit does, then copied on the store's queue.
void SCBBackgroundSelectViewController::duplicateProject(const SCBProjectPtr& listed) {
    readProjectForEditorThen(listed, [](SCBBackgroundSelectViewController& self,
                                        const SCBProjectPtr& project) {
        std::weak_ptr<SCBBackgroundSelectViewController> weak =
            std::static_pointer_cast<SCBBackgroundSelectViewController>(self.shared_from_this());
        // The copy runs with the indicator still up. The callback closes it, relists on success,
        // and otherwise shows the error or, without one, a message naming the configured support
        // address.
        SCBProjectsManager::duplicateProject(project, [weak](bool success, std::optional<core::Error> error) {
            ui::ProgressHUD::dismiss();
            if (success) {
                if (auto self = weak.lock()) self->loadAndShowProjects();
                return;
            }
            ui::ProgressHUD::showErrorWithStatus(
                error ? error->description
                      : SCBConstants::getLocalizedString("Can't duplicate project, please contact us at") +
                            " " + core::Config::shared().string("support.email") + " " +
                            SCBConstants::getLocalizedString("and report this problem"));
        });
    });
}

void SCBBackgroundSelectViewController::tappedNoProjectsButton() {
    if (m_projectsUnreadable) {
        loadAndShowProjects();
        return;
    }
    // Shown here; presentEditorWithImage closes it once the editor is up.
    ui::ProgressHUD::show();
    // A new design started from here is transparent, at the output resolution.
    sharedObject->transparent = true;
    presentEditorOnBlankCanvas(SCBConstants::getOutPutResolutionSize());
}

// The canvas is made on a worker, so that a large one does not hold up the screen; the editor
// opens on it a turn of the main queue later.
void SCBBackgroundSelectViewController::presentEditorOnBlankCanvas(gfx::Size size) {
    std::weak_ptr<SCBBackgroundSelectViewController> weak =
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    core::dispatchBackground([weak, size] {
        gfx::ImagePtr canvas = createBlankImageWithSize(size);
        core::dispatchMain([weak, canvas] {
            // If the screen has gone, the indicator is closed and the canvas is discarded.
            if (auto self = weak.lock())
                self->presentEditorWithImage(canvas);
            else
                ui::ProgressHUD::dismiss();
        });
    });
}

gfx::Size SCBBackgroundSelectViewController::presetCanvasSize(SCBCanvasRatio ratio, double outputWidth) {
    // The longer side gets the output width: ratio 16:9 with 2000 gives 2000 × 1125, 3:4 gives
    // 1500 × 2000, and a square falls to the second branch as 2000 × 2000.
    if (ratio.width > ratio.height) return {outputWidth, outputWidth / ratio.width * ratio.height};
    return {outputWidth / ratio.height * ratio.width, outputWidth};
}

std::shared_ptr<SCBSharedObject> SCBBackgroundSelectViewController::sharedObjectForNewDesign() const {
    // A fresh record with the five choice fields copied, so later changes to this screen's record
    // do not reach the editor's.
    auto record = std::make_shared<SCBSharedObject>();
    record->startingBackgroundOption = sharedObject->startingBackgroundOption;
    record->editingBackgroundOption = sharedObject->editingBackgroundOption;
    record->stockImagesSource = sharedObject->stockImagesSource;
    record->bundleBackgroundObjectId = sharedObject->bundleBackgroundObjectId;
    record->transparent = sharedObject->transparent;
    return record;
}

// The editor, for a new design on `image` (with a fresh record) or for a saved project.
std::weak_ptr<SCBProjectEditViewControllerDelegate> SCBBackgroundSelectViewController::editorDelegate() {
    return std::static_pointer_cast<SCBProjectEditViewControllerDelegate>(
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this()));
}

void SCBBackgroundSelectViewController::presentEditorWithImage(const gfx::ImagePtr& image,
                                                               std::shared_ptr<SCBSharedObject> record) {
    auto editor = SCBProjectEditViewController::create(
        image, record ? std::move(record) : sharedObjectForNewDesign(), editorDelegate());
    // The indicator closes when the presentation completes, or at once if presentViewController
    // refuses it.
    if (!presentViewController(editor, true, [] { ui::ProgressHUD::dismiss(); })) ui::ProgressHUD::dismiss();
}

// The editor puts the progress indicator away once it has built the design again.
void SCBBackgroundSelectViewController::presentEditorForProject(const SCBProjectPtr& project) {
    auto editor = SCBProjectEditViewController::createWithProject(project, editorDelegate());
    if (!presentViewController(editor, true)) ui::ProgressHUD::dismiss();
}

void SCBBackgroundSelectViewController::projectEditViewControllerSavedProject(SCBProjectEditViewController&,
                                                                              const SCBProjectPtr&) {
    loadAndShowProjects();
}

// Colours and the hand-off ---------------------------------------------------------------------------

void SCBBackgroundSelectViewController::selectColor(int item) {
    gfx::ImagePtr image;
    // Item 0 is the transparent cell and item n is the colour at n - 1, matching the grid's count
    // of colours plus one; other items are ignored.
    if (item >= 1 && size_t(item) <= backgroundColorsArray.size()) {
        sharedObject->transparent = false;
        image =
            imageFromColor(backgroundColorsArray[size_t(item - 1)], SCBConstants::getOutPutResolutionSize());
    } else if (item == 0) {
        sharedObject->transparent = true;
        // Only mode 2 makes a blank canvas for item 0; in other modes the image handed on is null.
        if (mode == 2) image = createBlankImageWithSize(SCBConstants::getOutPutResolutionSize());
    } else {
        return;
    }
    processImage(image, false);
}

void SCBBackgroundSelectViewController::processImage(const gfx::ImagePtr& image, bool showExplanationLabel) {
    ui::ProgressHUD::show();
    // Mode 1 presents the crop screen without animation, then switches this screen to the projects
    // tab behind it.
    if (mode == 1) {
        loadViewIfNeeded();
        auto crop = SCBCropViewController::create(image, SCBConstants::getOutPutResolutionSize());
        crop->delegate = std::static_pointer_cast<SCBCropViewControllerDelegate>(
            std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this()));
        crop->showExplanationLabel = showExplanationLabel;
        if (!presentViewController(crop, false, [] { ui::ProgressHUD::dismiss(); }))
            ui::ProgressHUD::dismiss();
        tappedBackgroundOptionButton(projectsButton);
        return;
    }
    // Other modes hand the image to the delegate, if it is still alive, and then close this
    // screen.
    if (auto d = delegate.lock()) d->backgroundSelectViewControllerSelectedImage(*this, image);
    dismissViewController();
    ui::ProgressHUD::dismiss();
}

void SCBBackgroundSelectViewController::processHandedOverImage(const gfx::ImagePtr& image) {
    if (!image) return;
    // m_handedOverImage also marks a hand-off in progress: a second image while one is on its way
    // only replaces it, so the latest one wins.
    const bool onItsWay = m_handedOverImage != nullptr;
    m_handedOverImage = image;
    if (onItsWay) return;
    auto* shown = presentedViewController();
    auto editor =
        shown ? std::dynamic_pointer_cast<SCBProjectEditViewController>(shown->shared_from_this()) : nullptr;
    // With no open editor, or with one already closing, there is nothing to save.
    if (!editor || editor->isBeingDismissed()) {
        closePresentedScreensThenHandOff();
        return;
    }
    // The open design is saved as on leaving the foreground, then the editor closes itself.
    ui::ProgressHUD::show();
    std::weak_ptr<SCBBackgroundSelectViewController> weak =
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    std::weak_ptr<SCBProjectEditViewController> weakEditor = editor;
    editor->saveCurrentDesignAsProjectUpdatingThumbnail(
        true, [weak, weakEditor](std::optional<core::Error> error) {
            auto self = weak.lock();
            if (!self) return;
            if (error) {
                // The design stays open, so nothing is lost; the picture is not handed off.
                self->m_handedOverImage = nullptr;
                ui::ProgressHUD::showErrorWithStatus(error->description);
                return;
            }
            ui::ProgressHUD::dismiss();
            auto editor = weakEditor.lock();
            // The editor is closed only if it is still the one shown and is not already closing.
            if (editor && self->presentedViewController() == editor.get() && !editor->isBeingDismissed()) {
                editor->dismissViewControllerThen([weak] {
                    if (auto self = weak.lock()) self->closePresentedScreensThenHandOff();
                });
            } else {
                self->closePresentedScreensThenHandOff(); // the editor was closed meanwhile
            }
        });
}

void SCBBackgroundSelectViewController::closePresentedScreensThenHandOff() {
    std::weak_ptr<SCBBackgroundSelectViewController> weak =
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    // With nothing presented, at once; a screen still moving is waited for.
    dismissViewControllerAnimated(true, [weak] {
        auto self = weak.lock();
        // std::exchange clears the in-progress mark before processing, so a later hand-off starts
        // afresh.
        if (!self || !self->m_handedOverImage) return;
        self->processImage(std::exchange(self->m_handedOverImage, nullptr), true);
    });
}

void SCBBackgroundSelectViewController::cropViewControllerDidFinishCroppingWithImage(
    SCBCropViewController&, const gfx::ImagePtr& image) {
    // The indicator covers the crop screen's dismissal and closes just before the editor is
    // presented.
    ui::ProgressHUD::show();
    std::weak_ptr<SCBBackgroundSelectViewController> weak =
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    // The design's record as the choice left it: this screen's appearance, which the dismissal
    // runs, opens the stock list, whose source would otherwise be taken for the design's.
    auto record = sharedObjectForNewDesign();
    dismissViewControllerAnimated(true, [weak, image, record] {
        ui::ProgressHUD::dismiss();
        if (auto self = weak.lock()) self->presentEditorWithImage(image, record);
    });
}

// Header, closing, the progress indicator -----------------------------------------------------------

void SCBBackgroundSelectViewController::tappedInfoButton() {
    auto card = SCBInfoViewController::create();
    // The info card uses this screen's custom transition.
    card->transitioningDelegate = m_customTransitionDelegate;
    presentViewController(card, true);
}

void SCBBackgroundSelectViewController::tappedCancelButton() {
    dismissViewController();
}

void SCBBackgroundSelectViewController::dismissViewController() {
    // The notification observer is removed before closing, so touches on the indicator stop
    // reaching this screen.
    m_progressTouchObservation.reset();
    SCBBaseViewController::dismissViewController();
}

void SCBBackgroundSelectViewController::progressHUDTouched() {
    // Type 1 cancels through the stored stock cancel callback when there is one, otherwise through
    // the network handler, and marks downloadCancelled; type 2 is only reset.
    if (currentContentDownloadType == 1) {
        currentContentDownloadType = 0;
        downloadCancelled = true;
        if (cancelStockDownload)
            cancelStockDownload();
        else
            SCBNetworkHandler::sharedManager().cancelGetImageFromURL();
    } else if (currentContentDownloadType == 2) {
        currentContentDownloadType = 0;
    }
}

// Grids ----------------------------------------------------------------------------------------------

int SCBBackgroundSelectViewController::collectionViewNumberOfItemsInSection(ui::CollectionView& grid, int) {
    if (&grid == projectsCollectionView.get()) return int(projectsArray.size());
    if (&grid == canvasOptionsCollectionView.get()) return int(canvasOptionsArray.size());
    // One item more than the assets, and none until a fetch result exists.
    if (&grid == myPhotosCollectionView.get())
        return photoAssetsFetchResult ? int(photoAssetsFetchResult->count()) + 1 : 0;
    if (&grid == stockImagesCollectionView.get()) return int(stockImagesArray.size());
    // One extra cell for the transparent choice at item 0.
    if (&grid == backgroundColorsCollectionView.get()) return int(backgroundColorsArray.size()) + 1;
    return 0;
}

std::shared_ptr<ui::CollectionViewCell>
SCBBackgroundSelectViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& grid,
                                                                        const ui::IndexPath& indexPath) {
    // Each branch checks the item against its array, so a stale index falls through to a plain
    // empty cell at the end.
    const size_t item = size_t(indexPath.item);
    if (&grid == projectsCollectionView.get() && item < projectsArray.size())
        return projectCell(grid, indexPath);
    if (&grid == canvasOptionsCollectionView.get() && item < canvasOptionsArray.size()) {
        auto cell = std::static_pointer_cast<SCBCanvasOptionCell>(
            grid.dequeueReusableCell("CanvasOptionCell", indexPath));
        cell->setBackgroundColor(colour(SCBColorType::OffWhite));
        cell->imageView->setImage(canvasOptionsArray[item].image);
        cell->nameLabel->setText(SCBConstants::getLocalizedString(canvasOptionsArray[item].name));
        return cell;
    }
    if (&grid == myPhotosCollectionView.get()) return myPhotosCell(grid, indexPath);
    if (&grid == stockImagesCollectionView.get() && item < stockImagesArray.size())
        return stockImageCell(grid, indexPath);
    if (&grid == backgroundColorsCollectionView.get() && item <= backgroundColorsArray.size()) {
        auto cell = std::static_pointer_cast<SCBBackgroundImageCell>(
            grid.dequeueReusableCell("BackgroundColorCell", indexPath));
        // Both the image and the colour are reset, because a reused cell may carry either one.
        cell->imageView->setImage(nullptr);
        cell->imageView->setBackgroundColor(gfx::Color::clear());
        if (item == 0)
            cell->imageView->setImage(gfx::imageNamed("TransparentBackground_thumbnail"));
        else
            cell->imageView->setBackgroundColor(backgroundColorsArray[item - 1]);
        cell->imageView->setAlpha(1);
        cell->imageNewLabel->setHidden(true);
        cell->authorButton->setHidden(true);
        cell->animate(false, 0);
        return cell;
    }
    return std::make_shared<ui::CollectionViewCell>();
}

std::shared_ptr<ui::CollectionViewCell>
SCBBackgroundSelectViewController::projectCell(ui::CollectionView& grid, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<SCBProjectCell>(grid.dequeueReusableCell("ProjectCell", indexPath));
    cell->setBackgroundColor(colour(SCBColorType::OffWhite));
    // The thumbnail file may be any size: it is read and decoded on the workers, at the size the
    // cell shows it, and drawn when it comes; one kept from before shows at once.
    const std::string& projectID = projectsArray[size_t(indexPath.item)]->projectID;
    // The cell's side in pixels, rounded up: 123.67 points at screen scale 2 gives 248.
    const double side = std::ceil(cellDimensionSize * core::SystemInfo::shared().screenScale());
    // One fill record per cell object, created empty on first use and removed when the cell leaves
    // the screen.
    ProjectCellFill& fill = m_projectCells[cell.get()];
    // On its way: the answer fills the cell, so the file is not looked at again meanwhile.
    if (fill.request && fill.projectID == projectID && fill.side == side) return cell;
    if (auto kept = SCBProjectsManager::keptThumbnailImageWithProjectID(projectID, {side, side})) {
        // A kept thumbnail wins: any request still running for this cell is cancelled so it cannot
        // overwrite the kept one.
        if (fill.request) fill.request->cancel();
        fill = {projectID, side, nullptr};
        cell->imageView->setImage(kept);
        return cell;
    }
    // The old picture stays only when the same project is being filled again, for example at a new
    // size.
    if (fill.projectID != projectID) cell->imageView->setImage(nullptr);
    if (fill.request) fill.request->cancel();
    std::weak_ptr<SCBProjectCell> weakCell = cell;
    std::weak_ptr<SCBBackgroundSelectViewController> weak =
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    // The cell's address is the map key, so the callback finds the record by it without keeping
    // the cell alive.
    const ui::CollectionViewCell* key = cell.get();
    // The callback clears the record's request, so a later pass for this cell checks the kept
    // thumbnails again; it draws only if the cell still exists.
    fill = {projectID, side,
            SCBProjectsManager::requestThumbnailImageWithProjectID(
                projectID, {side, side}, [weakCell, weak, key](gfx::ImagePtr image) {
                    if (auto self = weak.lock())
                        if (auto it = self->m_projectCells.find(key); it != self->m_projectCells.end())
                            it->second.request.reset();
                    if (auto cell = weakCell.lock()) cell->imageView->setImage(image);
                })};
    return cell;
}

std::shared_ptr<ui::CollectionReusableView>
SCBBackgroundSelectViewController::collectionViewViewForSupplementaryElementOfKind(
    ui::CollectionView& grid, const std::string& kind, const ui::IndexPath& indexPath) {
    // Only the stock grid has a footer, and only for a source other than the bundle; every other
    // request gets an empty view.
    if (&grid == stockImagesCollectionView.get() && kind == ui::kCollectionElementKindSectionFooter &&
        activeStockImagesSource != SCBStockImagesSourceBundle)
        return stockFooter(grid, indexPath);
    return std::make_shared<ui::CollectionReusableView>();
}

std::optional<gfx::Size> SCBBackgroundSelectViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView&, ui::CollectionViewLayout&, const ui::IndexPath&) {
    // Every item in every grid is the same square.
    return gfx::Size{cellDimensionSize, cellDimensionSize};
}

std::optional<double>
SCBBackgroundSelectViewController::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return 1;
}

std::optional<double>
SCBBackgroundSelectViewController::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return 1;
}

std::optional<gfx::Size>
SCBBackgroundSelectViewController::collectionViewLayoutReferenceSizeForFooterInSection(
    ui::CollectionView& grid, ui::CollectionViewLayout&, int) {
    // The footer is 50 points high and full width only while stock paging runs; otherwise there is
    // no footer space.
    if (&grid == stockImagesCollectionView.get() && activeStockImagesSource != 1 &&
        stockImagePagingInProgress)
        return gfx::Size{grid.bounds().width(), 50};
    return gfx::Size{0, 0};
}

void SCBBackgroundSelectViewController::collectionViewDidEndDisplayingCell(ui::CollectionView& grid,
                                                                           ui::CollectionViewCell& cell,
                                                                           const ui::IndexPath&) {
    if (&grid != projectsCollectionView.get()) return;
    // Clearing the image keeps a reused cell from briefly showing another project's thumbnail.
    if (auto* tile = dynamic_cast<SCBProjectCell*>(&cell)) tile->imageView->setImage(nullptr);
    // A thumbnail not decoded yet is not needed any more.
    if (auto fill = m_projectCells.find(&cell); fill != m_projectCells.end()) {
        if (fill->second.request) fill->second.request->cancel();
        m_projectCells.erase(fill);
    }
}

void SCBBackgroundSelectViewController::collectionViewDidSelectItemAtIndexPath(
    ui::CollectionView& grid, const ui::IndexPath& indexPath) {
    // Any selection ends editing in the stock search field.
    stockImageSearchTextField->resignFirstResponder();
    // The shared record is reset for the choice: no bundle object, and a stock source only when
    // the stock tab is chosen; the projects tab leaves the source as it was.
    sharedObject->bundleBackgroundObjectId.clear();
    if (selectedBackgroundOption == 1 || selectedBackgroundOption == 2 || selectedBackgroundOption == 4)
        sharedObject->stockImagesSource = SCBStockImagesSourceNone;
    else if (selectedBackgroundOption == 3)
        sharedObject->stockImagesSource = SCBStockImagesSource(activeStockImagesSource);

    if (&grid == projectsCollectionView.get()) {
        selectProject(grid, indexPath);
    } else if (&grid == canvasOptionsCollectionView.get()) {
        // An out-of-range preset item is ignored before the indicator is shown.
        if (indexPath.item < 0 || size_t(indexPath.item) >= canvasOptionsArray.size()) return;
        ui::ProgressHUD::show();
        sharedObject->transparent = true;
        presentEditorOnBlankCanvas(presetCanvasSize(canvasOptionsArray[size_t(indexPath.item)].ratio,
                                                    SCBConstants::getOutPutResolutionSize().width));
    } else if (&grid == myPhotosCollectionView.get()) {
        selectPhoto(indexPath);
    } else if (&grid == stockImagesCollectionView.get()) {
        selectStockImage(indexPath.item);
    } else if (&grid == backgroundColorsCollectionView.get()) {
        selectColor(indexPath.item);
    }
}
