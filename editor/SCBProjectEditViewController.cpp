/*
 * Runs the project editor: a picture canvas with text elements, background adjustments and a
 * watermark laid over it. createAndPlaceSubviews builds the whole tree, updateViewConstraints pins
 * it once, and viewDidLayoutSubviews fits the canvas to the room left between the header and the
 * menus. The main-menu buttons switch between three section areas, and each section's sub-menu bar
 * fades one panel in by index. Every text element, whether new, restyled, from history or from a
 * reopened project, is built by loadSlabTextElementViewSlabText, which checks SCBProjectLimits,
 * fades the element in and queues an autosave. Saves parked in m_saveWhenSettled wait until no
 * restore is running and no element is still fading in.
 */
#include "editor/SCBProjectEditViewController.h"

#include "Views/ImageEditorView/Elements/SCBImageElementView.h"
#include "Views/ImageEditorView/Elements/SCBTextElementView.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "Views/ImageEditorView/SCBElementsView.h"
#include "Views/ImageEditorView/SCBImageEditorImageView.h"
#include "editor/SCBProjectLimits.h"
#include "editor/SCBTextElementDesign.h"
#include "foundation/SCBButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBNotificationNames.h"
#include "foundation/SCBUIManager.h"
#include "foundation/SCBUserDefaults.h"
#include "model/SCBWatermarksManager.h"
#include "panels/SCB3DOptionsView.h"
#include "panels/SCBAdjustmentsView.h"
#include "panels/SCBBackgroundImageOptionsView.h"
#include "panels/SCBColorPickerView.h"
#include "panels/SCBColorSettingsView.h"
#include "panels/SCBEraserOptionsView.h"
#include "panels/SCBFiltersListView.h"
#include "panels/SCBFontOptionsView.h"
#include "panels/SCBGradientSettingsView.h"
#include "panels/SCBOverlaysListView.h"
#include "panels/SCBShadowSettingsView.h"
#include "panels/SCBWatermarkSettingsView.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/gfx/ImageOps.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/screens/TransitionCoordinator.h"
#include "textstyles/SCBTextStylesManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// The layout values every editor shares (one editor exists at a time): the canvas size of the last
// fit and the size the window had then.
gfx::Size g_rememberedCanvasSize;
// Both values are zeroed when an editor first sets its constraints, so its first layout pass fits
// the canvas anew. rememberedCanvasSize() hands the canvas size out.
gfx::Size g_rememberedWindowSize;

// The window size the phone and the tablet layouts are made for.
constexpr gfx::Size kPhoneWindow{375, 812};
// Read only on the canvas's first fit, to find the canvas a saved design's scales and positions
// were measured on.
constexpr gfx::Size kTabletWindow{768, 1024};

// The largest size of aspect a (width over height) within w x h; none where there is no room.
gfx::Size fitted(double a, double w, double h) {
    // The negated test also turns away NaN, because every comparison with NaN is false, so a
    // missing aspect or an area with no room gives a zero size.
    if (!(w > 0 && h > 0 && a > 0)) return {0, 0};
    // Wider than the box, the width limits; otherwise the height does. For a=2 in 300x200 (ratio
    // 1.5) the result is 300x150; for a=1 in the same box it is 200x200.
    return a > w / h ? gfx::Size{w, w / a} : gfx::Size{a * h, h};
}

// Indexes m_panelFadeRequests, so the tab fades of one section only make the stale fade-ins of
// that same section stale.
enum Section { kTextSection = 0, kBackgroundSection = 1, kWatermarkSection = 2 };

// Ordered like textPanels(), so one index names the bar item, the title and the panel.
// showViewAtIndex treats 4 (gradient), 5 (eraser) and 6 (3D) specially.
constexpr const char* kTextTabTitles[] = {"HISTORY",  "STYLES", "COLOR",    "SHADOW",
                                          "GRADIENT", "ERASER", "3D ROTATE"};

// Each of the three main-menu buttons is made here with a localized title and a named icon.
std::shared_ptr<SCBMainMenuButtonView> makeMainMenuButton(const char* text, const char* icon) {
    auto button =
        SCBMainMenuButtonView::create(SCBConstants::getLocalizedString(text), gfx::imageNamed(icon));
    // The icon is dimmed only while the button is deselected.
    button->dimsIconWhenDeselected = true;
    return button;
}

// The text elements of the canvas, but `leftOut`: how many, and what they cost.
SCBProjectLimits::Texts textsOf(const SCBImageEditorView& canvas, const ui::View* leftOut) {
    // Both totals start at zero. Only SCBSlabTextElementView subviews are counted; other element
    // kinds in the layer are skipped.
    SCBProjectLimits::Texts texts;
    for (const auto& view : canvas.elementsView()->subviews())
        if (const auto* element = dynamic_cast<const SCBSlabTextElementView*>(view.get());
            element && element != leftOut) {
            // `leftOut` is the element about to be replaced, so that the "after" totals count its
            // replacement instead of it.
            ++texts.count;
            texts.cost += SCBProjectLimits::cost(*element);
        }
    return texts;
}

} // namespace

// ---- Making ----

SCBProjectEditViewController::SCBProjectEditViewController()
    : SCBBaseViewController(BlurryBackground{}) {}

std::shared_ptr<SCBProjectEditViewController>
SCBProjectEditViewController::create(gfx::ImagePtr image, SCBSharedObjectPtr sharedObject,
                                     std::weak_ptr<SCBProjectEditViewControllerDelegate> delegate) {
    auto editor = std::make_shared<SCBProjectEditViewController>();
    // The size is read before the image is moved on the next line. A null image gives a zero size,
    // and viewDidLayoutSubviews then falls back to an aspect of 1.
    editor->initialImageSize = image ? image->size() : gfx::Size();
    editor->initialImage = std::move(image);
    editor->delegate = std::move(delegate);
    // A missing shared object is replaced by a fresh one, so the sharing options view is always
    // created with one.
    editor->sharedObject = sharedObject ? std::move(sharedObject) : std::make_shared<SCBSharedObject>();
    return editor;
}

std::shared_ptr<SCBProjectEditViewController> SCBProjectEditViewController::createWithProject(
    SCBProjectPtr project, std::weak_ptr<SCBProjectEditViewControllerDelegate> delegate) {
    auto editor = std::make_shared<SCBProjectEditViewController>();
    // Kept so that viewDidAppear restores the project's look and text items on the first
    // appearance.
    editor->startingProject = project;
    editor->sharedObject =
        project && project->sharedObject ? project->sharedObject : std::make_shared<SCBSharedObject>();
    // The canvas aspect comes from the project's stored dimensions rather than from the image's
    // own size.
    editor->initialImage = project ? project->backgroundImage : nullptr;
    editor->initialImageSize = project ? project->dimensions : gfx::Size();
    editor->delegate = std::move(delegate);
    // Until its design is built again (from its first appearance on), a save would write an empty
    // canvas over the project: saves wait for it.
    editor->m_restoring = project != nullptr;
    return editor;
}

SCBProjectEditViewController::~SCBProjectEditViewController() {
    // The timer's closure only holds a weak pointer, but invalidating it stops any further firing
    // after the editor is gone.
    if (autoSaveTimer) autoSaveTimer->invalidate();
}

std::shared_ptr<SCBProjectEditViewController> SCBProjectEditViewController::self() {
    // This relies on the editor being owned by a shared_ptr, which both factory functions ensure
    // with make_shared. It cannot be used before such ownership exists, as in the constructor.
    return std::static_pointer_cast<SCBProjectEditViewController>(shared_from_this());
}

gfx::Size SCBProjectEditViewController::rememberedCanvasSize() {
    // The size is shared by every editor and stays zero from constraint setup until the first fit
    // that finds room.
    return g_rememberedCanvasSize;
}

std::vector<ui::ViewPtr> SCBProjectEditViewController::textPanels() const {
    // The order is the text bar's item order, which showViewAtIndex relies on: HISTORY, STYLES,
    // COLOR, SHADOW, GRADIENT, ERASER, 3D ROTATE.
    return {textStylesHistoryView,    textStylesListView,    textColorSettingsView, textShadowSettingsView,
            textGradientSettingsView, textEraserOptionsView, text3DOptionsView};
}

std::vector<ui::ViewPtr> SCBProjectEditViewController::backgroundPanels() const {
    // The order matches the background bar's items: IMAGE, OVERLAYS, FILTERS, ADJUSTMENTS.
    return {backgroundImageOptionsView, overlaysListView, filtersListView, adjustmentsView};
}

std::vector<ui::ViewPtr> SCBProjectEditViewController::watermarkPanels() const {
    // Watermark tab indexes follow this order. Index 1 is the colour panel, which showViewAtIndex
    // adjusts for text watermarks.
    return {watermarkSettingsView, watermarkColorSettingsView, watermarkFontSettingsView};
}

// ---- The view tree ----

void SCBProjectEditViewController::createAndPlaceSubviews() {
    // The base runs first. This method builds views only; their constraints come later in
    // updateViewConstraints.
    SCBBaseViewController::createAndPlaceSubviews();
    const auto& root = view();
    // Left clear here; viewDidLoad gives the root the picture's average colour when there is a
    // picture.
    root->setBackgroundColor(gfx::Color::clear());
    root->setClipsToBounds(true);
    // The strong pointer is only used for delegate assignment. Every closure below captures `weak`
    // instead, because the views are owned by the editor and a strong capture would form an
    // ownership loop.
    auto editor = self();

    // It is added before the editing view so the editing view draws above it. Its bottom is pinned
    // to the editing view's top, so it moves with the editing view's top pin.
    sharingOptionsView = SCBSharingOptionsView::create(sharedObject);
    sharingOptionsView->projectEditViewController = editor;
    sharingOptionsView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::DarkSlate));
    root->addSubview(sharingOptionsView);

    headerView = ui::View::create();
    headerView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::DarkSlate));
    root->addSubview(headerView);
    backButton = SCBButton::create();
    backButton->setTitle(SCBConstants::getLocalizedString("BACK"));
    backButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    headerView->addSubview(backButton);
    std::weak_ptr<SCBProjectEditViewController> weak = editor;
    // Button actions reach the editor only through a weak pointer and do nothing once it is gone.
    backButton->addAction(ui::ControlEvents::TouchUpInside, [weak](ui::Control&, const ui::Event*) {
        if (auto editor = weak.lock()) editor->tappedBackButton();
    });
    addNewTextButton = ui::Button::create();
    addNewTextButton->setImage(gfx::imageNamed("PlusIcon"));
    addNewTextButton->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::Black).withAlpha(0.3));
    // A 26-point square with a radius of half its side gives a circle.
    addNewTextButton->layer()->setCornerRadius(13);
    addNewTextButton->setClipsToBounds(true);
    addNewTextButton->addAction(ui::ControlEvents::TouchUpInside, [weak](ui::Control&, const ui::Event*) {
        // Despite the handler's name, this button adds a new text element with the default design.
        if (auto editor = weak.lock()) editor->tappedHeaderLogoButton();
    });
    headerView->addSubview(addNewTextButton);
    shareButton = SCBButton::create();
    shareButton->setTitle(SCBConstants::getLocalizedString("OK, SHARE!"));
    shareButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    shareButton->addAction(ui::ControlEvents::TouchUpInside, [weak](ui::Control&, const ui::Event*) {
        if (auto editor = weak.lock()) editor->tappedShareButton();
    });
    headerView->addSubview(shareButton);

    editingView = ui::View::create();
    root->addSubview(editingView);

    editingAreaCenteringView = ui::View::create();
    editingView->addSubview(editingAreaCenteringView);
    imageEditorView = SCBImageEditorView::create(initialImage, {}, true);
    imageEditorView->delegate = editor;
    imageEditorView->setClipsToBounds(true);
    // The layer is cached as a bitmap at the screen's scale, so the cache matches the screen's
    // pixels.
    imageEditorView->layer()->setShouldRasterize(true);
    imageEditorView->layer()->setRasterizationScale(core::SystemInfo::shared().screenScale());
    // Both intensities start at full. A reopened project sets its own values in
    // restoreStartingProject.
    imageEditorView->setOverlayIntensity(1);
    imageEditorView->setFilterIntensity(1);
    editingAreaCenteringView->addSubview(imageEditorView);
    editingAreaCenteringFakeView = std::make_shared<ui::ImageView>();
    editingAreaCenteringFakeView->setHidden(true);
    // The hidden view is pinned over the same room as the centring view, from its top to the text
    // area's top.
    editingAreaCenteringView->addSubview(editingAreaCenteringFakeView);

    const gfx::Color offWhite = SCBUIManager::colorWithType(SCBColorType::OffWhite);
    textMenuOptionsView = ui::View::create();
    backgroundMenuOptionsView = ui::View::create();
    watermarkMenuOptionsView = ui::View::create();
    // The three section areas overlap in the same place; only the text area starts visible because
    // the text section is selected first.
    for (const auto& area : {textMenuOptionsView, backgroundMenuOptionsView, watermarkMenuOptionsView}) {
        area->setBackgroundColor(offWhite);
        editingView->addSubview(area);
    }
    backgroundMenuOptionsView->setAlpha(0);
    watermarkMenuOptionsView->setAlpha(0);

    std::vector<SCBSubMenuBarItemPtr> textItems;
    // The second argument is the item's hidden flag, as toggleTextSubMenuBarViewItems passes it.
    // HISTORY starts hidden because the history is still empty.
    for (int i = 0; i < 7; ++i)
        textItems.push_back(
            SCBSubMenuBarItem::itemWithTitle(SCBConstants::getLocalizedString(kTextTabTitles[i]), i == 0));
    // The second argument of each bar matches the panel its section shows first: STYLES (1) for
    // text, IMAGE (0) for background.
    textSubMenuBarView = SCBSubMenuBarView::create(std::move(textItems), 1);
    std::vector<SCBSubMenuBarItemPtr> backgroundItems;
    for (const char* title : {"IMAGE", "OVERLAYS", "FILTERS", "ADJUSTMENTS"})
        backgroundItems.push_back(
            SCBSubMenuBarItem::itemWithTitle(SCBConstants::getLocalizedString(title), false));
    backgroundSubMenuBarView = SCBSubMenuBarView::create(std::move(backgroundItems), 0);
    // The watermark bar has no items and stays hidden unless viewDidLoad finds stored watermarks.
    watermarkSubMenuBarView = SCBSubMenuBarView::create({}, 0);
    watermarkSubMenuBarView->setHidden(true);
    textMenuOptionsView->addSubview(textSubMenuBarView);
    backgroundMenuOptionsView->addSubview(backgroundSubMenuBarView);
    watermarkMenuOptionsView->addSubview(watermarkSubMenuBarView);
    // A tab tap on any bar reaches subMenuBarViewSelectedItemAtIndex, which picks the section by
    // comparing the bar with these three.
    for (const auto& bar : {textSubMenuBarView, backgroundSubMenuBarView, watermarkSubMenuBarView})
        bar->viewDelegate = editor;

    mainMenuButtonsView = ui::View::create();
    mainMenuButtonsView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::NearBlack));
    editingView->addSubview(mainMenuButtonsView);
    textMainMenuButtonView = makeMainMenuButton("TEXT", "TextIcon");
    backgroundMainMenuButtonView = makeMainMenuButton("BACKGROUND", "BackgroundIcon");
    watermarkMainMenuButtonView = makeMainMenuButton("WATERMARK", "WatermarkIcon");
    // This first selection is undone by updateViewConstraints, which deselects every button once
    // its inset is known. viewDidAppear selects the text button again, animated.
    textMainMenuButtonView->setSelected(true);
    for (const auto& button :
         {textMainMenuButtonView, backgroundMainMenuButtonView, watermarkMainMenuButtonView}) {
        // Both the editor and the button are held weakly, so a recognizer on a button never keeps
        // either alive.
        std::weak_ptr<SCBMainMenuButtonView> weakButton = button;
        button->addGestureRecognizer(
            std::make_shared<ui::TapGestureRecognizer>([weak, weakButton](ui::GestureRecognizer&) {
                auto editor = weak.lock();
                auto tapped = weakButton.lock();
                // The tapped button is passed by reference; the handler finds it among the three
                // by its address.
                if (editor && tapped) editor->mainMenuButtonViewCalledGestureRecognizer(*tapped);
            }));
        mainMenuButtonsView->addSubview(button);
    }

    // The panels: the first of each section shows, the others wait at alpha 0.
    textStylesHistoryView = SCBTextStylesHistoryView::create();
    textStylesHistoryView->delegate = editor;
    textStylesListView = SCBTextStylesListView::create();
    textStylesListView->delegate = editor;
    textColorSettingsView = SCBColorSettingsView::create(true, true);
    textShadowSettingsView = std::make_shared<SCBShadowSettingsView>();
    textGradientSettingsView = std::make_shared<SCBGradientSettingsView>();
    textEraserOptionsView = std::make_shared<SCBEraserOptionsView>();
    text3DOptionsView = std::make_shared<SCB3DOptionsView>();
    for (const auto& panel : textPanels()) {
        // Only STYLES starts visible, matching the text bar's initial item.
        panel->setAlpha(panel == textStylesListView ? 1 : 0);
        textMenuOptionsView->addSubview(panel);
    }
    backgroundImageOptionsView = std::make_shared<SCBBackgroundImageOptionsView>();
    overlaysListView = SCBOverlaysListView::create();
    filtersListView = SCBFiltersListView::create();
    adjustmentsView = std::make_shared<SCBAdjustmentsView>();
    textColorSettingsView->delegate = editor;
    textShadowSettingsView->delegate = editor;
    textGradientSettingsView->delegate = editor;
    textEraserOptionsView->delegate = editor;
    text3DOptionsView->delegate = editor;
    backgroundImageOptionsView->delegate = editor;
    overlaysListView->delegate = editor;
    filtersListView->delegate = editor;
    adjustmentsView->delegate = editor;
    watchBackgroundSliderDrags();
    for (const auto& panel : backgroundPanels()) {
        // The IMAGE panel starts visible.
        panel->setAlpha(panel == backgroundImageOptionsView ? 1 : 0);
        backgroundMenuOptionsView->addSubview(panel);
    }
    watermarkSettingsView = SCBWatermarkSettingsView::create();
    watermarkColorSettingsView = SCBColorSettingsView::create(false, false);
    watermarkFontSettingsView = SCBFontOptionsView::create();
    for (const auto& panel : watermarkPanels()) {
        // The settings panel starts visible.
        panel->setAlpha(panel == watermarkSettingsView ? 1 : 0);
        watermarkMenuOptionsView->addSubview(panel);
    }
    // The settings panel fills the whole area down to its bottom edge, where the bar sits, so the
    // bar is brought to the front to stay tappable.
    watermarkMenuOptionsView->bringSubviewToFront(watermarkSubMenuBarView.get());
    connectWatermarkPanels();

    colorPickerView = SCBColorPickerView::create();
    colorPickerView->delegate = editor;
    // It is added last in the editing view so it covers the sections and the menu. Its bottom pin
    // puts its top at the editing view's bottom, out of sight, until that constraint is changed.
    editingView->addSubview(colorPickerView);

    editingViewCoveringButton = ui::Button::create();
    // It starts hidden and is added last to the root, so when shown it covers everything from the
    // sharing options' bottom to the root's bottom.
    editingViewCoveringButton->setHidden(true);
    editingViewCoveringButton->addAction(ui::ControlEvents::TouchUpInside,
                                         [weak](ui::Control&, const ui::Event*) {
                                             if (auto editor = weak.lock())
                                                 editor->tappedEditingViewCoveringButton();
                                         });
    root->addSubview(editingViewCoveringButton);
}

void SCBProjectEditViewController::viewDidLoad() {
    SCBBaseViewController::viewDidLoad();
    // The base builds the tree through createAndPlaceSubviews().
    if (initialImage) view()->setBackgroundColor(gfx::averageColor(*initialImage));

    // The panel's mode is chosen by whether any watermark is stored, and the watermark bar is
    // shown only in that case.
    const auto watermarks = SCBWatermarksManager::getWatermarks();
    const bool hasWatermarks = watermarks && !watermarks->empty();
    watermarkSettingsView->setMode(hasWatermarks ? 3 : 2);
    watermarkSubMenuBarView->setHidden(!hasWatermarks);

    std::weak_ptr<SCBProjectEditViewController> weak = self();
    auto& center = core::NotificationCenter::defaultCenter();
    // The tokens are held in m_observations, and the closures reach the editor only through a weak
    // pointer.
    m_observations.push_back(
        center.addObserver(kSCBInputTextNotification, nullptr, [weak](const core::Notification&) {
            if (auto editor = weak.lock()) editor->handleInputTextNotification();
        }));
    // The autosave notification saves through saveForBackground.
    m_observations.push_back(center.addObserver(kSCBAutoSaveCurrentProjectNotification, nullptr,
                                                [weak](const core::Notification&) {
                                                    if (auto editor = weak.lock())
                                                        editor->saveForBackground();
                                                }));
    // This asks for the constraint pass that runs updateViewConstraints.
    view()->setNeedsUpdateConstraints();
}

// ---- Layout ----

void SCBProjectEditViewController::updateViewConstraints() {
    SCBBaseViewController::updateViewConstraints();
    // The setup runs once, so T and B are read only here, and insets that change later do not move
    // these constants.
    if (didSetupConstraints) return;
    const double T = topInset, B = bottomInset;
    const auto& root = view();
    // Every view listed here is placed by constraints and must not turn its autoresizing mask into
    // constraints. The canvas is missing from the list because viewDidLayoutSubviews places it by
    // frame.
    std::vector<ui::View*> placed = {headerView.get(),
                                     backButton.get(),
                                     addNewTextButton.get(),
                                     shareButton.get(),
                                     sharingOptionsView.get(),
                                     editingView.get(),
                                     editingViewCoveringButton.get(),
                                     mainMenuButtonsView.get(),
                                     textMainMenuButtonView.get(),
                                     backgroundMainMenuButtonView.get(),
                                     watermarkMainMenuButtonView.get(),
                                     textMenuOptionsView.get(),
                                     backgroundMenuOptionsView.get(),
                                     watermarkMenuOptionsView.get(),
                                     textSubMenuBarView.get(),
                                     backgroundSubMenuBarView.get(),
                                     watermarkSubMenuBarView.get(),
                                     editingAreaCenteringView.get(),
                                     editingAreaCenteringFakeView.get(),
                                     colorPickerView.get()};
    for (const auto& panel : textPanels())
        placed.push_back(panel.get());
    for (const auto& panel : backgroundPanels())
        placed.push_back(panel.get());
    for (const auto& panel : watermarkPanels())
        placed.push_back(panel.get());
    for (ui::View* view : placed)
        view->setTranslatesAutoresizingMaskIntoConstraints(false);

    // Kept as a member so the editing view's top can be moved later; the sharing options view
    // moves with it.
    editingViewTopEdgePinConstraint = editingView->topAnchor().constraintEqualTo(headerView->bottomAnchor());
    // The offset equals the picker's height, so its top sits exactly at the editing view's bottom.
    colorPickerViewBottomEdgePinConstraint =
        colorPickerView->bottomAnchor().constraintEqualTo(editingView->bottomAnchor(), B + 205);
    // Example with T=44: the header is 88 tall, and the editing view starts 88 below the root's
    // top with the root's height minus 88. The two fill the root together.
    std::vector<ui::LayoutConstraintPtr> constraints = {
        headerView->leftAnchor().constraintEqualTo(root->leftAnchor()),
        headerView->rightAnchor().constraintEqualTo(root->rightAnchor()),
        headerView->topAnchor().constraintEqualTo(root->topAnchor()),
        headerView->heightAnchor().constraintEqualTo(T + 44),
        backButton->leftAnchor().constraintEqualTo(headerView->leftAnchor()),
        backButton->topAnchor().constraintEqualTo(headerView->topAnchor(), T),
        backButton->bottomAnchor().constraintEqualTo(headerView->bottomAnchor()),
        backButton->widthAnchor().constraintEqualTo(backButton->textWidth() + 30),
        addNewTextButton->centerXAnchor().constraintEqualTo(headerView->centerXAnchor()),
        addNewTextButton->centerYAnchor().constraintEqualTo(headerView->centerYAnchor(), T / 2),
        addNewTextButton->widthAnchor().constraintEqualTo(26),
        addNewTextButton->heightAnchor().constraintEqualTo(26),
        shareButton->rightAnchor().constraintEqualTo(headerView->rightAnchor()),
        shareButton->topAnchor().constraintEqualTo(headerView->topAnchor(), T),
        shareButton->bottomAnchor().constraintEqualTo(headerView->bottomAnchor()),
        shareButton->widthAnchor().constraintEqualTo(shareButton->textWidth() + 30),
        sharingOptionsView->leftAnchor().constraintEqualTo(root->leftAnchor()),
        sharingOptionsView->rightAnchor().constraintEqualTo(root->rightAnchor()),
        sharingOptionsView->bottomAnchor().constraintEqualTo(editingView->topAnchor()),
        sharingOptionsView->heightAnchor().constraintEqualTo(90),
        editingView->leftAnchor().constraintEqualTo(root->leftAnchor()),
        editingView->rightAnchor().constraintEqualTo(root->rightAnchor()),
        editingViewTopEdgePinConstraint,
        editingView->heightAnchor().constraintEqualTo(root->heightAnchor() * 1, -44 - T),
        editingViewCoveringButton->leftAnchor().constraintEqualTo(root->leftAnchor()),
        editingViewCoveringButton->rightAnchor().constraintEqualTo(root->rightAnchor()),
        editingViewCoveringButton->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
        editingViewCoveringButton->topAnchor().constraintEqualTo(sharingOptionsView->bottomAnchor()),
        mainMenuButtonsView->leftAnchor().constraintEqualTo(editingView->leftAnchor()),
        mainMenuButtonsView->rightAnchor().constraintEqualTo(editingView->rightAnchor()),
        mainMenuButtonsView->bottomAnchor().constraintEqualTo(editingView->bottomAnchor()),
        mainMenuButtonsView->heightAnchor().constraintEqualTo(B + 55),
        editingAreaCenteringView->leftAnchor().constraintEqualTo(editingView->leftAnchor()),
        editingAreaCenteringView->rightAnchor().constraintEqualTo(editingView->rightAnchor()),
        editingAreaCenteringView->topAnchor().constraintEqualTo(editingView->topAnchor()),
        editingAreaCenteringView->bottomAnchor().constraintEqualTo(textMenuOptionsView->topAnchor()),
        editingAreaCenteringFakeView->leftAnchor().constraintEqualTo(editingAreaCenteringView->leftAnchor()),
        editingAreaCenteringFakeView->rightAnchor().constraintEqualTo(
            editingAreaCenteringView->rightAnchor()),
        editingAreaCenteringFakeView->topAnchor().constraintEqualTo(editingAreaCenteringView->topAnchor()),
        editingAreaCenteringFakeView->bottomAnchor().constraintEqualTo(textMenuOptionsView->topAnchor()),
        colorPickerView->leftAnchor().constraintEqualTo(editingView->leftAnchor()),
        colorPickerView->rightAnchor().constraintEqualTo(editingView->rightAnchor()),
        colorPickerViewBottomEdgePinConstraint,
        colorPickerView->heightAnchor().constraintEqualTo(B + 205),
    };

    // The three main-menu buttons in a row of equal widths.
    const SCBMainMenuButtonViewPtr buttons[] = {textMainMenuButtonView, backgroundMainMenuButtonView,
                                                watermarkMainMenuButtonView};
    // The first button is pinned top and left and the last right. The middle one is chained to its
    // neighbours with equal widths, so each takes a third of the row.
    mainMenuButtonViewsConstraints = {
        buttons[0]->topAnchor().constraintEqualTo(mainMenuButtonsView->topAnchor()),
        buttons[0]->leftAnchor().constraintEqualTo(mainMenuButtonsView->leftAnchor()),
        buttons[2]->rightAnchor().constraintEqualTo(mainMenuButtonsView->rightAnchor()),
    };
    for (int i = 0; i < 3; ++i) {
        // Each button is as tall as the menu, B+55, so its bottom safe-area inset lies inside it.
        mainMenuButtonViewsConstraints.push_back(buttons[i]->heightAnchor().constraintEqualTo(B + 55));
        if (i == 0) continue;
        mainMenuButtonViewsConstraints.push_back(
            buttons[i]->leftAnchor().constraintEqualTo(buttons[i - 1]->rightAnchor()));
        mainMenuButtonViewsConstraints.push_back(
            buttons[i]->widthAnchor().constraintEqualTo(buttons[0]->widthAnchor()));
        mainMenuButtonViewsConstraints.push_back(
            buttons[i]->centerYAnchor().constraintEqualTo(buttons[0]->centerYAnchor()));
    }
    constraints.insert(constraints.end(), mainMenuButtonViewsConstraints.begin(),
                       mainMenuButtonViewsConstraints.end());

    const std::pair<ui::ViewPtr, SCBSubMenuBarViewPtr> areas[] = {
        {textMenuOptionsView, textSubMenuBarView},
        {backgroundMenuOptionsView, backgroundSubMenuBarView},
        {watermarkMenuOptionsView, watermarkSubMenuBarView}};
    // Each area is 150 tall and sits on the main menu. Its bar fills the bottom kTabHeight of it,
    // and panels take the rest above the bar.
    for (const auto& [area, bar] : areas) {
        constraints.push_back(area->leftAnchor().constraintEqualTo(editingView->leftAnchor()));
        constraints.push_back(area->rightAnchor().constraintEqualTo(editingView->rightAnchor()));
        constraints.push_back(area->bottomAnchor().constraintEqualTo(mainMenuButtonsView->topAnchor()));
        constraints.push_back(area->heightAnchor().constraintEqualTo(150));
        constraints.push_back(bar->leftAnchor().constraintEqualTo(area->leftAnchor()));
        constraints.push_back(bar->rightAnchor().constraintEqualTo(area->rightAnchor()));
        constraints.push_back(bar->bottomAnchor().constraintEqualTo(area->bottomAnchor()));
        constraints.push_back(bar->heightAnchor().constraintEqualTo(SCBSubMenuBarView::kTabHeight));
    }
    auto pinPanel = [&](const ui::ViewPtr& panel, const ui::ViewPtr& area, const SCBSubMenuBarViewPtr& bar) {
        constraints.push_back(panel->leftAnchor().constraintEqualTo(area->leftAnchor()));
        constraints.push_back(panel->rightAnchor().constraintEqualTo(area->rightAnchor()));
        constraints.push_back(panel->topAnchor().constraintEqualTo(area->topAnchor()));
        constraints.push_back(panel->bottomAnchor().constraintEqualTo(bar->topAnchor()));
    };
    for (const auto& panel : textPanels())
        pinPanel(panel, textMenuOptionsView, textSubMenuBarView);
    for (const auto& panel : backgroundPanels())
        pinPanel(panel, backgroundMenuOptionsView, backgroundSubMenuBarView);
    // Only the colour and font panels stop at the bar. The settings panel is pinned to the area's
    // full height, which is why the bar was brought to the front.
    pinPanel(watermarkColorSettingsView, watermarkMenuOptionsView, watermarkSubMenuBarView);
    pinPanel(watermarkFontSettingsView, watermarkMenuOptionsView, watermarkSubMenuBarView);
    constraints.push_back(
        watermarkSettingsView->leftAnchor().constraintEqualTo(watermarkMenuOptionsView->leftAnchor()));
    constraints.push_back(
        watermarkSettingsView->rightAnchor().constraintEqualTo(watermarkMenuOptionsView->rightAnchor()));
    constraints.push_back(
        watermarkSettingsView->topAnchor().constraintEqualTo(watermarkMenuOptionsView->topAnchor()));
    constraints.push_back(
        watermarkSettingsView->bottomAnchor().constraintEqualTo(watermarkMenuOptionsView->bottomAnchor()));
    // Everything is activated in one call once the whole list is built.
    ui::LayoutConstraint::activate(constraints);

    // A button lays out against its own bottomInset, so each gets B and is then deselected without
    // animation.
    for (const auto& button : buttons) {
        button->bottomInset = B;
        button->setSelected(false, false);
    }
    // The previous editor's fit is cleared, so the first layout pass fits this canvas afresh.
    g_rememberedCanvasSize = {0, 0};
    g_rememberedWindowSize = {0, 0};
    didSetupConstraints = true;
}

void SCBProjectEditViewController::viewDidLayoutSubviews() {
    SCBBaseViewController::viewDidLayoutSubviews();
    // Layout passes before the tree exists have nothing to place.
    if (!imageEditorView) return;
    // The centring area is placed by its parent's own pass, which may not have run yet (the first
    // pass of a presented editor): the canvas is fitted to the area as it will be.
    editingView->layoutIfNeeded();
    const gfx::Rect area = editingAreaCenteringView->bounds();
    const double W = area.width(), H = area.height();
    // A zero height gives an aspect of 1, a square canvas.
    const double a = initialImageSize.height > 0 ? initialImageSize.width / initialImageSize.height : 1;
    // The canvas keeps its fit while the window keeps its size (share mode only moves the area);
    // a window of another size is a new fit into the room the header and the menus leave.
    const gfx::Size window = view()->bounds().size;
    // Example: an image of 1080x1350 (a=0.8) in an area of 375x500 (ratio 0.75) is width-limited,
    // giving a canvas of 375x468.75.
    const gfx::Size size = window == g_rememberedWindowSize && g_rememberedCanvasSize.width > 0
                               ? g_rememberedCanvasSize
                               : fitted(a, W, H);
    // Only a fit with room is remembered, so a zero fit never replaces a good one.
    if (size.width > 0 && size.height > 0) {
        g_rememberedCanvasSize = size;
        g_rememberedWindowSize = window;
    }

    // An area with no room leaves the canvas as it is, to be fitted when there is room again.
    if (!(size.width > 0 && size.height > 0)) return;
    // A canvas of another size takes its elements with it, whether the window changed size now or
    // while another screen covered the editor.
    const gfx::Size before = imageEditorView->bounds().size;
    // A canvas that has never had a size gets its scale set; one that had a size and changes it is
    // resized with its elements.
    const bool first = !(before.width > 0 && before.height > 0);
    const bool resized = !first && before != size;
    // A design keeps its scales and places in the points of the canvas it would have in a window of
    // the size the layout is made for, with the same header, menus and insets around it: saved in
    // a window of one size, it opens as it was in a window of any other.
    if (first) {
        // The design canvas is the fit into the made-for window minus the chrome this window has
        // around the area. Example: a 414x896 window with a 414x584 area has 312 of chrome, so the
        // design area is 375x500. For a=0.8 that fits 375x468.75, while the real area fits
        // 414x517.5, giving a scale of 414/375 = 1.104.
        const gfx::Size made =
            core::SystemInfo::shared().idiom() == core::Idiom::Pad ? kTabletWindow : kPhoneWindow;
        const gfx::Size design =
            fitted(a, made.width - (window.width - W), made.height - (window.height - H));
        // A design fit with no room gives a scale of 1.
        imageEditorView->setCanvasScale(design.width > 0 ? size.width / design.width : 1);
    }
    // The elements are told before and after the size change so they keep their places relative to
    // the canvas.
    if (resized) imageEditorView->prepareSubViewsBeforeOrientationChange();
    imageEditorView->setBounds({0, 0, size.width, size.height});
    // The canvas is centred in the area, in the editing view's coordinates shared by the area's
    // frame.
    imageEditorView->setCenter({area.x() + W / 2, area.y() + H / 2});
    if (resized) imageEditorView->prepareSubViewsAfterOrientationChange();
    // Flexible margins keep the canvas centred at its size if its parent resizes between the
    // layout passes that fit it.
    imageEditorView->setAutoresizingMask(
        ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleRightMargin |
        ui::AutoresizingMask::FlexibleTopMargin | ui::AutoresizingMask::FlexibleBottomMargin);
}

void SCBProjectEditViewController::viewWillTransitionToSize(gfx::Size size,
                                                            ui::TransitionCoordinator& coordinator) {
    SCBBaseViewController::viewWillTransitionToSize(size, coordinator);
    // The canvas's elements follow its size in the layout pass that fits it (viewDidLayoutSubviews).
    std::weak_ptr<SCBProjectEditViewController> weak = self();
    // The call tells whether an animation will run it. When none runs, the same steps are done
    // directly, so watermark positions are always saved and their buttons rebuilt.
    const bool running = coordinator.animateAlongsideTransition({}, [weak](ui::TransitionCoordinator&) {
        auto editor = weak.lock();
        if (!editor) return;
        editor->saveWatermarkPositioning();
        editor->watermarkSettingsView->reloadDataRecreatingButtons(false);
    });
    if (!running) {
        saveWatermarkPositioning();
        watermarkSettingsView->reloadDataRecreatingButtons(false);
    }
}

// ---- Appearance ----

void SCBProjectEditViewController::viewDidAppear(bool animated) {
    SCBBaseViewController::viewDidAppear(animated);
    // The first appearance does the one-time setup; later appearances only restart the timer.
    if (firstLaunch) {
        // The design is drawn for the canvas's size: the first layout pass has to have run.
        view()->updateConstraintsIfNeeded();
        view()->layoutIfNeeded();
        if (startingProject)
            restoreStartingProject();
        else
            applySlabTextElementViewDesign(createDefaultSlabTextElementViewDesign(), false, false);

        // updateViewConstraints deselected every button, so the text button is selected again
        // here, animated.
        textMainMenuButtonView->setSelected(true, true);
        selectedMainMenuButtonView = textMainMenuButtonView;
        textStylesListView->animateTextStyles();
        // A design opened again seeds them once its last text element is built.
        if (!isRestoringProject()) seedTextPanelsWithSelectedElement();
        firstLaunch = false;
        // The watermark is placed after the text elements so it is added on top of them.
        placeActiveWatermark();
        // Placed on this canvas (and faded in), and every stored placement moved onto it.
        repositionWatermarkElementView();
        saveWatermarkPositioning();
        watermarkSettingsView->reloadDataRecreatingButtons(true);
    }

    // Exactly one autosave timer runs, restarted at every appearance.
    if (autoSaveTimer) autoSaveTimer->invalidate();
    std::weak_ptr<SCBProjectEditViewController> weak = self();
    autoSaveTimer =
        core::Timer::scheduledTimer(kAutoSaveInterval, core::Timer::Repeats::Yes, [weak](core::Timer&) {
            if (auto editor = weak.lock()) editor->triggerAutoSaveCurrentDesignAsProject();
        });
}

void SCBProjectEditViewController::restoreStartingProject() {
    // Called only from viewDidAppear when startingProject is set.
    const auto& project = *startingProject;
    imageEditorView->setFilter(project.filter);
    imageEditorView->setFilterIntensity(project.filterIntensity);
    auto& image = *imageEditorView->mainImageView();
    // Stored values are converted into the image view's units: brightness is halved, contrast and
    // saturation are shifted by 1, vignette is times 4 and blur is the absolute value times 50.
    // For example, a contrast of 0 becomes 1 and a blur of -0.2 becomes 10.
    image.setBrightness(project.backgroundImageBrightness * 0.5);
    image.setExposure(project.backgroundImageExposure);
    image.setContrast(project.backgroundImageContrast + 1);
    image.setSaturation(project.backgroundImageSaturation + 1);
    image.setVibrancy(project.backgroundImageVibrancy);
    image.setVignette(project.backgroundImageVignette * 4);
    image.setBlur(std::abs(project.backgroundImageBlur * 50));
    imageEditorView->setOverlay(project.overlay);
    imageEditorView->setOverlayIntensity(project.overlayIntensity);
    // Zoom and offset are applied inside a 0.15-second animation.
    ui::ViewAnimation::animate(
        0.15, 0, ui::AnimationOptions::None,
        [&] {
            imageEditorView->setMainImageViewZoomScale(project.backgroundZoomScale);
            imageEditorView->setMainImageViewPositioningOffset(project.backgroundPositioningOffset);
        },
        nullptr);

    // The first text elements are built now, the others a few a turn of the main loop, with the
    // progress indicator up until the last: input is read and the window drawn between them. The
    // restore ends in a turn of its own, once this first appearance has seeded the panels too.
    m_itemsToRestore.assign(project.slabTextItems.begin(), project.slabTextItems.end());
    // The first batch is built synchronously. The progress indicator goes up only when items
    // remain for later turns.
    buildRestoredTextItemsOfATurn();
    if (!m_itemsToRestore.empty()) ui::ProgressHUD::show();
    // The editor is held until the restore ends, so that a save waiting for it runs.
    core::RunLoop::main().postToNextTurn([editor = self()] { editor->restoreNextTextItems(); });

    // The adjustments panel takes the stored values as they are, unlike the image view above,
    // which takes converted ones.
    adjustmentsView->brightnessValue = float(project.backgroundImageBrightness);
    adjustmentsView->exposureValue = float(project.backgroundImageExposure);
    adjustmentsView->contrastValue = float(project.backgroundImageContrast);
    adjustmentsView->vibrancyValue = float(project.backgroundImageVibrancy);
    adjustmentsView->saturationValue = float(project.backgroundImageSaturation);
    adjustmentsView->vignetteValue = float(project.backgroundImageVignette);
    adjustmentsView->blurValue = float(project.backgroundImageBlur);
    // The intensity slider shows brightness, the values the panel holds first.
    adjustmentsView->setIntensitySliderValue(float(project.backgroundImageBrightness));
    overlaysListView->selectButtonWithOverlayID(
        project.overlay ? std::optional<std::string>(project.overlay->overlayID) : std::nullopt);
    overlaysListView->setIntensitySliderValue(project.overlayIntensity);
    // The filter button is selected only when the project has a filter, but the intensity slider
    // is always set.
    if (project.filter) filtersListView->selectButtonWitFilterID(project.filter->objectId);
    filtersListView->setIntensitySliderValue(project.filterIntensity);
}

bool SCBProjectEditViewController::isRestoringProject() const {
    return m_restoring;
}

void SCBProjectEditViewController::restoreNextTextItems() {
    // Each turn builds one batch and reposts itself until the queue is empty. A budget refusal
    // empties the queue, so it also ends here.
    buildRestoredTextItemsOfATurn();
    if (m_itemsToRestore.empty()) {
        finishRestoringProject();
        return;
    }
    core::RunLoop::main().postToNextTurn([editor = self()] { editor->restoreNextTextItems(); });
}

// What an element takes to build grows with what it costs, its erase mask's pixels above all; a
// turn builds elements until they cost kRestoredCostPerTurn (one at least, however costly), so that
// neither one turn nor the frames drawn between turns hold the window long.
void SCBProjectEditViewController::buildRestoredTextItemsOfATurn() {
    // Example with a per-turn figure of 100 and items costing 60 each: the first adds 60, the
    // second brings the total to 120, and the turn stops after two.
    std::uint64_t cost = 0;
    // buildNextRestoredTextItem returns 0 only when the queue is empty, so the loop always ends;
    // otherwise each step adds at least 1.
    while (!m_itemsToRestore.empty() && cost < kRestoredCostPerTurn)
        cost += buildNextRestoredTextItem();
}

std::uint64_t SCBProjectEditViewController::buildNextRestoredTextItem() {
    // Null items and items whose text cannot be restored are dropped without cost, and the next
    // item is tried in the same call.
    while (!m_itemsToRestore.empty()) {
        const SCBSlabTextItemPtr item = std::move(m_itemsToRestore.front());
        m_itemsToRestore.pop_front();
        if (!item) continue;
        auto slabText = SCBTextElementDesign::restoredSlabText(*item);
        if (!slabText) continue;
        // An item with no design data gets the default one. In either case the style is
        // overwritten by the restored text's own.
        auto design = item->designData ? item->designData : createDefaultSlabTextElementViewDesign();
        design->textStyle = slabText->textStyle;
        std::weak_ptr<SCBProjectEditViewController> weak = self();
        // No history entry, no replacement, and no fit to screen: the element takes the record's
        // own scale. Its completion refreshes the text bar and clears the style guard.
        loadSlabTextElementViewSlabText(slabText, false, false, design, false, [weak] {
            if (auto editor = weak.lock()) {
                editor->toggleTextSubMenuBarViewItems();
                editor->processingStyle = false;
            }
        });
        // Built, the element tells what its content takes; a text whose lines told less, and that
        // takes the design past its budget, ends the opening before any mask is made for it.
        const auto built = std::dynamic_pointer_cast<SCBSlabTextElementView>(
            imageEditorView->elementsView()->subviews().back());
        const std::uint64_t cost = built ? SCBProjectLimits::cost(*built) : 0;
        m_restoredCost += cost;
        // Passing the budget empties the queue, so the restore ends on its next turn with the
        // refusal recorded.
        if (m_restoredCost > SCBProjectLimits::kDesignBudget) {
            m_itemsToRestore.clear();
            m_restoreRefusal = SCBProjectLimits::tooCostly(m_restoredCost);
        }
        // Even a free element counts 1, so a turn always moves forward.
        return std::max<std::uint64_t>(cost, 1);
    }
    return 0;
}

void SCBProjectEditViewController::finishRestoringProject() {
    // This is cleared first so that runSaveWhenSettled, at the end, may run a parked save.
    m_restoring = false;
    if (m_restoreRefusal) {
        // Nothing was edited, so nothing is saved: the project stays as it is on disk.
        core::log("Project ", startingProject->projectID, " not opened: ", m_restoreRefusal->description);
        // The reason is copied out before the editor is dismissed, and shown after.
        const std::string reason = m_restoreRefusal->description;
        dismissViewController();
        ui::ProgressHUD::showErrorWithStatus(reason);
        return;
    }
    // The panels are seeded only now that the last element exists; then the indicator goes and any
    // parked save runs if no element is still fading in.
    seedTextPanelsWithSelectedElement();
    ui::ProgressHUD::dismiss();
    runSaveWhenSettled();
}

void SCBProjectEditViewController::elementFadedIn(const std::weak_ptr<SCBSlabTextElementView>& element) {
    // Compared by owner: an element that has gone mid-fade is still told apart.
    std::erase_if(m_elementsFadingIn, [&element](const std::weak_ptr<SCBSlabTextElementView>& fading) {
        // Two weak pointers have the same owner when neither orders before the other, which still
        // works after the element has been destroyed.
        return !fading.owner_before(element) && !element.owner_before(fading);
    });
    runSaveWhenSettled();
}

void SCBProjectEditViewController::bringFadingElementsToRest() {
    // The loop walks a copy, because finishing a fade calls elementFadedIn, which erases from
    // m_elementsFadingIn.
    for (const auto& fading : std::vector(m_elementsFadingIn))
        if (auto element = fading.lock()) element->finishShowingSubViews();
}

void SCBProjectEditViewController::runSaveWhenSettled() {
    if (isRestoringProject() || !m_elementsFadingIn.empty()) return;
    // The save is taken out before it runs, so it runs once, and a save parked while it runs is
    // kept for the next call.
    if (auto save = std::exchange(m_saveWhenSettled, nullptr)) save();
}

void SCBProjectEditViewController::seedTextPanelsWithSelectedElement() {
    auto selected = selectedSlabTextElementView();
    // With no text element selected, the panels keep what they show.
    if (!selected) return;
    const auto design = selected->designData();
    if (design->gradientStartColor)
        textGradientSettingsView->setGradientStartColor(*design->gradientStartColor);
    if (design->gradientEndColor) textGradientSettingsView->setGradientEndColor(*design->gradientEndColor);
    // A design opened again shows its own look in the panels: its style in the strip, its
    // gradient's direction and split, and the rest as a tap on the element would set them.
    if (startingProject) {
        imageEditorViewSelectedElementView(*imageEditorView, *selected);
        // Only a pair of points describes the gradient's direction and split; anything else leaves
        // the panel's own.
        if (design->gradientReferencePoints.size() == 2)
            textGradientSettingsView->showReferencePoints(design->gradientReferencePoints[0],
                                                          design->gradientReferencePoints[1]);
    }
}

void SCBProjectEditViewController::placeActiveWatermark() {
    const auto watermark = SCBWatermarksManager::getActiveWatermark();
    // With no active watermark, nothing is placed.
    if (!watermark) return;
    SCBBaseElementViewPtr element;
    if (watermark->text) {
        const gfx::Size size = watermark->size();
        // A text watermark gets 10 points of room on each side of its text.
        element = std::make_shared<SCBTextElementView>(gfx::Rect{0, 0, size.width + 20, size.height + 20},
                                                       watermark->attributedText());
    } else {
        // The size of an image watermark comes from its picture: the picture is loaded first, and a
        // watermark whose picture file is gone is not placed.
        watermark->image = SCBWatermarksManager::getWatermarkImageWithWatermarkID(watermark->identifier());
        if (!watermark->image) {
            core::log("The active watermark's picture is missing; it is not placed");
            return;
        }
        const gfx::Size size = watermark->size();
        element =
            std::make_shared<SCBImageElementView>(gfx::Rect{0, 0, size.width, size.height}, watermark->image);
    }
    // It starts invisible; repositionWatermarkElementView fades it in.
    element->setAlpha(0);
    element->setOpacity(watermark->opacity);
    element->setShadowOpacity(watermark->shadowOpacity);
    element->setScale(watermark->scale);
    element->setSelected(false);
    imageEditorView->addWatermarkElementView(element);
    // The handles are scaled by the inverse of the element's scale, so they keep their size on
    // screen: at a scale of 2 they are drawn at 0.5.
    element->setButtonsZoomScale(float(1 / watermark->scale));
    updateWatermarkSettingsViewContent();
    watermarkSettingsView->selectWatermark(watermark);
    // The canvas returns to mode 0, the one used while the text or background section is chosen;
    // the watermark section uses 1.
    imageEditorView->setMode(0);
}

// ---- Menus and panel switching ----

void SCBProjectEditViewController::subMenuBarViewSelectedItemAtIndex(SCBSubMenuBarView& bar,
                                                                     std::int64_t index) {
    // Tab taps go straight to showViewAtIndex with the bar that was tapped.
    showViewAtIndex(index, bar);
}

void SCBProjectEditViewController::setDisplayModeOfEveryElement(SCBBaseElementView::DisplayMode mode) {
    for (const auto& view : imageEditorView->elementsView()->subviews())
        if (auto element = std::dynamic_pointer_cast<SCBBaseElementView>(view)) {
            // Returning to normal mode also deselects each element, which is why callers reselect
            // the selected one afterwards.
            if (mode == SCBBaseElementView::DisplayMode::Normal) element->setSelected(false);
            element->setDisplayMode(mode);
        }
}

void SCBProjectEditViewController::reselectSelectedElement() {
    if (auto selected = imageEditorView->selectedSlabTextElementView()) selected->setSelected(true);
}

void SCBProjectEditViewController::fadePanels(const std::vector<ui::ViewPtr>& panels, std::int64_t index,
                                              int section, std::function<void()> alongFadeIn) {
    // Each call takes a new request number for its section. The fade-out's completion checks it,
    // so only the latest tap fades its panel in.
    const std::uint64_t request = ++m_panelFadeRequests[section];
    ui::ViewAnimation::animate(
        kTabFadeDuration, 0, ui::AnimationOptions::None,
        [&] {
            // Every panel but the chosen one fades out first; the chosen one is only faded in
            // after that.
            for (std::size_t i = 0; i < panels.size(); ++i)
                if (static_cast<std::int64_t>(i) != index) panels[i]->setAlpha(0);
        },
        [weak = std::weak_ptr<SCBProjectEditViewController>(self()), panels, index, section, request,
         alongFadeIn = std::move(alongFadeIn)](bool) {
            auto editor = weak.lock();
            // A newer request of the section has its own fades: this one's fade-in is stale.
            if (!editor || editor->m_panelFadeRequests[section] != request) return;
            ui::ViewAnimation::animate(
                kTabFadeDuration, 0, ui::AnimationOptions::None,
                [&] {
                    // An out-of-range index fades every panel out and none in, but alongFadeIn
                    // still runs.
                    if (index >= 0 && static_cast<std::size_t>(index) < panels.size())
                        panels[index]->setAlpha(1);
                    if (alongFadeIn) alongFadeIn();
                },
                nullptr);
        });
}

void SCBProjectEditViewController::showViewAtIndex(std::int64_t index, SCBSubMenuBarView& bar) {
    std::weak_ptr<SCBProjectEditViewController> weak = self();
    if (&bar == textSubMenuBarView.get()) {
        // History, styles, colour, shadow and gradient all put elements back in normal mode,
        // keeping the selection. The eraser and 3D modes are set after the fade instead.
        if (index >= 0 && index <= 4) {
            setDisplayModeOfEveryElement(SCBBaseElementView::DisplayMode::Normal);
            reselectSelectedElement();
        }
        fadePanels(textPanels(), index, kTextSection, [weak, index] {
            auto editor = weak.lock();
            if (!editor) return;
            // Only the first showing of the gradient panel switches the selected text to full
            // gradient fill, with plain text hidden. The flag is then cleared.
            if (index == 4 && editor->textGradientSettingsViewFirstShown) {
                if (auto selected = editor->selectedSlabTextElementView()) {
                    selected->setTextOpacity(0);
                    selected->setGradientFillOpacity(1);
                    selected->designData()->gradientFillOpacity = 1;
                }
                editor->textGradientSettingsView->toggleAbility(true);
                editor->textGradientSettingsViewFirstShown = false;
                editor->beganEditing = true;
            } else if (index == 5 || index == 6) {
                editor->setDisplayModeOfEveryElement(index == 5
                                                         ? SCBBaseElementView::DisplayMode::Erase
                                                         : SCBBaseElementView::DisplayMode::ThreeDimension);
                editor->reselectSelectedElement();
            }
        });
    } else if (&bar == backgroundSubMenuBarView.get()) {
        // Background tabs need nothing beyond the fade.
        fadePanels(backgroundPanels(), index, kBackgroundSection, nullptr);
    } else if (&bar == watermarkSubMenuBarView.get()) {
        fadePanels(watermarkPanels(), index, kWatermarkSection, [weak, index] {
            auto editor = weak.lock();
            if (!editor || index != 1) return;
            const auto active = SCBWatermarksManager::getActiveWatermark();
            // At index 1, the colour panel's colour list is shown only when the active watermark
            // is a text.
            editor->watermarkColorSettingsView->setHidesColorsList(!(active && active->text));
        });
    }
}

void SCBProjectEditViewController::toggleTextSubMenuBarViewItems() {
    // Any subview of the element layer counts as an element here, not only text elements.
    const bool hasElements = !imageEditorView->elementsView()->subviews().empty();
    std::vector<SCBSubMenuBarItemPtr> items;
    for (int i = 0; i < 7; ++i) {
        // HISTORY is hidden while the history is empty, STYLES is always shown, and the rest need
        // at least one element. On an empty canvas with history, only HISTORY and STYLES remain.
        const bool hidden = i == 0   ? textStylesHistoryView->slabTextItemsArray.empty()
                            : i == 1 ? false
                                     : !hasElements;
        items.push_back(
            SCBSubMenuBarItem::itemWithTitle(SCBConstants::getLocalizedString(kTextTabTitles[i]), hidden));
    }
    textSubMenuBarView->setItems(std::move(items));
}

void SCBProjectEditViewController::mainMenuButtonViewCalledGestureRecognizer(SCBMainMenuButtonView& button) {
    // Tapping the section already chosen does nothing.
    if (&button == selectedMainMenuButtonView.get()) return;
    SCBMainMenuButtonViewPtr chosen;
    for (const auto& other :
         {textMainMenuButtonView, backgroundMainMenuButtonView, watermarkMainMenuButtonView}) {
        if (other.get() == &button)
            chosen = other;
        else
            other->setSelected(false, true);
    }
    // A button that is not one of the three is ignored; by then the others have been deselected.
    if (!chosen) return;
    // The canvas switches to mode 1 for the watermark section and to mode 0 for the others.
    imageEditorView->setMode(chosen == watermarkMainMenuButtonView ? 1 : 0);
    chosen->setSelected(true, true);
    selectedMainMenuButtonView = chosen;

    const ui::ViewPtr area = chosen == textMainMenuButtonView         ? textMenuOptionsView
                             : chosen == backgroundMainMenuButtonView ? backgroundMenuOptionsView
                                                                      : watermarkMenuOptionsView;
    // One counter covers all sections, so quick taps leave only the last chosen area fading in.
    const std::uint64_t request = ++m_sectionFadeRequests;
    ui::ViewAnimation::animate(
        kSectionFadeDuration, 0, ui::AnimationOptions::None,
        [&] {
            for (const auto& menu :
                 {textMenuOptionsView, backgroundMenuOptionsView, watermarkMenuOptionsView})
                menu->setAlpha(0);
        },
        [weak = std::weak_ptr<SCBProjectEditViewController>(self()), area, request](bool) {
            auto editor = weak.lock();
            if (!editor || editor->m_sectionFadeRequests != request) return;
            ui::ViewAnimation::animate(
                kSectionFadeDuration, 0, ui::AnimationOptions::None, [&] { area->setAlpha(1); }, nullptr);
        });
}

void SCBProjectEditViewController::tappedHeaderLogoButton() {
    // The STYLES panel is shown and the selection dropped, so the default design is added as a new
    // element instead of replacing one.
    showViewAtIndex(1, *textSubMenuBarView);
    if (auto selected = imageEditorView->selectedSlabTextElementView()) selected->setSelected(false);
    applySlabTextElementViewDesign(createDefaultSlabTextElementViewDesign(), true, false);
}

// ---- Text elements ----

std::shared_ptr<SCBSlabTextElementView> SCBProjectEditViewController::selectedSlabTextElementView() const {
    return std::dynamic_pointer_cast<SCBSlabTextElementView>(imageEditorView->selectedSlabTextElementView());
}

SCBSlabTextElementViewDesignDataPtr SCBProjectEditViewController::createDefaultSlabTextElementViewDesign() {
    return SCBTextElementDesign::createDefault(initialImage);
}

bool SCBProjectEditViewController::applySlabTextElementViewDesign(
    const SCBSlabTextElementViewDesignDataPtr& design, bool updatesHistory,
    bool replacesSelectedElementView) {
    // A busy editor, a missing design or a design without a style returns true without building
    // anything, so callers keep their changes instead of rolling them back.
    if (processingStyle || !design || !design->textStyle) return true;
    // The guard is cleared by the completion when an element was made, or just below when none
    // was.
    processingStyle = true;
    const bool forcesManualLineBreaks = core::UserDefaults::standard().boolForKey("ForcesManualLineBreaks");
    // Laid out for the canvas designs are measured on; a larger canvas shows it grown with it.
    const double canvasWidth = imageEditorView->frame().width() / imageEditorView->canvasScale();
    auto slabText = std::make_shared<SCBSlabText>(design->textStyle, design->text, 0.7 * canvasWidth,
                                                  design->colors, forcesManualLineBreaks);
    std::weak_ptr<SCBProjectEditViewController> weak = self();
    const bool made = loadSlabTextElementViewSlabText(
        slabText, updatesHistory, replacesSelectedElementView, design, true, [weak, updatesHistory] {
            auto editor = weak.lock();
            if (!editor) return;
            // A new history entry makes the HISTORY tab visible (false is the hidden flag), and
            // STYLES becomes the selected tab.
            if (updatesHistory) editor->textSubMenuBarView->updateItemAtIndex(0, false);
            editor->textSubMenuBarView->selectedItemIndex = 1;
            editor->toggleTextSubMenuBarViewItems();
            editor->processingStyle = false;
        });
    if (!made) processingStyle = false;
    return made;
}

bool SCBProjectEditViewController::loadSlabTextElementViewSlabText(
    const std::shared_ptr<SCBSlabText>& slabText, bool updatesHistory, bool replacesSelectedElementView,
    const SCBSlabTextElementViewDesignDataPtr& designData, bool adjustsScaleToFitScreen,
    std::function<void()> completionBlock) {
    // The element starts as a square as wide as the text box.
    const double boxWidth = slabText->boxWidth;
    auto element = std::make_shared<SCBSlabTextElementView>(gfx::Rect{0, 0, boxWidth, boxWidth}, slabText);
    // A text the design has no room for is declined, and the design stays as it was. A design
    // opened again was checked as a whole before (SCBProjectLimits::check).
    if (!isRestoringProject()) {
        const auto replaced =
            replacesSelectedElementView ? imageEditorView->selectedSlabTextElementView() : nullptr;
        // Example: three texts costing 10 each, with one replaced by a text costing 12, give
        // before {3, 30} and after {3, 32}.
        const SCBProjectLimits::Texts before = textsOf(*imageEditorView, nullptr);
        SCBProjectLimits::Texts after = textsOf(*imageEditorView, replaced.get());
        ++after.count;
        after.cost += SCBProjectLimits::cost(*element);
        // A declined text leaves the canvas untouched, since the old element is only removed below
        // after the check.
        if (auto room = SCBProjectLimits::checkChange(before, after); !room) {
            core::log(room.error().description);
            ui::ProgressHUD::showErrorWithStatus(room.error().description);
            return false;
        }
    }
    if (replacesSelectedElementView) imageEditorView->removeSelectedSlabTextElementView();
    // The first stroke of the eraser gives the text its erased mask beside the mask as made: it is
    // declined, with the reason, where that would take the design past what a design may hold.
    std::weak_ptr<SCBProjectEditViewController> erasing = self();
    // The check runs at each eraser start. With the editor gone or a non-text element it allows;
    // otherwise it weighs the design's current text cost against this element's erasing cost.
    element->erasingAllowed = [erasing](SCBBaseElementView& erased) {
        auto editor = erasing.lock();
        const auto* text = dynamic_cast<const SCBSlabTextElementView*>(&erased);
        if (!editor || !text) return true;
        auto room = SCBProjectLimits::checkErasing(textsOf(*editor->imageEditorView, nullptr).cost,
                                                   SCBProjectLimits::erasingCost(*text));
        if (room) return true;
        core::log(room.error().description);
        ui::ProgressHUD::showErrorWithStatus(room.error().description);
        return false;
    };
    // The design's look is set before the element joins the canvas; the 3D values and colours
    // follow after.
    element->setDesignData(designData);
    element->setDeletable(true);
    element->setShadowOpacity(0);
    element->setTextOpacity(1);
    element->setRotationAngle(designData->rotationAngle);
    if (designData->gradientStartColor) element->setGradientStartColor(*designData->gradientStartColor);
    if (designData->gradientEndColor) element->setGradientEndColor(*designData->gradientEndColor);
    element->setGradientPoints(designData->gradientReferencePoints);
    element->setGradientFillOpacity(designData->gradientFillOpacity);
    element->setShadowOpacity(designData->shadowOpacity);
    element->setShadowOffset(designData->shadowOffset);
    if (designData->shadowColor) element->setShadowColor(*designData->shadowColor);
    element->setShadowBlurRadius(designData->shadowBlurRadius);
    element->setEraserSize(designData->eraserSize);
    element->setEraserIntesity(designData->eraserIntensity);

    imageEditorView->addElementView(element);

    element->setThreeDimensionRotateAngleForX(designData->threeDRotateAngleForX);
    element->setThreeDimensionRotateAngleForY(designData->threeDRotateAngleForY);
    element->setThreeDimensionalPerspectiveValue(designData->threeDPerspectiveValue);
    // Colours go through setElementViewColors, which acts on the canvas's selected text element.
    setElementViewColors(designData->colors);

    // The record's scale and place are the design's: on a larger canvas, both grow with it.
    const double grown = element->canvasScale();
    const auto rotation = gfx::AffineTransform::rotation(designData->rotationAngle * std::numbers::pi / 180);
    if (adjustsScaleToFitScreen) {
        element->setTransform(gfx::AffineTransform::scale(grown, grown).concatenating(rotation));
        element->adjustScaleToFitScreen();
    } else {
        // Example: a design scale of 0.8 on a canvas grown 1.104 gives 0.8832. A missing or
        // non-positive scale counts as 1.
        const double scale = (designData->scale > 0 ? designData->scale : 1) * grown;
        element->setTransform(gfx::AffineTransform::scale(scale, scale).concatenating(rotation));
        element->setScale(scale);
        element->setButtonsZoomScale(float(1 / scale));
    }
    const gfx::Rect layer = imageEditorView->elementsView()->bounds();
    // A zero position means the middle of the layer. Otherwise the record is grown, so (100, 200)
    // becomes (110.4, 220.8).
    element->setCenter(designData->position == gfx::Point(0, 0)
                           ? gfx::Point(layer.midX(), layer.midY())
                           : gfx::Point(designData->position.x * grown, designData->position.y * grown));
    element->setSelected(false);
    // A replacement starts with no erase mask; only a new element takes the design's masks.
    if (!replacesSelectedElementView) {
        element->setEraseMaskImage(designData->eraseMaskImage);
        if (designData->highResolutionEraseMaskImage)
            element->setHighResolutionEraseMaskImage(designData->highResolutionEraseMaskImage);
    }

    // Elements built at first launch or during a restore appear at once, with no fade.
    const double d = firstLaunch || isRestoringProject() ? 0 : kElementFadeDuration;
    if (updatesHistory) {
        // The history's thumbnail: the same instance drawn black at 0.3 of the element's size.
        auto copy = std::make_shared<SCBSlabTextElementView>(gfx::Rect{0, 0, boxWidth, boxWidth}, slabText);
        copy->setPictureOnly(true);
        copy->setColors({gfx::Color::black()});
        copy->setSelected(false);
        const gfx::Size thumbnail = element->bounds().size;
        std::weak_ptr<SCBTextStylesHistoryView> history = textStylesHistoryView;
        // Its picture and the strip's new item wait for the next turn: the tap's frame shows the
        // new element first.
        copy->showSubViewsWithAnimationDuration(0, [copy, slabText, thumbnail, history] {
            core::RunLoop::main().postToNextTurn([copy, slabText, thumbnail, history] {
                const double screenScale = core::SystemInfo::shared().screenScale();
                // The snapshot scale is 0.3 times the screen scale times the element's width over
                // the copy's width. Example: a 200-point element and copy on a 3x screen give 0.9,
                // a 180-pixel image that withScale(3) makes 60 points, 0.3 of the element. The max
                // with 1 avoids dividing by zero.
                auto image = ui::Renderer::snapshot(*copy->layer(),
                                                    0.3 * screenScale * thumbnail.width /
                                                        std::max(copy->bounds().width(), 1.0),
                                                    ui::LayerTree::Model);
                if (image) slabText->snapshotImage = (*image)->withScale(screenScale);
                // The strip is held weakly, so a thumbnail finished after the panel is gone is
                // dropped.
                if (auto panel = history.lock()) panel->addNewStyleItem(slabText);
            });
        });
    }

    // The completion runs once, also when the element or the editor has gone mid-fade, so the
    // drawing guard is always cleared.
    std::weak_ptr<SCBProjectEditViewController> weak = self();
    std::weak_ptr<SCBSlabTextElementView> weakElement = element;
    // The completion is shared and taken out on first use, so it runs at most once.
    auto finish = std::make_shared<std::function<void()>>(std::move(completionBlock));
    // The element is registered as fading before its fade starts, so a save parked meanwhile waits
    // for it.
    m_elementsFadingIn.push_back(weakElement);
    element->showSubViewsWithAnimationDuration(d, [weak, weakElement, designData, d, finish] {
        if (auto element = weakElement.lock()) {
            // A design with any gradient fill hides the plain text under it.
            if (designData->gradientFillOpacity > 0) element->setTextOpacity(0);
            element->setOpacity(designData->opacity);
            element->setGradientFillOpacity(designData->gradientFillOpacity);
            // The shadow fades in over the same duration as the element, or at once when d is 0.
            element->setShadowOpacity(designData->shadowOpacity, d);
        }
        // A save that waited for the element draws it at rest.
        if (auto editor = weak.lock()) editor->elementFadedIn(weakElement);
        // The autosave's snapshot of the design waits for the next turn, out of the frame that
        // ends the fade.
        core::RunLoop::main().postToNextTurn([weak] {
            if (auto editor = weak.lock()) editor->triggerAutoSaveCurrentDesignAsProject();
        });
        if (*finish) std::exchange(*finish, nullptr)();
    });
    return true;
}

void SCBProjectEditViewController::setElementViewColors(const std::vector<gfx::Color>& colors) {
    auto element = selectedSlabTextElementView();
    // Nothing is done without a selected text element or with an empty list.
    if (!element || colors.empty()) return;
    const auto& badge = element->slabText()->badge;
    // With one colour, an empty-circle badge takes that colour; any other badge is drawn black on
    // a light colour and white on a dark one. Yellow (1, 1, 0) sums to 2 and gets black; navy (0,
    // 0, 0.5) sums to 0.5 and gets white.
    if (colors.size() == 1) {
        const gfx::Color& color = colors.front();
        if (badge && badge->emptyCircle)
            element->setBadgeColor(color);
        else
            element->setBadgeColor(color.red + color.green + color.blue > 1.5 ? gfx::Color::black()
                                                                              : gfx::Color::white());
        element->setColors(colors);
    } else if (badge) {
        element->setBadgeColor(colors.front());
        element->setColors(std::vector<gfx::Color>(colors.begin() + 1, colors.end()));
    } else {
        element->setColors(colors);
    }
}

void SCBProjectEditViewController::textStylesListViewSelectedTextStyle(SCBTextStylesListView&,
                                                                       const SCBSlabTextStylePtr& textStyle) {
    SCBSlabTextElementViewDesignDataPtr design;
    auto selected = selectedSlabTextElementView();
    // With a selected element, its own design is restyled; with none, a default design is used.
    if (!imageEditorView->elementsView()->subviews().empty() && selected)
        design = selected->designData();
    else
        design = createDefaultSlabTextElementViewDesign();
    // A style the design has no room for leaves the text as it was.
    auto style = std::exchange(design->textStyle, textStyle);
    if (!applySlabTextElementViewDesign(design, true, true)) {
        design->textStyle = std::move(style);
        return;
    }
    beganEditing = true;
}

void SCBProjectEditViewController::textStylesHistoryViewSelectedStyleItem(
    SCBTextStylesHistoryView&, const std::shared_ptr<SCBSlabText>& item) {
    // An empty history item is ignored.
    if (!item) return;
    auto selected = selectedSlabTextElementView();
    auto design = !imageEditorView->elementsView()->subviews().empty() && selected
                      ? selected->designData()
                      : createDefaultSlabTextElementViewDesign();
    std::weak_ptr<SCBProjectEditViewController> weak = self();
    // The history's text is reused as it is, replacing the selected element and fitted to the
    // screen. The completion makes HISTORY the selected tab.
    loadSlabTextElementViewSlabText(item, false, true, design, true, [weak] {
        auto editor = weak.lock();
        if (!editor) return;
        editor->textSubMenuBarView->selectedItemIndex = 0;
        editor->toggleTextSubMenuBarViewItems();
        editor->reselectSelectedElement();
    });
}

bool SCBProjectEditViewController::editTextViewControllerDismissedWithText(SCBEditTextViewController&,
                                                                           const std::string& text) {
    const std::string cleaned = SCBTextElementDesign::cleanedText(text);
    // Text that cleans to nothing changes nothing and is accepted.
    if (cleaned.empty()) return true;
    // Elements still fading in are finished first, so the edit acts on elements at rest.
    bringFadingElementsToRest();
    auto selected = selectedSlabTextElementView();
    if (!selected) return true;
    auto design = selected->designData();
    // A text the design has no room for leaves the element as it was.
    auto previousText = std::exchange(design->text, cleaned);
    // The style is fetched again from the manager by its name, or by a null name when the design
    // has none.
    const std::string* name = design->textStyle ? &design->textStyle->name : nullptr;
    auto style =
        std::exchange(design->textStyle, SCBTextStylesManager::sharedManager().getTextStyleWithName(name));
    // A declined design gets both its old text and its old style back, and the caller is told with
    // false.
    if (!applySlabTextElementViewDesign(design, true, true)) {
        design->text = std::move(previousText);
        design->textStyle = std::move(style);
        return false;
    }
    beganEditing = true;
    return true;
}

void SCBProjectEditViewController::handleInputTextNotification() {
    beganEditing = true;
    auto& defaults = core::UserDefaults::standard();
    std::string text;
    // The text is read and its key then cleared with an empty value, so a repeated notification
    // does not add the same text again.
    if (defaults.has(kSCBInputTextDefaultsKey)) {
        text = defaults.stringForKey(kSCBInputTextDefaultsKey).value_or("");
        SCBWriteUserDefault(core::Value(), kSCBInputTextDefaultsKey, defaults);
    }
    const std::string cleaned = SCBTextElementDesign::cleanedText(text);
    if (cleaned.empty()) return;
    // The handed-over text becomes a new element beside the others.
    auto design = createDefaultSlabTextElementViewDesign();
    design->text = cleaned;
    // Deselecting first makes the new design a new element instead of a replacement.
    if (auto selected = imageEditorView->selectedSlabTextElementView()) selected->setSelected(false);
    applySlabTextElementViewDesign(design, true, false);
}

// ---- The canvas's messages ----

void SCBProjectEditViewController::imageEditorViewElementViewDoubledTapped(SCBImageEditorView&,
                                                                           SCBBaseElementView& element) {
    // Only text elements open the text entry, prefilled with their current text. The result comes
    // back through editTextViewControllerDismissedWithText.
    auto* slab = dynamic_cast<SCBSlabTextElementView*>(&element);
    if (!slab) return;
    auto entry = SCBEditTextViewController::create(slab->slabText()->text());
    entry->delegate = self();
    presentViewController(entry, true, nullptr);
}

void SCBProjectEditViewController::imageEditorViewElementViewTouchesBegan(SCBImageEditorView&,
                                                                          SCBBaseElementView&) {}

void SCBProjectEditViewController::imageEditorViewElementViewTouchesEnded(SCBImageEditorView&,
                                                                          SCBBaseElementView& element) {
    // The selected element's design takes the scale, rotation and 3D angles of the element whose
    // touches ended.
    auto selected = selectedSlabTextElementView();
    if (!selected) return;
    auto design = selected->designData();
    design->scale = element.designScale();
    design->rotationAngle = element.rotationAngle();
    design->threeDRotateAngleForX = element.threeDimensionRotateAngleForX();
    design->threeDRotateAngleForY = element.threeDimensionRotateAngleForY();
    beganEditing = true;
}

void SCBProjectEditViewController::imageEditorViewSelectedElementView(SCBImageEditorView&,
                                                                      SCBBaseElementView& element) {
    // Non-text elements leave the panels as they are.
    auto* slab = dynamic_cast<SCBSlabTextElementView*>(&element);
    if (!slab) return;
    // Gradient editing is enabled only when the gradient fill is fully opaque.
    textGradientSettingsView->toggleAbility(slab->gradientFillOpacity() == 1);
    if (slab->gradientStartColor())
        textGradientSettingsView->setGradientStartColor(*slab->gradientStartColor());
    if (slab->gradientEndColor()) textGradientSettingsView->setGradientEndColor(*slab->gradientEndColor());
    auto design = slab->designData();
    // The design's text is refreshed from the element, so later restyles start from the text
    // shown.
    design->text = slab->slabText()->text();
    textStylesListView->selectTextStyle(slab->slabText()->textStyle);
    textColorSettingsView->setOpacity(design->opacity);
    if (design->shadowColor) textShadowSettingsView->setSelectedColor(*design->shadowColor);
    textShadowSettingsView->opacitySlider->setValue(float(design->shadowOpacity));
    textShadowSettingsView->blurRadiusSlider->setValue(float(design->shadowBlurRadius));
    // Shadow offsets are shifted by 10 for the sliders: an offset width of -3 shows as 7.
    textShadowSettingsView->xPositionSlider->setValue(float(design->shadowOffset.width + 10));
    textShadowSettingsView->yPositionSlider->setValue(float(design->shadowOffset.height + 10));
    text3DOptionsView->setPerspectiveSliderValue(slab->threeDimensionalPerspectiveValue());
    textEraserOptionsView->eraserSizeSlider->setValue(float(slab->eraserSize()));
    textEraserOptionsView->eraserIntensitySlider->setValue(float(slab->eraserIntesity()));
}

void SCBProjectEditViewController::imageEditorViewSlabTextElementViewRemoved(SCBImageEditorView&) {
    // After a removal, STYLES is selected, the tabs are recomputed for what is left, and its panel
    // is faded in.
    textSubMenuBarView->selectedItemIndex = 1;
    toggleTextSubMenuBarViewItems();
    showViewAtIndex(1, *textSubMenuBarView);
}

void SCBProjectEditViewController::imageEditorViewRepositionedImage(SCBImageEditorView&) {
    // Moving the background counts as an edit.
    beganEditing = true;
}
