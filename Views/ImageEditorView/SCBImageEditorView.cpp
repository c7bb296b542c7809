/*
 * Builds the editing canvas out of stacked layers: a checkerboard, the filtered photo inside a
 * zooming scroll view, the text elements, the masks, the watermark and a guide grid. On each real
 * change of the frame or photo size it sets the zoom so the photo fills the frame, and it tells
 * the photo view its shown scale and visible rect so the preview renders only what is seen.
 * Element events go on to the delegate, with the grid and the eraser's loupe shown around touches.
 * Export stops any scroll motion, cuts the photo to the visible frame, renders the three upper
 * layers at the export size and lays them over it. The two orientation calls must run as a pair,
 * before then after, because the second reads what the first stored.
 */
#include "Views/ImageEditorView/SCBImageEditorView.h"

#include "Views/ImageEditorView/Elements/SCBBaseElementView.h"
#include "Views/ImageEditorView/SCBGridView.h"
#include "Views/ImageEditorView/SCBImageEditorImageView.h"
#include "Views/ImageEditorView/SCBLayerSupport.h"
#include "Views/ImageEditorView/SCBMagnifyingGlassView.h"
#include "Views/ImageEditorView/SCBMasksView.h"
#include "foundation/SCBConstants.h"
#include "foundation/UIImageExtension.h"
#include "platform/core/SystemInfo.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageOps.h"
#include "platform/ui/Touch.h"
#include "platform/ui/layout/LayoutHelpers.h"

#include <algorithm>
#include <cmath>

SCBImageEditorView::SCBImageEditorView() = default;
SCBImageEditorView::~SCBImageEditorView() = default;

// setUp calls shared_from_this(), which works only once a shared_ptr owns the view, so the view is
// made with make_shared before setUp runs.
SCBImageEditorViewPtr SCBImageEditorView::create(gfx::ImagePtr image, std::vector<SCBMask> masks,
                                                 bool scrollEnabled) {
    auto view = std::make_shared<SCBImageEditorView>();
    view->setUp(std::move(image), std::move(masks), scrollEnabled);
    return view;
}

void SCBImageEditorView::setUp(gfx::ImagePtr image, std::vector<SCBMask> masks, bool scrollEnabled) {
    auto self = std::static_pointer_cast<SCBImageEditorView>(shared_from_this());
    m_initialImage = image;
    setClipsToBounds(false);
    setMasks(std::move(masks));

    // 1. Checkerboard, seen through transparent photos.
    m_checkerBoardView = std::make_shared<ui::ImageView>(
        createCheckerBoardImageWith(SCBConstants::getOutPutResolutionSize(), {50, 50}));
    m_checkerBoardView->setContentMode(ui::ContentMode::ScaleAspectFill);
    m_checkerBoardView->setUserInteractionEnabled(false);
    m_checkerBoardView->setAlpha(1);
    addSubview(m_checkerBoardView);

    // 2. The photo in its zooming scroll view.
    m_imageScrollView = ui::ScrollView::create();
    // The aliasing constructor gives the scroll view a delegate pointer that shares ownership of
    // this view while pointing at its delegate base.
    m_imageScrollView->setDelegate(std::shared_ptr<ui::ScrollViewDelegate>(self, this));
    m_imageScrollView->setBackgroundColor(gfx::Color::clear());
    m_imageScrollView->setShowsHorizontalScrollIndicator(false);
    m_imageScrollView->setShowsVerticalScrollIndicator(false);
    m_imageScrollView->setBounces(true);
    m_imageScrollView->setUserInteractionEnabled(scrollEnabled);
    m_imageScrollView->setScrollEnabled(scrollEnabled);
    addSubview(m_imageScrollView);
    // A null image gives an empty frame; layoutSubviews then skips the zoom set-up until a photo
    // with a real size arrives.
    const gfx::Size photo = image ? image->size() : gfx::Size{};
    m_mainImageView =
        std::make_shared<SCBImageEditorImageView>(gfx::Rect{0, 0, photo.width, photo.height}, image);
    m_mainImageView->setBackgroundColor(gfx::Color::clear());
    m_imageScrollView->addSubview(m_mainImageView);
    // The content size comes from the photo view's frame, because that view sizes itself to the
    // photo whatever frame it is given.
    m_imageScrollView->setContentSize(m_mainImageView->frame().size);

    // 3. Text elements.
    m_elementsView = std::make_shared<SCBElementsView>();
    m_elementsView->setUserInteractionEnabled(true);
    m_elementsView->delegate = std::shared_ptr<SCBElementsViewDelegate>(self, this);
    m_elementsView->setAutoresizesSubviews(false);
    addSubview(m_elementsView);

    // 4. Masks, placed once at the photo's size at zoom 1.
    const double zoom = m_imageScrollView->zoomScale();
    const gfx::Size placed = m_mainImageView->frame().size;
    m_masksView =
        std::make_shared<SCBMasksView>(gfx::Rect{0, 0, placed.width * zoom, placed.height * zoom}, m_masks);
    m_masksView->setUserInteractionEnabled(false);
    addSubview(m_masksView);

    // 5. The watermark.
    m_watermarkElementsView = std::make_shared<SCBWatermarkElementsView>(bounds());
    m_watermarkElementsView->setUserInteractionEnabled(true);
    m_watermarkElementsView->delegate = std::shared_ptr<SCBWatermarkViewDelegate>(self, this);
    m_watermarkElementsView->setAutoresizesSubviews(true);
    addSubview(m_watermarkElementsView);

    // 6. The guide grid, shown while an element is touched.
    m_gridView = std::make_shared<SCBGridView>();
    m_gridView->setAlpha(0);
    addSubview(m_gridView);

    // Asks for the one-time pinning in updateConstraints. The masks view and the photo view are
    // not pinned: the masks keep the frame given here, and the photo view sits inside the scroll
    // view.
    setNeedsUpdateConstraints();
}

void SCBImageEditorView::updateConstraints() {
    // The flag keeps the edge pinning to a single pass, however often the constraint pass runs.
    if (didSetupConstraints) return;
    for (ui::View* view :
         {static_cast<ui::View*>(m_imageScrollView.get()), static_cast<ui::View*>(m_elementsView.get()),
          static_cast<ui::View*>(m_gridView.get()), static_cast<ui::View*>(m_watermarkElementsView.get()),
          static_cast<ui::View*>(m_checkerBoardView.get())})
        ui::pinEdgesToSuperview(*view);
    didSetupConstraints = true;
}

// --- Zoom and centring ------------------------------------------------------------------------------

void SCBImageEditorView::layoutSubviews() {
    // Example: a 390 x 600 frame and a 1200 x 800 photo give a fill scale of max(0.325, 0.75) =
    // 0.75, a zoom range of 0.75 to 1.5, content of 900 x 600, and an offset of (255, 0) that
    // centres it horizontally.
    const gfx::Size frame = m_imageScrollView->frame().size;
    const gfx::Size photo = m_mainImageView->bounds().size;
    // Only a real change of either size sets the photo back to fill; any other layout pass (an
    // element added, a constraint pass) keeps the user's framing.
    if (m_zoomSetUpFor && m_zoomSetUpFor->first == frame && m_zoomSetUpFor->second == photo) return;
    // The sizes are recorded only after this check, so an empty pass does not block the set-up
    // when real sizes arrive later.
    if (frame.width <= 0 || frame.height <= 0 || photo.width <= 0 || photo.height <= 0) return;
    m_zoomSetUpFor = std::make_pair(frame, photo);
    // The larger of the two ratios makes the photo cover the frame on both axes. With the minimum
    // set to this value, the user cannot zoom out past covering.
    m_fillZoomScale = std::max(frame.width / photo.width, frame.height / photo.height);
    m_imageScrollView->setMaximumZoomScale(2 * m_fillZoomScale);
    m_imageScrollView->setMinimumZoomScale(m_fillZoomScale);
    m_imageScrollView->setZoomScale(m_fillZoomScale);
    // The content size is read after setZoomScale, so it is the zoomed size used for centring.
    const gfx::Size content = m_imageScrollView->contentSize();
    const gfx::Size visible = m_imageScrollView->bounds().size;
    m_imageScrollView->setContentOffset(
        {content.width / 2 - visible.width / 2, content.height / 2 - visible.height / 2});
    updateShownScale();
}

// The shown scale is screen pixels per photo pixel, because the photo view lays out at one point
// per photo pixel. Example: zoom 0.25 on a 3x screen gives 0.75, which is below the photo view's
// 0.8 threshold, so it renders a reduced preview.
void SCBImageEditorView::updateShownScale() {
    updateShownRect();
    m_mainImageView->setShownScale(m_imageScrollView->zoomScale() * core::SystemInfo::shared().screenScale());
}

// Converting the scroll view's bounds into the photo view's coordinates gives the visible part in
// photo pixels. The pinch flag lets the photo view render the whole preview once rather than at
// each pinch step.
void SCBImageEditorView::updateShownRect() {
    const ui::ScrollView& scroll = *m_imageScrollView;
    m_mainImageView->setShownRect(scroll.convertRectTo(scroll.bounds(), m_mainImageView.get()),
                                  scroll.isZooming() || scroll.isZoomBouncing());
}

// Panning leaves the scale unchanged, so only the visible rect is updated.
void SCBImageEditorView::scrollViewDidScroll(ui::ScrollView&) {
    updateShownRect();
}

// When the content is narrower or shorter than the visible area, half the difference is used as an
// inset. Example: visible width 390 and content width 300 give an inset of 45 and a centre x of
// 195.
void SCBImageEditorView::centerContent() {
    const gfx::Size content = m_imageScrollView->contentSize();
    const gfx::Size visible = m_imageScrollView->bounds().size;
    const double insetX = visible.width > content.width ? (visible.width - content.width) / 2 : 0;
    const double insetY = visible.height > content.height ? (visible.height - content.height) / 2 : 0;
    m_mainImageView->setCenter({insetX + content.width / 2, insetY + content.height / 2});
}

// The photo view is the view the scroll view scales, so the zoom scale is that view's size
// relative to the photo.
ui::View* SCBImageEditorView::viewForZoomingInScrollView(ui::ScrollView&) {
    return m_mainImageView.get();
}

void SCBImageEditorView::scrollViewDidZoom(ui::ScrollView& scroll) {
    centerContent();
    // A pinch shows the preview it has until it ends, rather than rendering at every step.
    if (!scroll.isZooming() && !scroll.isZoomBouncing())
        updateShownScale();
    else
        updateShownRect();
}

void SCBImageEditorView::scrollViewDidEndZooming(ui::ScrollView& scroll, ui::View*, double) {
    const double z = scroll.zoomScale(), f = m_fillZoomScale;
    if (0.95 * z < f && f < 1.05 * z) scroll.setZoomScale(f, false);
    centerContent();
    updateShownScale();
    tellDelegate([&](SCBImageEditorViewDelegate& d) { d.imageEditorViewRepositionedImage(*this); });
}

// The delegate is told when the finger lifts, which can be before any glide that follows has
// stopped.
void SCBImageEditorView::scrollViewDidEndDragging(ui::ScrollView&, bool) {
    tellDelegate([&](SCBImageEditorViewDelegate& d) { d.imageEditorViewRepositionedImage(*this); });
}

// The canvas scale belongs to the elements view; the zoom and offset accessors below divide by it
// or multiply by it.
double SCBImageEditorView::canvasScale() const {
    return m_elementsView->canvasScale();
}

void SCBImageEditorView::setCanvasScale(double scale) {
    m_elementsView->setCanvasScale(scale);
}

// Example: canvas scale 2 and scroll zoom 1.5 give a stored zoom of 0.75. The setter multiplies it
// back, so the value round-trips at any canvas scale.
double SCBImageEditorView::mainImageViewZoomScale() const {
    return m_imageScrollView->zoomScale() / canvasScale();
}
void SCBImageEditorView::setMainImageViewZoomScale(double scale) {
    m_imageScrollView->setZoomScale(scale * canvasScale());
}
gfx::Point SCBImageEditorView::mainImageViewPositioningOffset() const {
    const gfx::Point offset = m_imageScrollView->contentOffset();
    return {offset.x / canvasScale(), offset.y / canvasScale()};
}
void SCBImageEditorView::setMainImageViewPositioningOffset(gfx::Point offset) {
    m_imageScrollView->setContentOffset({offset.x * canvasScale(), offset.y * canvasScale()});
}

// --- Photo and filters ------------------------------------------------------------------------------

void SCBImageEditorView::setImage(gfx::ImagePtr image) {
    // The zoom is fixed at 1 so the content size taken from the new photo view frame is unzoomed.
    // Clearing m_zoomSetUpFor makes the next layoutSubviews set the fill zoom again, even when the
    // sizes did not change.
    m_initialImage = image;
    m_imageScrollView->setMaximumZoomScale(1);
    m_imageScrollView->setMinimumZoomScale(1);
    m_imageScrollView->setZoomScale(1);
    m_mainImageView->setInitialImage(std::move(image));
    m_imageScrollView->setContentSize(m_mainImageView->frame().size);
    m_zoomSetUpFor.reset();
    setNeedsLayout();
}

// Uses the same screen-pixels-per-photo-pixel scale as updateShownScale, taken at the zoom the
// drag starts at.
void SCBImageEditorView::beginLiveChanges() {
    m_mainImageView->beginLiveChanges(m_imageScrollView->zoomScale() *
                                      core::SystemInfo::shared().screenScale());
}
void SCBImageEditorView::endLiveChanges() {
    m_mainImageView->endLiveChanges();
}

// The filter, intensity and overlay state is held only by the photo view; these accessors pass
// through to it, and its setters schedule the render.
const SCBFilterPtr& SCBImageEditorView::filter() const {
    return m_mainImageView->presetfilter();
}
void SCBImageEditorView::setFilter(SCBFilterPtr filter) {
    m_mainImageView->setPresetfilter(std::move(filter));
}
double SCBImageEditorView::filterIntensity() const {
    return m_mainImageView->presetFilterIntensity();
}
void SCBImageEditorView::setFilterIntensity(double intensity) {
    m_mainImageView->setPresetFilterIntensity(intensity);
}
const SCBOverlayItemPtr& SCBImageEditorView::overlay() const {
    return m_mainImageView->overlay();
}
void SCBImageEditorView::setOverlay(SCBOverlayItemPtr overlay) {
    m_mainImageView->setOverlay(std::move(overlay));
}
double SCBImageEditorView::overlayIntensity() const {
    return m_mainImageView->overlayIntensity();
}
void SCBImageEditorView::setOverlayIntensity(double intensity) {
    m_mainImageView->setOverlayIntensity(intensity);
}
// setUp calls this before the masks view exists, so the masks are only stored then. The masks view
// is built from m_masks afterwards.
void SCBImageEditorView::setMasks(std::vector<SCBMask> masks) {
    m_masks = std::move(masks);
    if (m_masksView) m_masksView->setMasks(m_masks);
}

// --- Elements ---------------------------------------------------------------------------------------

void SCBImageEditorView::addElementView(const SCBBaseElementViewPtr& element) {
    m_elementsView->addElementView(element);
}
void SCBImageEditorView::removeSelectedSlabTextElementView() {
    m_elementsView->removeSelectedSlabTextElementView();
}
SCBBaseElementViewPtr SCBImageEditorView::selectedSlabTextElementView() const {
    return m_elementsView->selectedSlabTextElementView();
}
void SCBImageEditorView::addWatermarkElementView(const SCBBaseElementViewPtr& element) {
    m_watermarkElementsView->addElementView(element);
}
void SCBImageEditorView::removeWatermarkElementView() {
    // Nothing happens when no watermark element is present.
    if (auto element = m_watermarkElementsView->watermarkElementView()) element->removeFromSuperview();
}
SCBBaseElementViewPtr SCBImageEditorView::watermarkElementView() const {
    return m_watermarkElementsView->watermarkElementView();
}
// Only direct subviews of the elements layer are searched; the first one with the tag is returned,
// and nullptr when none has it.
ui::View* SCBImageEditorView::getElementViewWithTag(int tag) const {
    for (const auto& view : m_elementsView->subviews())
        if (view->tag() == tag) return view.get();
    return nullptr;
}

// Mode 0 makes the text elements take touches and mode 1 the watermark; any other value changes
// nothing.
void SCBImageEditorView::setMode(int mode) {
    if (mode != 0 && mode != 1) return;
    // An element's setter also hides its handles and deselects it.
    for (const auto& view : m_elementsView->subviews())
        view->setUserInteractionEnabled(mode == 0);
    for (const auto& view : m_watermarkElementsView->subviews())
        view->setUserInteractionEnabled(mode == 1);
}

// A hit counts only if the view hit takes touches; otherwise the search moves on to the next
// layer.
ui::View* SCBImageEditorView::hitTest(gfx::Point point, const ui::Event* event) {
    auto takesTouches = [](ui::View* view) {
        return view && view->isUserInteractionEnabled() ? view : nullptr;
    };
    if (m_watermarkElementsView->frame().contains(point)) {
        const gfx::Point inside = convertPointTo(point, m_watermarkElementsView.get());
        if (ui::View* hit = takesTouches(m_watermarkElementsView->hitTest(inside, event))) return hit;
    }
    // Inside the elements layer but off every element, the touch goes straight to the scroll view
    // below, so the photo still pans and zooms. It goes nowhere when the scroll view does not take
    // touches.
    if (m_elementsView->frame().contains(point)) {
        const gfx::Point inside = convertPointTo(point, m_elementsView.get());
        if (ui::View* hit = takesTouches(m_elementsView->hitTest(inside, event))) return hit;
        return m_imageScrollView->isUserInteractionEnabled()
                   ? m_imageScrollView->hitTest(convertPointTo(point, m_imageScrollView.get()), event)
                   : nullptr;
    }
    return SCBBaseView::hitTest(point, event);
}

// --- Layer events -----------------------------------------------------------------------------------

void SCBImageEditorView::elementsViewSelectedElementView(SCBElementsView&, SCBBaseElementView& element) {
    tellDelegate(
        [&](SCBImageEditorViewDelegate& d) { d.imageEditorViewSelectedElementView(*this, element); });
}
void SCBImageEditorView::elementsViewElementViewDoubledTapped(SCBElementsView&, SCBBaseElementView& element) {
    // A double tap ends any loupe before the delegate acts on it.
    removeMagnifyingGlass();
    tellDelegate(
        [&](SCBImageEditorViewDelegate& d) { d.imageEditorViewElementViewDoubledTapped(*this, element); });
}
void SCBImageEditorView::elementsViewElementViewTouchesBegan(SCBElementsView&, SCBBaseElementView& element) {
    // The grid shows at 0.7 alpha while an element is held.
    m_gridView->setAlpha(0.7);
    tellDelegate(
        [&](SCBImageEditorViewDelegate& d) { d.imageEditorViewElementViewTouchesBegan(*this, element); });
}
void SCBImageEditorView::elementsViewElementViewTouchesEnded(SCBElementsView&, SCBBaseElementView& element) {
    auto grid = m_gridView;
    // The grid pointer is copied into the block, which keeps the grid alive for the 0.2 s fade.
    ui::View::animate(0.2, [grid] { grid->setAlpha(0); });
    removeMagnifyingGlass();
    tellDelegate(
        [&](SCBImageEditorViewDelegate& d) { d.imageEditorViewElementViewTouchesEnded(*this, element); });
}
void SCBImageEditorView::elementsViewShowMagnifyingGlassWithTouch(const ui::Touch& touch) {
    createMagnifyingGlassAtPoint(touch);
}
void SCBImageEditorView::elementsViewMoveMagnifyingGlassWithTouch(const ui::Touch& touch) {
    moveMagnifyingGlassAtPoint(touch);
}
void SCBImageEditorView::elementsViewRemovedElementView(SCBElementsView&) {
    tellDelegate([&](SCBImageEditorViewDelegate& d) { d.imageEditorViewSlabTextElementViewRemoved(*this); });
}
void SCBImageEditorView::watermarkViewElementViewTouchesBegan(SCBWatermarkElementsView&,
                                                              SCBBaseElementView&) {
    // The watermark layer has no loupe. Its grid is hidden at once on touch end, with no fade.
    m_gridView->setAlpha(0.7);
}
void SCBImageEditorView::watermarkViewElementViewTouchesEnded(SCBWatermarkElementsView&,
                                                              SCBBaseElementView& element) {
    m_gridView->setAlpha(0);
    tellDelegate([&](SCBImageEditorViewDelegate& d) {
        d.imageEditorViewWatermarkElementViewTouchesEnded(*this, element);
    });
}

// --- Size changes -----------------------------------------------------------------------------------

void SCBImageEditorView::prepareSubViewsBeforeOrientationChange() {
    // The scroll state is stored for prepareSubViewsAfterOrientationChange. The elements are
    // hidden and their transforms cleared so that the frames stored next are the untransformed
    // ones.
    m_imageScrollViewFrameBeforeRotate = m_imageScrollView->frame();
    m_imageScrollViewZoomScaleBeforeRotate = m_imageScrollView->zoomScale();
    m_imageScrollViewContentOffsetBeforeRotate = m_imageScrollView->contentOffset();
    m_imageScrollViewMaximumZoomScaleBeforeRotate = m_imageScrollView->maximumZoomScale();
    m_imageScrollViewMinimumZoomScaleBeforeRotate = m_imageScrollView->minimumZoomScale();
    m_elementsView->makeAllElementsHidden(true);
    m_elementsView->resetElementViewSubViewRotationAndTransforms();
    m_elementsView->storeElementViewOriginalFrameValues();
    m_elementsView->resetElementViewRotationAngles();
    m_elementsView->resetElementViewCATransform3D();
    m_watermarkElementsView->resetElementViewRotationAngles();
}

void SCBImageEditorView::prepareSubViewsAfterOrientationChange() {
    // The new size's own layout pass runs first, so it cannot undo what follows.
    layoutIfNeeded();
    const gfx::Size before = m_imageScrollViewFrameBeforeRotate.size;
    const gfx::Size after = m_imageScrollView->frame().size;
    const double oldArea = before.width * before.height;
    // Both sides scale by the square root of the area ratio. Example: 400 x 300 to 800 x 600 gives
    // sqrt(480000 / 120000) = 2, and swapping 390 x 844 for 844 x 390 gives 1. With no stored
    // area, the factor is 1.
    const double c = oldArea > 0 ? std::sqrt(after.width * after.height / oldArea) : 1;
    m_imageScrollView->setMaximumZoomScale(c * m_imageScrollViewMaximumZoomScaleBeforeRotate);
    m_imageScrollView->setMinimumZoomScale(c * m_imageScrollViewMinimumZoomScaleBeforeRotate);
    // The zoom range is set before the zoom so the scaled zoom is not clamped to the old range;
    // the offset scales by the same factor.
    m_imageScrollView->setZoomScale(m_imageScrollViewZoomScaleBeforeRotate * c);
    m_imageScrollView->setContentOffset(
        {c * m_imageScrollViewContentOffsetBeforeRotate.x, c * m_imageScrollViewContentOffsetBeforeRotate.y});
    // Every element keeps its place and size on the canvas; scaled with it, a tilt keeps its look
    // with the same perspective.
    m_elementsView->scaleElementViewsWithCanvas(c);
    m_elementsView->setElementViewRotationAnglesToOriginal();
    m_elementsView->setElementViewSubViewsTransformsToOriginal();
    m_elementsView->setElementViewCATransform3DToOriginalWithScale(1);
    m_elementsView->setElementViewEraseMasksToNewSize();
    m_elementsView->setElementViewGradientMasksToNewSize();
    // Elements are shown again only after every size and transform has been restored.
    m_elementsView->makeAllElementsHidden(false);
    m_watermarkElementsView->setElementViewRotationAnglesToOriginal();
}

// --- Export -----------------------------------------------------------------------------------------

void SCBImageEditorView::settleScrolling() {
    ui::ScrollView& scroll = *m_imageScrollView;
    // The zoom is clamped into its range without animation, then the offset into the allowed
    // offsets. Example: an offset of -20 past the top with a low bound of 0 becomes 0.
    const double zoom = std::clamp(scroll.zoomScale(), scroll.minimumZoomScale(), scroll.maximumZoomScale());
    if (zoom != scroll.zoomScale()) scroll.setZoomScale(zoom, false);
    const gfx::Point low = scroll.minimumContentOffset(), high = scroll.maximumContentOffset();
    const gfx::Point offset = scroll.contentOffset();
    // Setting the offset stops any motion, even when it does not move.
    scroll.setContentOffset({std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)});
}

void SCBImageEditorView::getOutputImageAtResolution(gfx::Size resolution, bool, bool,
                                                    std::function<void(gfx::ImagePtr)> completion) {
    // The resolution is rounded down to whole units through float, so 1600.7 becomes 1600.
    const gfx::Size size{std::floor(float(resolution.width)), std::floor(float(resolution.height))};
    // A bounce or glide still running would cut the photo from where it passes now while the text
    // stays put: stop it first so photo and text line up as the user sees them at rest.
    settleScrolling();
    // The photo is cut to the frame the scroll view shows, with a transparent rest, so it matches
    // the elements' framing.
    gfx::ImagePtr photo = m_mainImageView->getOutputImageCroppingWithFrame(visiblePhotoFrame(), size, true);

    // The block holds the view and the photo until the elements render completes. The layers are
    // laid on in order: elements, then masks, then watermark.
    auto self = std::static_pointer_cast<SCBImageEditorView>(shared_from_this());
    m_elementsView->renderViewWithSize(
        size, [self, photo, size, completion = std::move(completion)](gfx::ImagePtr elements) mutable {
            const gfx::Rect all{0, 0, size.width, size.height};
            std::vector<ExportLayer> layers;
            layers.push_back({std::move(elements), SCBLayerPaintedRect(*self->m_elementsView, all)});
            layers.push_back(
                {self->m_masksView->renderViewWithSize(size), SCBLayerPaintedRect(*self->m_masksView, all)});
            layers.push_back({self->m_watermarkElementsView->renderViewWithSize(size),
                              SCBLayerPaintedRect(*self->m_watermarkElementsView, all)});
            completion(composeExport(std::move(photo), layers, size, SCBExportPixelsPerPoint()));
        });
}

// Example: zoom 0.75, offset (255, 0) and a 390 x 600 frame give (340, 0, 520, 800) in photo
// pixels, each part rounded down.
gfx::Rect SCBImageEditorView::visiblePhotoFrame() const {
    const ui::ScrollView& scroll = *m_imageScrollView;
    const double zoom = scroll.zoomScale();
    const gfx::Point offset = scroll.contentOffset();
    const gfx::Size visible = scroll.frame().size;
    return {std::floor(offset.x / zoom), std::floor(offset.y / zoom), std::floor(visible.width / zoom),
            std::floor(visible.height / zoom)};
}

// The result is null when the copy or the new context cannot be made; otherwise it is the
// context's target with every layer drawn over the photo.
gfx::ImagePtr SCBImageEditorView::composeExport(gfx::ImagePtr photo, const std::vector<ExportLayer>& layers,
                                                gfx::Size size, double scale) {
    const gfx::Rect all{0, 0, size.width, size.height};
    std::unique_ptr<gfx::Context> context;
    // A photo cut and fitted for this export alone, already of the export's pixels, is drawn into
    // as it is; one held elsewhere too (the photo view's own output, when the canvas shows all of
    // its photo at the photo's resolution) is copied first, since the view keeps showing it.
    if (photo && scale == 1 && photo->pixelWidth() == int(size.width) &&
        photo->pixelHeight() == int(size.height) && photo->scale() == 1 &&
        photo->orientation() == gfx::ImageOrientation::Up) {
        // An extra owner or shared pixels means the photo is copied, so drawing the layers does
        // not change a bitmap that is shown elsewhere.
        if (photo.use_count() > 1 || photo->sharesPixels()) {
            auto copy = photo->copy();
            if (!copy) return nullptr;
            photo = *copy;
        }
        context = gfx::Context::forImage(photo);
    } else {
        // Otherwise a fresh bitmap of the export size and scale is made, with the photo stretched
        // over it; with no photo, only the layers are drawn.
        auto made = gfx::Context::create(size, scale);
        if (!made) return nullptr;
        context = std::move(*made);
        if (photo) context->drawImage(*photo, all);
    }
    const gfx::ImagePtr& target = context->target();
    for (const ExportLayer& layer : layers) {
        // Layers with no image or an empty painted rect are skipped.
        if (!layer.image || layer.painted.isNull() || layer.painted.isEmpty()) continue;
        const gfx::Image& image = *layer.image;
        // A layer of the export's own pixels is laid on where it paints, on the worker pool (it is
        // clear elsewhere); any other is drawn scaled by the context.
        if (target && scale == 1 && image.pixelWidth() == target->pixelWidth() &&
            image.pixelHeight() == target->pixelHeight() &&
            image.orientation() == gfx::ImageOrientation::Up) {
            // The enclosing integer rect rounds the painted rect out to whole pixels.
            gfx::drawImageOver(image, *target, gfx::IntRect::enclosing(layer.painted));
            continue;
        }
        // save and restore keep each layer's clip from limiting the layers after it.
        context->save();
        context->clipToRect(layer.painted);
        context->drawImage(image, all);
        context->restore();
    }
    return target;
}

// Stops the photo view's renders and the elements, and cancels the most recent loupe timer; only
// that timer is held.
void SCBImageEditorView::invalidate() {
    m_mainImageView->invalidate();
    m_elementsView->invalidate();
    if (m_magnifyingGlassUpdateTimer) m_magnifyingGlassUpdateTimer->invalidate();
}

// --- The eraser's loupe -----------------------------------------------------------------------------

void SCBImageEditorView::createMagnifyingGlassAtPoint(const ui::Touch& touch) {
    createMagnifyingGlassAtPoint(touch.locationInView(this));
}

void SCBImageEditorView::createMagnifyingGlassAtPoint(gfx::Point point) {
    if (!m_magnifyingGlass) {
        // The loupe is made once with a fixed 150 x 150 frame and magnifies the elements layer.
        // Later touches reuse it.
        m_magnifyingGlass = std::make_shared<SCBMagnifyingGlassView>(gfx::Rect{75, 75, 150, 150});
        m_magnifyingGlass->viewToMagnify = m_elementsView;
    }
    // Taken at every touch rather than once, so a canvas resized since still places it right.
    m_magnifyingGlass->selfViewSize = frame().size;
    m_magnifyingGlass->superViewSize = superview() ? superview()->frame().size : frame().size;
    m_magnifyingGlass->shouldAnimate = false;
    m_magnifyingGlass->setTouchPoint(point);
    // The eraser size is taken only when an element is selected; otherwise the loupe keeps its
    // last value.
    if (const SCBBaseElementViewPtr& selected = m_elementsView->selectedSlabTextElementView())
        m_magnifyingGlass->eraserSize = selected->eraserSize();
    // The photo as the canvas frames it, once per touch; the moves redraw only the elements.
    const ui::ScrollView& scroll = *m_imageScrollView;
    const double zoom = scroll.zoomScale();
    const gfx::Point offset = scroll.contentOffset();
    const gfx::Size visible = scroll.frame().size;
    // This cut is not rounded to whole pixels, unlike visiblePhotoFrame, and is fitted to the
    // elements layer's size.
    m_magnifyingGlass->backgroundImage = m_mainImageView->getOutputImageCroppingWithFrame(
        {offset.x / zoom, offset.y / zoom, visible.width / zoom, visible.height / zoom},
        m_elementsView->frame().size, true);
    m_magnifyingGlass->setNeedsDisplay();
    addMagnifyingGlass();
}

void SCBImageEditorView::moveMagnifyingGlassAtPoint(const ui::Touch& touch) {
    moveMagnifyingGlassAtPoint(touch.locationInView(this));
}

void SCBImageEditorView::moveMagnifyingGlassAtPoint(gfx::Point point) {
    // A move that arrives before any show creates the loupe at that point first.
    if (!m_magnifyingGlass) createMagnifyingGlassAtPoint(point);
    m_magnifyingGlass->setTouchPoint(point);
    m_magnifyingGlass->setNeedsDisplay();
    m_magnifyingGlass->shouldAnimate = true;
    scheduleMagnifyingGlassUpdate();
}

void SCBImageEditorView::addMagnifyingGlass() {
    // The loupe goes into the superview so it can extend past the canvas; with no superview it is
    // not added.
    if (View* parent = superview()) parent->addSubview(m_magnifyingGlass);
    m_magnifyingGlass->setNeedsDisplay();
    scheduleMagnifyingGlassUpdate();
}

void SCBImageEditorView::updateMagnifyingGlass() {
    if (m_magnifyingGlass) m_magnifyingGlass->setNeedsDisplay();
}

// A one-shot redraw 0.1 s later. The weak pointer means the timer does not keep the view alive,
// and a destroyed view is ignored.
void SCBImageEditorView::scheduleMagnifyingGlassUpdate() {
    // Earlier timers are left to fire: each only asks for one more redraw.
    std::weak_ptr<SCBImageEditorView> weak = std::static_pointer_cast<SCBImageEditorView>(shared_from_this());
    m_magnifyingGlassUpdateTimer =
        core::Timer::scheduledTimer(0.1, core::Timer::Repeats::No, [weak](core::Timer&) {
            if (auto self = weak.lock()) self->updateMagnifyingGlass();
        });
}

// The loupe only leaves the view tree; the object is kept for reuse at the next touch.
void SCBImageEditorView::removeMagnifyingGlass() {
    if (m_magnifyingGlass) m_magnifyingGlass->removeFromSuperview();
}
