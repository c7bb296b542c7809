#pragma once
// The design editor: a header with BACK, a rounded "+" and "OK, SHARE!"; the canvas with the
// background, the text elements and the watermark; under it the menu area of the chosen section
// (TEXT, BACKGROUND, WATERMARK) with its tab bar and panels; the main menu at the bottom; the share
// panel hidden behind the header.
//
// Every panel is built when the view loads and only faded in and out afterwards. The canvas is
// placed by frame and keeps the size of its first fit while the window keeps its orientation class
// (portrait while its height is at least its width), so that share mode does not resize it; a
// window resize into the other class fits it anew.
//
// Text elements: a new element gets the default design; a style tap draws a new random instance of
// that style in place of the selected element (recorded in the style history); a history pick shows
// a stored instance; a double tap opens the text entry. One drawing at a time: a request that
// arrives while one fades in is dropped. Fades, timers and completions hold the editor weakly, so
// nothing runs on an editor that has gone.

#include "Views/ImageEditorView/Elements/SCBBaseElementView.h"
#include "Views/ImageEditorView/SCBImageEditorView.h"
#include "editor/SCBBackgroundSelectViewControllerDelegate.h"
#include "editor/SCBEditTextViewController.h"
#include "editor/SCBMainMenuButtonView.h"
#include "editor/SCBProjectSaving.h"
#include "editor/SCBSharingOptionsView.h"
#include "editor/SCBSubMenuBarView.h"
#include "foundation/SCBAlertViewController.h"
#include "foundation/SCBBaseViewController.h"
#include "model/SCBProject.h"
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
#include "panels/SCBTextStylesHistoryView.h"
#include "panels/SCBTextStylesListView.h"
#include "panels/SCBWatermarkDesignerViewController.h"
#include "panels/SCBWatermarkSettingsView.h"
#include "platform/core/Error.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SCB3DOptionsView;
class SCBAdjustmentsView;
class SCBBackgroundImageOptionsView;
class SCBButton;
class SCBColorPickerView;
class SCBColorSettingsView;
class SCBEraserOptionsView;
class SCBFiltersListView;
class SCBFontOptionsView;
class SCBGradientSettingsView;
class SCBOverlaysListView;
class SCBProjectEditViewController;
class SCBShadowSettingsView;
class SCBSlabTextElementView;
class SCBWatermarkSettingsView;
namespace ui {
class Button;
class ImageView;
class Slider;
} // namespace ui

class SCBProjectEditViewControllerDelegate {
public:
    virtual ~SCBProjectEditViewControllerDelegate() = default;
    // None when a design that was never saved is closed.
    virtual void projectEditViewControllerSavedProject(SCBProjectEditViewController& controller,
                                                       const SCBProjectPtr& project) = 0;
};

class SCBProjectEditViewController : public SCBBaseViewController,
                                     public SCBImageEditorViewDelegate,
                                     public SCBSubMenuBarViewDelegate,
                                     public SCBTextStylesHistoryViewDelegate,
                                     public SCBTextStylesListViewDelegate,
                                     public SCBEditTextViewControllerDelegate,
                                     public SCBSharingOptionsEditor,
                                     public SCBColorSettingsViewDelegate,
                                     public SCBShadowSettingsViewDelegate,
                                     public SCBGradientSettingsViewDelegate,
                                     public SCBColorPickerViewDelegate,
                                     public SCBEraserOptionsViewDelegate,
                                     public SCB3DOptionsViewDelegate,
                                     public SCBBackgroundImageOptionsViewDelegate,
                                     public SCBBackgroundSelectViewControllerDelegate,
                                     public SCBOverlaysListViewDelegate,
                                     public SCBFiltersListViewDelegate,
                                     public SCBAdjustmentsViewDelegate,
                                     public SCBWatermarkSettingsViewDelegate,
                                     public SCBWatermarkDesignerViewControllerDelegate,
                                     public SCBAlertViewControllerDelegate,
                                     public SCBFontOptionsViewDelegate {
public:
    static constexpr double kAutoSaveInterval = 10;
    static constexpr double kTabFadeDuration = 0.15;
    static constexpr double kSectionFadeDuration = 0.25;
    static constexpr double kElementFadeDuration = 0.18;

    // Use the create functions: the editor is held by a shared pointer from the start.
    SCBProjectEditViewController();
    // A new design on the image.
    static std::shared_ptr<SCBProjectEditViewController>
    create(gfx::ImagePtr image, SCBSharedObjectPtr sharedObject,
           std::weak_ptr<SCBProjectEditViewControllerDelegate> delegate);
    // A saved project opened again.
    static std::shared_ptr<SCBProjectEditViewController>
    createWithProject(SCBProjectPtr project, std::weak_ptr<SCBProjectEditViewControllerDelegate> delegate);
    ~SCBProjectEditViewController() override;

    // State.
    std::weak_ptr<SCBProjectEditViewControllerDelegate> delegate;
    SCBProjectPtr startingProject;
    gfx::ImagePtr initialImage;
    gfx::Size initialImageSize;
    SCBSharedObjectPtr sharedObject;
    bool beganEditing = false;
    bool saveInprogress = false;
    bool firstLaunch = true;
    bool textGradientSettingsViewFirstShown = true;
    bool processingStyle = false;
    int colorPickerViewActiveColorType = 0;
    SCBMainMenuButtonViewPtr selectedMainMenuButtonView;
    std::vector<ui::LayoutConstraintPtr> mainMenuButtonViewsConstraints;
    ui::LayoutConstraintPtr editingViewTopEdgePinConstraint;
    ui::LayoutConstraintPtr colorPickerViewBottomEdgePinConstraint;
    core::TimerPtr autoSaveTimer;

    // Views.
    ui::ViewPtr headerView;
    std::shared_ptr<SCBButton> backButton;
    std::shared_ptr<ui::Button> addNewTextButton;
    std::shared_ptr<SCBButton> shareButton;
    SCBSharingOptionsViewPtr sharingOptionsView;
    ui::ViewPtr editingView;
    std::shared_ptr<ui::Button> editingViewCoveringButton;
    ui::ViewPtr editingAreaCenteringView;
    SCBImageEditorViewPtr imageEditorView;
    std::shared_ptr<ui::ImageView> editingAreaCenteringFakeView;
    ui::ViewPtr mainMenuButtonsView;
    SCBMainMenuButtonViewPtr textMainMenuButtonView, backgroundMainMenuButtonView,
        watermarkMainMenuButtonView;
    ui::ViewPtr textMenuOptionsView, backgroundMenuOptionsView, watermarkMenuOptionsView;
    SCBSubMenuBarViewPtr textSubMenuBarView, backgroundSubMenuBarView, watermarkSubMenuBarView;
    std::shared_ptr<SCBTextStylesHistoryView> textStylesHistoryView;
    std::shared_ptr<SCBTextStylesListView> textStylesListView;
    std::shared_ptr<SCBColorSettingsView> textColorSettingsView;
    std::shared_ptr<SCBShadowSettingsView> textShadowSettingsView;
    std::shared_ptr<SCBGradientSettingsView> textGradientSettingsView;
    std::shared_ptr<SCBEraserOptionsView> textEraserOptionsView;
    std::shared_ptr<SCB3DOptionsView> text3DOptionsView;
    std::shared_ptr<SCBBackgroundImageOptionsView> backgroundImageOptionsView;
    std::shared_ptr<SCBOverlaysListView> overlaysListView;
    std::shared_ptr<SCBFiltersListView> filtersListView;
    std::shared_ptr<SCBAdjustmentsView> adjustmentsView;
    std::shared_ptr<SCBWatermarkSettingsView> watermarkSettingsView;
    std::shared_ptr<SCBColorSettingsView> watermarkColorSettingsView;
    std::shared_ptr<SCBFontOptionsView> watermarkFontSettingsView;
    std::shared_ptr<SCBColorPickerView> colorPickerView;

    // The panels of a section, in tab order.
    std::vector<ui::ViewPtr> textPanels() const;
    std::vector<ui::ViewPtr> backgroundPanels() const;
    std::vector<ui::ViewPtr> watermarkPanels() const;

    // Screen.
    void viewDidLoad() override;
    void createAndPlaceSubviews() override;
    void updateViewConstraints() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void viewWillTransitionToSize(gfx::Size size, ui::TransitionCoordinator& coordinator) override;

    // Menus and panel switching.
    void showViewAtIndex(std::int64_t index, SCBSubMenuBarView& bar);
    void toggleTextSubMenuBarViewItems();
    void mainMenuButtonViewCalledGestureRecognizer(SCBMainMenuButtonView& button);
    void tappedHeaderLogoButton();

    // Text elements.
    SCBSlabTextElementViewDesignDataPtr createDefaultSlabTextElementViewDesign();
    // Both answer false when the design has no room for the text (more texts, or more room, than
    // SCBProjectLimits gives a design): it is declined with a message, and the caller leaves the
    // design as it was. A design asked for while the last one is still being drawn is not drawn,
    // and answers true: the record keeps what was asked for.
    bool applySlabTextElementViewDesign(const SCBSlabTextElementViewDesignDataPtr& design,
                                        bool updatesHistory, bool replacesSelectedElementView);
    bool loadSlabTextElementViewSlabText(const std::shared_ptr<SCBSlabText>& slabText, bool updatesHistory,
                                         bool replacesSelectedElementView,
                                         const SCBSlabTextElementViewDesignDataPtr& designData,
                                         bool adjustsScaleToFitScreen, std::function<void()> completionBlock);
    void setElementViewColors(const std::vector<gfx::Color>& colors);
    // The selected text element of the canvas, if any.
    std::shared_ptr<SCBSlabTextElementView> selectedSlabTextElementView() const;
    // SCBEditTextViewControllerDelegate: the text the text entry screen is closing with, drawn on
    // the selected element (any drawing still fading in comes to rest first, so the text is never
    // dropped as a style tapped meanwhile is). False when the design has no room for it: it says
    // so, and the element stays as it was.
    bool editTextViewControllerDismissedWithText(SCBEditTextViewController& controller,
                                                 const std::string& text) override;
    // Another program handed a text over while the editor is open.
    void handleInputTextNotification();

    // Share mode and export. The share button and a tap on the dimmed canvas toggle share mode: the
    // editing area slides 90 points down under the share panel and dims, BACK and "+" fade out.
    static constexpr double kShareModeOffset = 90;
    static constexpr double kShareModeDuration = 0.3;
    void tappedShareButton();
    void tappedEditingViewCoveringButton();
    void toggleShareOptionsView();
    bool isInShareMode() const;
    // The export size for a background of `imageSize` points: 2048 (1024 on a low-performance
    // device) on the longer side, the other side the floor of the single-precision product.
    static gfx::Size exportSizeForImageSize(gfx::Size imageSize, bool lowPerformanceDevice);
    // Fills the summary, renders the final image 10 ms later, hands both to the share panel and
    // calls the block once (also without an image).
    void setFinalImageToSaveWithCompletionBlock(std::function<void()> block) override;

    // Saving. One save runs at a time; requests made meanwhile join one follow-up save (see
    // editor/SCBProjectSaving.h), and each completion runs when the save covering it has ended,
    // with the store's error or none. A new design's project is kept as startingProject once its
    // first save has succeeded.
    using SaveCompletion = std::function<void(std::optional<core::Error> error)>;
    void saveCurrentDesignAsProjectUpdatingThumbnail(bool updatingThumbnail, SaveCompletion completionBlock);
    // Copies the design into the project and stores it; on success the project becomes
    // startingProject and, with refreshProjectsList, the delegate hears of it.
    void reflectChangesAndSaveProject(const SCBProjectPtr& project, bool refreshProjectsList,
                                      SaveCompletion completionBlock);
    // For whoever decides whether unsaved changes may be dropped (the quit after a failed save): a
    // number that changes with anything a save writes but the thumbnail (the archived design and
    // the background picture), so that an edit of any kind shows; and how many saves of this
    // design have succeeded.
    std::size_t designFingerprint();
    // The archive a save would write of the design, its pictures (the erase masks, the overlay)
    // named by their pixels and those pixels' version instead of encoded (never stored); the
    // fingerprint's records, to compare value by value.
    core::Result<core::Data> designRecords();
    int succeededSaves() const { return m_succeededSaves; }
    // The autosave tick: saves without a thumbnail once the design was edited; a failure is logged
    // and the next tick tries again.
    void triggerAutoSaveCurrentDesignAsProject();
    // The application leaves the foreground: saves with a thumbnail, edited or not.
    void saveForBackground();
    // A saved project opened again has its text elements built a few a turn of the main loop (as
    // many as cost kRestoredCostPerTurn bytes, one at least), the progress indicator up until the
    // last. A save asked for meanwhile (also before the editor has first appeared) writes nothing
    // while the design is unchanged, and waits for the last element otherwise. An element that
    // costs more than its lines told (SCBProjectLimits), past the design's budget, ends the
    // opening: the editor closes and says why, and nothing is saved.
    static constexpr std::uint64_t kRestoredCostPerTurn = std::uint64_t(8) << 20;
    bool isRestoringProject() const;
    // Run at each autosave trigger, before its save (tests count the ticks).
    std::function<void()> autoSaveHandler;
    // BACK: closes at once when nothing was edited; otherwise saves with a thumbnail first, after
    // any save that runs, and closes when that save succeeded (a failure is shown, the editor stays).
    void tappedBackButton();
    // Closes the editor: notifications, timer, canvas and style hints stopped, the watermark
    // placement saved, the delegate told startingProject, then the screen dismissed.
    void dismissViewController() override;
    // The same closing, the editor dismissed with whatever it presents; the completion runs once
    // the editor is gone.
    void dismissViewControllerThen(std::function<void()> completion);

    // Panels. Every change marks the design edited, except the eraser, the 3D reset, closing the
    // colour picker and choosing to replace the background.
    static constexpr double kColorPickerSlideDuration = 0.3;
    // The text colour panel. A palette entry is applied in a new random order on every tap and
    // switches the gradient fill off (element, record and gradient panel), its colours re-seeded
    // from the first colour and its inverse. The opacity shows the text again and switches the
    // gradient panel off.
    void colorSettingsViewSelectedSpectrum(SCBColorSettingsView& view) override;
    void colorSettingsViewSelectedColor(SCBColorSettingsView& view,
                                        const std::vector<gfx::Color>& colors) override;
    void colorSettingsViewChangedOpacity(SCBColorSettingsView& view, double opacity) override;
    void colorSettingsViewDidFinishChangingOpacity(SCBColorSettingsView& view, double opacity) override;
    // The gradient panel: the reference points, switching the fill on (the text hides behind it)
    // or off, and the colour picker for either end (1 start, 2 end).
    void gradientSettingsViewStartReferencePoint(SCBGradientSettingsView& view, gfx::Point startPoint,
                                                 gfx::Point endPoint) override;
    void gradientSettingsViewPickedColorType(SCBGradientSettingsView& view, int type) override;
    void gradientSettingsViewChangedGradientOpacity(SCBGradientSettingsView& view, double opacity) override;
    // The colour picker applies every pick live to what it was opened for
    // (colorPickerViewActiveColorType: 0 the text colour, 1 the gradient's start, 2 its end); DONE
    // slides it away and applies nothing more.
    void colorPickerViewPickedColor(SCBColorPickerView& view, const gfx::Color& color) override;
    void colorPickerViewClosedWithColor(SCBColorPickerView& view,
                                        const std::optional<gfx::Color>& color) override;
    void shadowSettingsViewSelectedShadow(SCBShadowSettingsView& view, const SCBShadowPtr& shadow,
                                          double opacity) override;
    // The eraser's size and intensity go to the element (its record reads them back).
    void eraserOptionsViewChangedSize(SCBEraserOptionsView& view, double size, double intensity) override;
    void eraserOptionsViewTappedUndo(SCBEraserOptionsView& view) override;
    void threeDOptionsViewTappedReset(SCB3DOptionsView& view) override;
    void threeDOptionsViewChangedPerspective(SCB3DOptionsView& view, double perspective) override;
    // Opens the background picker (the home screen's picker mode) on the chosen tab.
    void backgroundImageOptionsViewSelectedOption(SCBBackgroundImageOptionsView& view,
                                                  std::int32_t option) override;
    // A new background: the canvas keeps its size (initialImageSize) and every element.
    void backgroundSelectViewControllerSelectedImage(SCBBackgroundSelectViewController& picker,
                                                     const gfx::ImagePtr& image) override;
    void overlaysListViewSelectedOverlay(SCBOverlaysListView& view, const SCBOverlayPtr& overlay) override;
    void overlaysListViewChangedIntensity(SCBOverlaysListView& view, double intensity) override;
    void filtersListViewSelectedFilter(SCBFiltersListView& view, const SCBFilterPtr& filter) override;
    void filtersListViewChangedIntensity(SCBFiltersListView& view, double intensity) override;
    void adjustmentsViewChangedValue(SCBAdjustmentsView& view, double value, std::int32_t option) override;
    // While a finger drags the adjustment, filter or overlay intensity slider, the photo's preview
    // renders at the resolution it is shown at; when the finger lifts, at full resolution again.
    bool isInLiveBackgroundChanges() const { return m_liveBackgroundChanges; }

    // Watermarks. The active watermark belongs to the watermark store and shows on every design;
    // each change to it is written back to the store. The opacity slider changes the element while
    // it moves and writes the store once, when the finger lifts.
    static constexpr double kWatermarkFadeDuration = 0.2;
    // The two-option alert: a logo from the pictures, or a text from the designer.
    void watermarkSettingsViewAddButtonTapped(SCBWatermarkSettingsView& view) override;
    void alertViewControllerDidSelectOptionAtIndex(SCBAlertViewController& alert, int index) override;
    // The picker's picture (in its stored orientation) becomes a new logo watermark, made active.
    void imagePickerControllerDidFinishPickingImage(const gfx::ImagePtr& originalImage);
    void imagePickerControllerDidCancel();
    // The designer's text becomes a new text watermark (white, in the application font), active.
    void watermarkDesignerViewControllerDismissedWithText(SCBWatermarkDesignerViewController& controller,
                                                          const std::string& text) override;
    // A watermark becomes the active one; none removes the active watermark for later designs too.
    void watermarkSettingsViewSelectedWatermark(SCBWatermarkSettingsView& view,
                                                const SCBWatermarkPtr& watermark) override;
    void watermarkSettingsViewDeletedWatermark(SCBWatermarkSettingsView& view,
                                               const SCBWatermarkPtr& watermark) override;
    // The watermark colour panel (its messages reach these through a delegate of their own).
    void watermarkColorSettingsViewSelectedColor(const std::vector<gfx::Color>& colors);
    void watermarkColorSettingsViewChangedOpacity(double opacity);
    void watermarkColorSettingsViewDidFinishChangingOpacity(double opacity);
    // The font panel (text watermarks).
    void fontOptionsViewSelectedFont(SCBFontOptionsView& view, const SCBFontPtr& font) override;
    void fontOptionsViewChangedShadowOpacity(SCBFontOptionsView& view, double opacity) override;
    void fontOptionsViewDidFinishChangingShadowOpacity(SCBFontOptionsView& view, double opacity) override;
    // Places the active watermark's element from the stored placement (size, scale, rotation,
    // centre re-anchored to the current layer) and fades it in when it is still invisible. Like the
    // texts, a watermark keeps its place and size on the canvas in a window of any size: placements
    // are stored in the points designs are measured in (the canvas's canvasScale taken out), and the
    // element, sized for those points, grows with the canvas.
    void repositionWatermarkElementView();
    // Stores the active watermark's placement from its element and moves every stored watermark
    // onto the current watermark layer (in the points designs are measured in).
    void saveWatermarkPositioning();
    // Where the watermark's centre belongs on the current watermark layer.
    gfx::Point calculateNewPositionOfWatermark(const SCBWatermark& watermark) const;
    // The font and colour panels' sliders and the watermark tab bar, for the active watermark.
    void updateWatermarkSettingsViewContent();

    // SCBSubMenuBarViewDelegate
    void subMenuBarViewSelectedItemAtIndex(SCBSubMenuBarView& view, std::int64_t index) override;
    // SCBTextStylesListViewDelegate
    void textStylesListViewSelectedTextStyle(SCBTextStylesListView& view,
                                             const SCBSlabTextStylePtr& textStyle) override;
    // SCBTextStylesHistoryViewDelegate
    void textStylesHistoryViewSelectedStyleItem(SCBTextStylesHistoryView& view,
                                                const std::shared_ptr<SCBSlabText>& item) override;
    // SCBImageEditorViewDelegate
    void imageEditorViewElementViewDoubledTapped(SCBImageEditorView& view,
                                                 SCBBaseElementView& element) override;
    void imageEditorViewElementViewTouchesBegan(SCBImageEditorView& view,
                                                SCBBaseElementView& element) override;
    void imageEditorViewElementViewTouchesEnded(SCBImageEditorView& view,
                                                SCBBaseElementView& element) override;
    void imageEditorViewSelectedElementView(SCBImageEditorView& view, SCBBaseElementView& element) override;
    void imageEditorViewSlabTextElementViewRemoved(SCBImageEditorView& view) override;
    void imageEditorViewWatermarkElementViewTouchesEnded(SCBImageEditorView& view,
                                                         SCBBaseElementView& element) override;
    void imageEditorViewRepositionedImage(SCBImageEditorView& view) override;
    void imageEditorViewWatermarkElementViewDoubledTapped(SCBImageEditorView& view,
                                                          SCBBaseElementView& element) override;

    // The canvas size of the last fit, kept while the window keeps its size ((0, 0): none).
    static gfx::Size rememberedCanvasSize();

private:
    std::shared_ptr<SCBProjectEditViewController> self();
    void restoreStartingProject();
    // A turn of the restore of the project opened again: its next text elements, or, with none
    // left, the end of the restore.
    void restoreNextTextItems();
    void buildRestoredTextItemsOfATurn();
    // The next text element, built; what it costs (SCBProjectLimits::cost; 0 when none was left).
    std::uint64_t buildNextRestoredTextItem();
    // What the elements built so far cost, and why the design is not opened when they cost more
    // than a design may.
    std::uint64_t m_restoredCost = 0;
    std::optional<core::Error> m_restoreRefusal;
    void finishRestoringProject();
    // The gradient panel, and for a design opened again every text panel, from the selected element.
    void seedTextPanelsWithSelectedElement();
    std::deque<SCBSlabTextItemPtr> m_itemsToRestore;
    bool m_restoring = false;
    // Text elements still fading in: until they come to rest (their gradient laid on, the plain
    // pieces hidden under it) the canvas does not draw the design yet.
    std::vector<std::weak_ptr<SCBSlabTextElementView>> m_elementsFadingIn;
    void elementFadedIn(const std::weak_ptr<SCBSlabTextElementView>& element);
    // Ends their fades at once: each is at rest, and what waited for its fade has run, when this
    // returns. A fade lasts a moment a line, many seconds for a text of many short lines.
    void bringFadingElementsToRest();
    // A save that waits for the design to be built or to come to rest.
    std::function<void()> m_saveWhenSettled;
    void runSaveWhenSettled();
    void placeActiveWatermark();
    // Sets the delegates of the watermark panels.
    void connectWatermarkPanels();
    // A new watermark's element is added centred at 0.8 of the layer's height and gives the
    // watermark its placement and listing picture; the store then keeps it as the active one.
    void addNewWatermark(const SCBWatermarkPtr& watermark, const SCBBaseElementViewPtr& element);
    // The watermark's element as the list or the font panel makes it (nothing for a logo without
    // its picture).
    SCBBaseElementViewPtr makeWatermarkElementView(SCBWatermark& watermark) const;
    void writeWatermarkListingImage(SCBWatermark& watermark, SCBBaseElementView& element);
    std::shared_ptr<SCBColorSettingsViewDelegate> m_watermarkColorDelegate;
    void fadePanels(const std::vector<ui::ViewPtr>& panels, std::int64_t index, int section,
                    std::function<void()> alongFadeIn);
    void setDisplayModeOfEveryElement(SCBBaseElementView::DisplayMode mode);
    void reselectSelectedElement();

    // Ends the live preview when a finger lifts from one of the background panels' sliders.
    void watchBackgroundSliderDrags();
    // Starts the live preview when the slider that reported is being dragged.
    void beginLiveBackgroundChangesIfDragging(const ui::Slider& slider);
    bool m_liveBackgroundChanges = false;
    // Slides the colour picker in (shown) or out of sight.
    void slideColorPicker(bool shown);
    // The text colours (one entry, several for a multi-colour one) on the selected element and its
    // record, the gradient fill off there, its colours re-seeded on them and on the gradient panel
    // from the first colour and its inverse.
    void applyTextColors(const std::vector<gfx::Color>& colors);

    void runSave(bool updatingThumbnail, SaveCompletion done);
    // Copies the design into the project: everything a save writes but the thumbnail.
    void reflectChanges(SCBProject& project);
    // The save of `project` once it has a thumbnail: with a rendered one, or as it is.
    void saveWithThumbnail(const SCBProjectPtr& project, bool updatingThumbnail, SaveCompletion done);
    // The freeze frame over the canvas, shown while thumbnail renders run: shown by the first,
    // hidden when the last has ended.
    void showFreezeFrame();
    void hideFreezeFrame();
    std::unique_ptr<project_saving::SaveQueue> m_saves;
    int m_freezeFrameRenders = 0;
    int m_succeededSaves = 0;
    std::vector<core::Observation> m_observations;

    // The newest fade request of each section (text, background, watermark) and of the main menu:
    // a fade-in that is not its section's newest is skipped.
    std::uint64_t m_panelFadeRequests[3] = {0, 0, 0};
    std::uint64_t m_sectionFadeRequests = 0;
};

using SCBProjectEditViewControllerPtr = std::shared_ptr<SCBProjectEditViewController>;
