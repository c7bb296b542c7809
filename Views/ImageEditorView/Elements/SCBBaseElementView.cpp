/*
 * Base view for every element placed on the canvas. The constructor builds a fixed tree of
 * subviews, the two handles and five recognisers, and later calls only restyle that tree. hitTest
 * decides selection, and setSelected shows or hides the border and handles. Pan, pinch, rotation
 * and handle-drag handlers change the element's affine transform, clamping the scale and snapping
 * near-zero angles. Every gesture and touch sequence finishes in touchesEnded(), which restores
 * the shadow, reinstalls the mask where wanted and tells the delegate. In erase mode, raw touches
 * queue segments in m_eraseMask, and a repeating timer draws them and installs the result as
 * contentView's mask.
 */
#include "Views/ImageEditorView/Elements/SCBBaseElementView.h"

#include "content/SCBContentManager.h"
#include "foundation/UIImageExtension.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/gfx/Context.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/controls/Button.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Equals 180/π; turns the radians from atan2 into degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;

double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// atan2(b, a) of an affine transform in degrees, computed in single precision.
double rotationDegrees(const gfx::AffineTransform& t) {
    return double(std::atan2(float(t.b), float(t.a))) * kDegreesPerRadian;
}

double screenScale() {
    return core::SystemInfo::shared().screenScale();
}

// The handle pictures are drawn by the build at a few pixels per point; shown 25 points wide.
gfx::ImagePtr handleImage(const char* name) {
    gfx::ImagePtr image = SCBContentManager::resourceImageNamed(name);
    if (!image || image->pixelWidth() <= 0) return image;
    // A picture 75 pixels wide gets scale 75 / 25 = 3, so it lays out 25 points wide like the
    // handles.
    return image->withScale(image->pixelWidth() / SCBBaseElementView::kButtonSize);
}

// Only width and height grow, so the area reaches further right and down but not left or up: a 25
// × 25 frame at (100, 100) tests as 45 × 45 from (100, 100).
gfx::Rect grownHitArea(const gfx::Rect& frame) {
    return {frame.origin,
            {frame.width() + SCBBaseElementView::kHitAreaGrowth,
             frame.height() + SCBBaseElementView::kHitAreaGrowth}};
}

// Replaces the content layer's mask by a plain layer showing the mask picture stretched over
// (0, 0, size). A mask that erases nothing is left out: a mask hides everything outside its frame,
// the content's shadow too, so a fully opaque one would cut the shadow off at the content's edges
// where no mask shows it whole.
void installMask(ui::Layer& content, const gfx::ImagePtr& image, gfx::Size size) {
    // Cleared before the opaque check, so an earlier mask never stays behind once an opaque image
    // returns early.
    content.setMask(nullptr);
    if (image->isOpaque()) return;
    auto mask = ui::Layer::create();
    mask->setContents(image);
    mask->setFrame({{0, 0}, size});
    content.setMask(mask);
}

// Start and end of the gradient from the first two points; (0, 0) for a missing one.
void placeGradient(ui::GradientLayer& gradient, const std::vector<gfx::Point>& points) {
    gradient.setStartPoint(points.size() > 0 ? points[0] : gfx::Point{});
    gradient.setEndPoint(points.size() > 1 ? points[1] : gfx::Point{});
}

// Ended and Cancelled both finish a gesture the same way in the handlers below.
bool isEnded(ui::GestureRecognizerState state) {
    return state == ui::GestureRecognizerState::Ended || state == ui::GestureRecognizerState::Cancelled;
}

} // namespace

// Lets every pair of the element's recognisers run together.
class SCBBaseElementView::GestureDelegate : public ui::GestureRecognizerDelegate {
public:
    // Each recogniser here has this delegate, so pinch, rotation and move can act in the same
    // gesture; the require-to-fail links set in the constructor still order them against the
    // handle drag.
    bool
    gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                        ui::GestureRecognizer&) override {
        return true;
    }
};

SCBBaseElementView::SCBBaseElementView(const gfx::Rect& frame)
    : SCBBaseView(frame) {
    // Subviews keep the frames set here; a later change of the element's frame leaves them alone.
    setAutoresizesSubviews(false);
    layer()->setBackgroundColor(gfx::Color::clear());
    const double w = frame.width(), h = frame.height();
    const gfx::Rect whole{0, 0, w, h};

    auto makeView = [](const gfx::Rect& rect) {
        auto view = std::make_shared<SCBBaseView>(rect);
        view->setAutoresizesSubviews(false);
        return view;
    };

    // The border starts hidden and only setSelected/toggleButtons show it; zPosition 1 keeps it
    // above the content, and rasterising at the screen scale keeps its shadow sharp.
    m_borderView = makeView(whole);
    {
        const ui::LayerPtr& border = m_borderView->layer();
        border->setBorderWidth(1);
        border->setBorderColor(gfx::Color::white());
        border->setCornerRadius(5);
        m_borderView->setBackgroundColor(gfx::Color(1, 1, 1, 0.1));
        m_borderView->setHidden(true);
        border->setShadowColor(gfx::Color::black());
        border->setShadowOffset({0, 1});
        border->setShadowRadius(1);
        border->setShadowOpacity(0.4);
        border->setShouldRasterize(true);
        border->setRasterizationScale(screenScale());
        border->setZPosition(1);
    }
    addSubview(m_borderView);

    // mainContentView carries the 3-D tilt, contentView inside it the opacity, shadow and erase
    // mask, and gradientView inside that the fill, so each effect stacks on the one outside it.
    m_mainContentView = makeView(whole);
    addSubview(m_mainContentView);
    m_contentView = makeView(whole);
    m_mainContentView->addSubview(m_contentView);
    m_gradientView = makeView(whole);
    m_gradientView->setClipsToBounds(false);
    m_gradientView->setAlpha(0);
    m_contentView->addSubview(m_gradientView);

    // Starts with an empty frame and alpha 0; moveEraserPointerToPoint sizes it per touch. With
    // interaction off it never takes touches away from the element beneath.
    m_eraserPointer = makeView({});
    m_eraserPointer->setBackgroundColor(gfx::Color(0.16, 1, 0.17, 0.5));
    m_eraserPointer->setAlpha(0);
    m_eraserPointer->setUserInteractionEnabled(false);
    m_mainContentView->addSubview(m_eraserPointer);

    // Centred on the bottom-right corner of the element. It is hidden by alpha, not by isHidden,
    // which is why hitTest checks alpha == 1.
    m_rotateAndScaleButton = ui::Button::create(
        ui::ButtonType::Custom, {w - kButtonSize / 2, h - kButtonSize / 2, kButtonSize, kButtonSize});
    m_rotateAndScaleButton->setAutoresizesSubviews(false);
    // A static local, so the picture loads once and every element shares it.
    static const gfx::ImagePtr rotateIcon = handleImage("ElementRotateAndScaleIcon");
    m_rotateAndScaleButton->setImage(rotateIcon);
    m_rotateAndScaleButton->setBackgroundColor(gfx::Color::clear());
    m_rotateAndScaleButton->setAlpha(0);
    m_rotateAndScaleButton->layer()->setZPosition(2);
    addSubview(m_rotateAndScaleButton);

    // Centred on the top-right corner.
    m_deleteButton = ui::Button::create(ui::ButtonType::Custom,
                                        {w - kButtonSize / 2, -kButtonSize / 2, kButtonSize, kButtonSize});
    m_deleteButton->setAutoresizesSubviews(false);
    static const gfx::ImagePtr deleteIcon = handleImage("ElementDeleteIcon");
    m_deleteButton->setImage(deleteIcon);
    m_deleteButton->setBackgroundColor(gfx::Color::clear());
    m_deleteButton->layer()->setZPosition(2);
    // The element owns the button, so the action may hold the element.
    m_deleteButton->addAction(ui::ControlEvents::TouchUpInside,
                              [this](ui::Control&, const ui::Event*) { deleteButtonTapped(); });
    addSubview(m_deleteButton);

    // One delegate object serves all five recognisers; the element holds it so it lives as long as
    // they do.
    m_gestureDelegate = std::make_shared<GestureDelegate>();
    // The recognisers belong to views the element owns, so their actions may hold the element.
    m_rotateAndScaleRecognizer = std::make_shared<ui::PanGestureRecognizer>([this](ui::GestureRecognizer& r) {
        rotateAndScalePanGestureRecognizer(static_cast<ui::PanGestureRecognizer&>(r));
    });
    m_rotateAndScaleRecognizer->setDelegate(m_gestureDelegate);
    m_rotateAndScaleButton->addGestureRecognizer(m_rotateAndScaleRecognizer);

    m_panRecognizer = std::make_shared<ui::PanGestureRecognizer>([this](ui::GestureRecognizer& r) {
        handlePanGestureRecognizer(static_cast<ui::PanGestureRecognizer&>(r));
    });
    m_panRecognizer->setDelegate(m_gestureDelegate);
    addGestureRecognizer(m_panRecognizer);

    m_pinchRecognizer = std::make_shared<ui::PinchGestureRecognizer>([this](ui::GestureRecognizer& r) {
        handleScalePinchGestureRecognizer(static_cast<ui::PinchGestureRecognizer&>(r));
    });
    m_pinchRecognizer->setDelegate(m_gestureDelegate);
    addGestureRecognizer(m_pinchRecognizer);

    m_rotateRecognizer = std::make_shared<ui::RotationGestureRecognizer>([this](ui::GestureRecognizer& r) {
        handleRotateRotationGestureRecognizer(static_cast<ui::RotationGestureRecognizer&>(r));
    });
    m_rotateRecognizer->setDelegate(m_gestureDelegate);
    addGestureRecognizer(m_rotateRecognizer);

    // The move, pinch and rotation wait until the handle drag fails, so a drag that starts on the
    // handle only rotates and scales.
    m_pinchRecognizer->requireGestureRecognizerToFail(m_rotateAndScaleRecognizer);
    m_rotateRecognizer->requireGestureRecognizerToFail(m_rotateAndScaleRecognizer);
    m_panRecognizer->requireGestureRecognizerToFail(m_rotateAndScaleRecognizer);

    m_doubleTapGestureRecognizer =
        std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer& r) {
            handleTapGestureRecognizer(static_cast<ui::TapGestureRecognizer&>(r));
        });
    // Needs two taps; handleTapGestureRecognizer reports only its Ended state.
    m_doubleTapGestureRecognizer->numberOfTapsRequired = 2;
    addGestureRecognizer(m_doubleTapGestureRecognizer);
}

SCBBaseElementView::~SCBBaseElementView() {
    // The timer's action captures this, so it must be stopped before the element goes away.
    stopEraseTimer();
}

// ---- Properties ----

void SCBBaseElementView::setSelected(bool selected) {
    m_selected = selected;
    m_borderView->setHidden(!selected);
    toggleButtons(selected);
    if (selected) {
        // Sent on every YES, even when the element was already selected.
        if (auto delegate = m_delegate.lock()) delegate->elementViewSelected(*this);
    }
    // Made at the first selection, not at a deselection: an element that is built, drawn or saved
    // without ever being chosen (a design opened again, the export) holds no mask it does not need.
    if (selected && wantsEraseMaskOnSelection() && !m_eraseMask.eraseMaskImage()) createEreasingMask();
}

void SCBBaseElementView::setColors(std::vector<gfx::Color> colors) {
    m_colors = std::move(colors);
}

void SCBBaseElementView::setOpacity(double opacity) {
    m_opacity = opacity;
    m_contentView->setAlpha(opacity);
}

void SCBBaseElementView::setDeletable(bool deletable) {
    m_deletable = deletable;
    m_deleteButton->setHidden(!deletable);
}

// ---- Look ----

void SCBBaseElementView::setRasterizesContent(bool rasterizes) {
    const ui::LayerPtr& content = m_contentView->layer();
    content->setShouldRasterize(rasterizes);
    content->setRasterizationScale(screenScale());
}

gfx::ImagePtr SCBBaseElementView::getSnapshot() {
    // Deselecting first hides the border and handles so they do not appear in the image.
    setSelected(false);
    auto image = ui::Renderer::snapshot(*layer(), 1, ui::LayerTree::Model);
    // A failed render gives an empty optional, answered with a null image.
    return image ? *image : nullptr;
}

// ---- Selection and handles ----

void SCBBaseElementView::toggleButtons(bool show) {
    m_borderView->setHidden(!show);
    // Handles show only in the normal mode; the border alone shows in erase and tilt modes.
    if (show && m_viewMode == DisplayMode::Normal) {
        m_rotateAndScaleButton->setAlpha(1);
        if (m_deletable) m_deleteButton->setHidden(false);
    } else {
        m_rotateAndScaleButton->setAlpha(0);
        m_deleteButton->setHidden(true);
    }
}

void SCBBaseElementView::setButtonsZoomScale(float s) {
    // s is 1 / element scale, so at scale 2 the border is 0.5 in element coordinates and 1 point
    // on screen.
    m_borderView->layer()->setBorderWidth(s);
    const gfx::AffineTransform zoom = gfx::AffineTransform::scale(s, s);
    m_rotateAndScaleButton->setTransform(zoom);
    m_deleteButton->setTransform(zoom);
    const float radius = 5 * s;
    // 5·s clamped into [1.1, 5]: s = 0.5 gives 2.5, s = 0.1 gives 1.1, s = 2 gives 5.
    m_borderView->layer()->setCornerRadius(std::min(std::max(double(radius), 1.1), 5.0));
}

void SCBBaseElementView::updateBorderView() {
    const gfx::Rect b = m_mainContentView->bounds();
    const gfx::Point corners[] = {
        {b.minX(), b.minY()}, {b.maxX(), b.minY()}, {b.maxX(), b.maxY()}, {b.minX(), b.maxY()}};
    // Bounding box of the four projected corners; it starts inverted so the first finite corner
    // sets it.
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (gfx::Point corner : corners) {
        // A corner behind the viewer has no place on screen: it does not count.
        auto p = m_mainContentView->layer()->convertPoint(corner, layer().get());
        if (!p) continue;
        minX = std::min(minX, p->x);
        maxX = std::max(maxX, p->x);
        minY = std::min(minY, p->y);
        maxY = std::max(maxY, p->y);
    }
    const double width = maxX - minX, height = maxY - minY;
    const gfx::Point center{minX + width / 2, minY + height / 2};
    // If no corner projected, min stays +∞ and max −∞, the centre becomes NaN, and the border is
    // left as it was.
    if (!std::isfinite(center.x) || !std::isfinite(center.y)) return;
    gfx::Rect frame = m_borderView->frame();
    // The border never shrinks below 50 × 50 points, so a tiny or steeply tilted element keeps a
    // grabbable border.
    m_borderView->setFrame({frame.origin, {std::max(width, 50.0), std::max(height, 50.0)}});
    m_borderView->setCenter(center);
    frame = m_borderView->frame();
    // The handles follow the refitted border, bottom-right and top-right.
    m_rotateAndScaleButton->setCenter({frame.maxX(), frame.maxY()});
    m_deleteButton->setCenter({frame.maxX(), frame.minY()});
}

// ---- Display mode ----

void SCBBaseElementView::setDisplayMode(DisplayMode mode) {
    // Guards against a value cast from a number outside the enumeration.
    if (mode != DisplayMode::Normal && mode != DisplayMode::Erase && mode != DisplayMode::ThreeDimension)
        return;
    m_viewMode = mode;
    const bool normal = mode == DisplayMode::Normal;
    // The move pan stays on in the tilt mode, where handlePanGestureRecognizer turns it into a
    // tilt; only erase mode turns it off.
    m_panRecognizer->setEnabled(mode != DisplayMode::Erase);
    m_pinchRecognizer->setEnabled(normal);
    m_rotateRecognizer->setEnabled(normal);
    m_doubleTapGestureRecognizer->setEnabled(normal);
    m_rotateAndScaleRecognizer->setEnabled(normal);
    toggleButtons(false);
}

// ---- Interaction ----

void SCBBaseElementView::setUserInteractionEnabled(bool enabled) {
    ui::View::setUserInteractionEnabled(enabled);
    m_borderView->setHidden(!enabled);
    m_deleteButton->setHidden(!enabled);
    m_rotateAndScaleButton->setHidden(!enabled);
    // Deselecting also runs toggleButtons(false), which hides the border and delete handle again
    // even when interaction was just enabled.
    setSelected(false);
}

ui::View* SCBBaseElementView::hitTest(gfx::Point point, const ui::Event*) {
    if (!isUserInteractionEnabled()) return nullptr;
    // The handle is tested before the border because its grown area overlaps the border's; the
    // rotate handle selects as it answers.
    if (grownHitArea(m_rotateAndScaleButton->frame()).contains(point) &&
        m_rotateAndScaleButton->alpha() == 1) {
        setSelected(true);
        return m_rotateAndScaleButton.get();
    }
    if (grownHitArea(m_deleteButton->frame()).contains(point) && !m_deleteButton->isHidden())
        return m_deleteButton.get();
    // Any point inside the grown border selects the element; each miss deselects it, so hit
    // testing alone drives selection.
    if (grownHitArea(m_borderView->frame()).contains(point)) {
        setSelected(true);
        return this;
    }
    setSelected(false);
    return nullptr;
}

void SCBBaseElementView::deleteButtonTapped() {
    // Holds the element alive, because removeFromSuperview may drop the last owner before the
    // delegate is told.
    auto keepAlive = shared_from_this();
    removeFromSuperview();
    if (auto delegate = m_delegate.lock()) delegate->elementViewDeleted(*this);
}

void SCBBaseElementView::touchesBegan(const ui::TouchSet& touches, const ui::Event&) {
    if (touches.empty()) return;
    // Kept for the magnifying glass and for updateMagnifyingGlass.
    m_latestTouch = touches.back();
    if (m_viewMode != DisplayMode::Erase) return;
    // Reset so a tap without movement finishes no stroke in touchesEnded.
    m_erasingWithSwipe = false;
    // A stroke whose touch was lost must not keep drawing beside the new one.
    stopEraseTimer();
    // Declined only when the callback is set and answers false; with no callback every stroke may
    // erase.
    m_strokeDeclined = erasingAllowed && !erasingAllowed(*this);
    if (m_strokeDeclined) return;
    // Every 0.1 s the timer draws the segments queued by touchesMoved into the live mask.
    m_eraseRenderTimer =
        core::Timer::scheduledTimer(0.1, core::Timer::Repeats::Yes, [this](core::Timer&) { eraseMask(); });
    const gfx::Point p = m_latestTouch->locationInView(m_contentView.get());
    showShadow(false);
    moveEraserPointerToPoint(p);
    showEraserPointer();
    // Also sets m_latestTouchPoint, which becomes the `from` of the first segment.
    deleteWithoutSwipe(touches);
    if (auto delegate = m_delegate.lock()) delegate->elementViewShowMagnifyingGlassWithTouch(*m_latestTouch);
}

void SCBBaseElementView::touchesMoved(const ui::TouchSet& touches, const ui::Event&) {
    if (touches.empty()) return;
    m_latestTouch = touches.back();
    if (m_viewMode != DisplayMode::Erase || m_strokeDeclined) return;
    const gfx::Point p = m_latestTouch->locationInView(m_contentView.get());
    m_erasingWithSwipe = true;
    // A point skips the segment only when both coordinates are NaN.
    if (!(std::isnan(p.x) && std::isnan(p.y))) {
        moveEraserPointerToPoint(p);
        // Adds the segment from the previous point to this one, then this point becomes the start
        // of the next.
        moveEraserToPoint(p, m_latestTouchPoint, getScaledEreaserSize());
        m_latestTouchPoint = p;
    }
    if (auto delegate = m_delegate.lock()) delegate->elementViewMoveMagnifyingGlassWithTouch(*m_latestTouch);
}

void SCBBaseElementView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
    // The end step runs in every mode, not only erase mode.
    if (!touches.empty()) m_latestTouch = touches.back();
    touchesEnded();
}

void SCBBaseElementView::touchesCancelled(const ui::TouchSet& touches, const ui::Event&) {
    // Acts only while an erase stroke's timer runs; in other modes the cancelling gesture runs the
    // end step itself.
    if (m_viewMode != DisplayMode::Erase || !m_eraseRenderTimer) return;
    if (!touches.empty()) m_latestTouch = touches.back();
    touchesEnded();
}

void SCBBaseElementView::touchesEnded() {
    // The delegate may remove the element; holding it keeps members valid until the method
    // returns.
    auto keepAlive = shared_from_this();
    m_eraserPointer->setAlpha(0);
    stopEraseTimer();
    // Only a stroke that actually moved is committed.
    if (m_viewMode == DisplayMode::Erase && m_erasingWithSwipe) m_eraseMask.finishStroke();
    if (wantsEraseMaskOnSelection()) switchMask();
    showShadow(true);
    if (auto delegate = m_delegate.lock()) delegate->elementViewTouchesEnded(*this);
}

// ---- Gestures ----

double SCBBaseElementView::xscale() const {
    const gfx::AffineTransform t = transform();
    return std::sqrt(t.a * t.a + t.c * t.c);
}

double SCBBaseElementView::clampedScaleFactor(double factor) const {
    // The layer's "transform.scale", read in single precision.
    const double current = float(xscale());
    factor = std::min(factor, m_maximumScale * m_canvasScale / current);
    return std::max(factor, m_minimumScale * m_canvasScale / current);
}

void SCBBaseElementView::handlePanGestureRecognizer(ui::PanGestureRecognizer& recognizer) {
    ui::View* container = superview();
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::Began:
        showShadow(false);
        if (auto delegate = m_delegate.lock()) delegate->elementViewTouchesBegan(*this);
        // Translations are measured from the centre at Began, not added step by step.
        m_panStartCenter = center();
        break;
    case ui::GestureRecognizerState::Changed: {
        if (m_viewMode == DisplayMode::ThreeDimension) {
            tiltByDrag(recognizer);
            break;
        }
        if (!container) break;
        const gfx::Point t = recognizer.translationInView(container);
        const gfx::Rect limits = container->frame();
        // The centre is clamped into the container's frame size: start x 100 with translation −150
        // gives 0; past the width it stops at the width.
        double x = std::max(m_panStartCenter.x + t.x, 0.0);
        if (x > limits.width()) x = limits.width();
        double y = std::max(m_panStartCenter.y + t.y, 0.0);
        if (y > limits.height()) y = limits.height();
        setCenter({x, y});
        break;
    }
    case ui::GestureRecognizerState::Ended:
    case ui::GestureRecognizerState::Cancelled:
        // Ends a tilt drag too, since the same pan drives the tilt mode.
        m_tilt.commitDrag();
        m_centerPoint = center();
        setCenter(m_centerPoint);
        touchesEnded();
        break;
    default:
        break;
    }
    if (container) container->setNeedsDisplay();
}

void SCBBaseElementView::handleScalePinchGestureRecognizer(ui::PinchGestureRecognizer& recognizer) {
    protectedHandleScalePinchGestureRecognizer(recognizer);
}

void SCBBaseElementView::protectedHandleScalePinchGestureRecognizer(ui::PinchGestureRecognizer& recognizer) {
    const ui::GestureRecognizerState state = recognizer.state();
    // At Began the last scale equals the current one, so the first step's factor is 1.
    if (state == ui::GestureRecognizerState::Began) m_lastScale = recognizer.scale();
    if (state == ui::GestureRecognizerState::Began || state == ui::GestureRecognizerState::Changed) {
        const double s = recognizer.scale();
        // Steps add the change in pinch scale: last 1.0 and now 1.1 gives 1.1; then 1.2 gives 1.2
        // − 1.1 + 1 = 1.1, applied to the current transform.
        const double factor = clampedScaleFactor(s - m_lastScale + 1);
        setTransform(transform().scaledBy(factor, factor));
        m_lastScale = s;
        m_scale = xscale();
    } else if (isEnded(state)) {
        m_scale = xscale();
        touchesEnded();
    }
    // Handles are subviews of the scaled element, so scaling them by 1 / scale keeps them the same
    // size on screen: element scale 2 gives 0.5.
    setButtonsZoomScale(float(1 / m_scale));
}

void SCBBaseElementView::handleRotateRotationGestureRecognizer(ui::RotationGestureRecognizer& recognizer) {
    const ui::GestureRecognizerState state = recognizer.state();
    if (state == ui::GestureRecognizerState::Changed) {
        // The recogniser's rotation is reset after each step, so the next Changed carries only the
        // new turn.
        setTransform(transform().rotatedBy(recognizer.rotation()));
        recognizer.setRotation(0);
    } else if (isEnded(state)) {
        const double alpha = rotationDegrees(transform());
        // Within ±m_snapAngle (3°) the element turns back to level: alpha 2 rotates by −2°.
        if (-m_snapAngle < alpha && alpha < m_snapAngle) setTransform(transform().rotatedBy(radians(-alpha)));
        m_rotationAngle = std::atan2(transform().b, transform().a) * kDegreesPerRadian;
        touchesEnded();
    }
}

void SCBBaseElementView::rotateAndScalePanGestureRecognizer(ui::PanGestureRecognizer& recognizer) {
    protectedRotateAndScalePanGestureRecognizer(recognizer);
}

void SCBBaseElementView::protectedRotateAndScalePanGestureRecognizer(ui::PanGestureRecognizer& recognizer) {
    const ui::GestureRecognizerState state = recognizer.state();
    const gfx::Point c = center();
    const gfx::Point p = recognizer.locationInView(superview());
    // Angle of a point about the centre, from atan2(dx, dy); a touch moving from straight below
    // the centre (0, 100) to its right (100, 0) goes from 0° to 90°, giving delta −90.
    auto theta = [&](gfx::Point q) { return std::atan2(q.x - c.x, q.y - c.y) * kDegreesPerRadian; };
    if (state == ui::GestureRecognizerState::Began) {
        showShadow(false);
        if (auto delegate = m_delegate.lock()) delegate->elementViewTouchesBegan(*this);
        m_latestTouchPoint = p;
        // The handle's distance from the centre at the start is the length later distances are
        // compared with.
        m_firstLength = QRVGeometry::qrv_distanceBetweenPoint(c, p);
        m_lastScaleForRotateAndScaleButton = 1;
        m_lastAngle = rotationDegrees(transform());
    }
    if (state == ui::GestureRecognizerState::Changed || isEnded(state)) {
        // A drag that began on the centre has no length to compare with: it only turns.
        const double ratio = m_firstLength > 0 ? QRVGeometry::qrv_distanceBetweenPoint(c, p) / m_firstLength
                                               : m_lastScaleForRotateAndScaleButton;
        const double factor = clampedScaleFactor(ratio - m_lastScaleForRotateAndScaleButton + 1);
        setTransform(transform().scaledBy(factor, factor));
        const double delta = theta(m_latestTouchPoint) - theta(p);
        m_angle = delta;
        m_lastAngle += delta;
        // Keeps the running angle near (−180, 180]: 179 + 5 = 184 becomes −176.
        if (m_lastAngle > 180)
            m_lastAngle -= 360;
        else if (delta < -180)
            m_lastAngle += 360;
        setTransform(transform().rotatedBy(radians(delta)));
        m_lastScaleForRotateAndScaleButton = ratio;
        m_latestTouchPoint = p;
        m_scale = xscale();
    }
    if (isEnded(state)) {
        // A near-level end keeps only the uniform scale xscale in the transform, dropping the
        // rotation.
        if (-m_snapAngle < m_lastAngle && m_lastAngle < m_snapAngle) {
            m_lastAngle = 0;
            const double s = xscale();
            setTransform(gfx::AffineTransform::scale(s, s));
        }
        m_rotationAngle = m_lastAngle;
        m_scale = xscale();
        touchesEnded();
    }
    setButtonsZoomScale(float(1 / m_scale));
}

void SCBBaseElementView::handleTapGestureRecognizer(ui::TapGestureRecognizer& recognizer) {
    if (recognizer.state() != ui::GestureRecognizerState::Ended) return;
    if (auto delegate = m_delegate.lock()) delegate->elementViewDoubledTapped(*this);
}

// ---- Shadow ----

void SCBBaseElementView::setShadowOpacity(double opacity) {
    m_shadowOpacity = opacity;
    // The saved opacity follows every explicit set, so showShadow(true) restores the newest value.
    m_lastShadowOpacity = opacity;
    m_contentView->layer()->setShadowOpacity(float(opacity));
}

void SCBBaseElementView::setShadowBlurRadius(double radius) {
    m_shadowBlurRadius = radius;
    m_contentView->layer()->setShadowRadius(radius);
}

void SCBBaseElementView::setShadowColor(const gfx::Color& color) {
    m_shadowColor = color;
    m_contentView->layer()->setShadowColor(color);
}

void SCBBaseElementView::setShadowOffset(gfx::Size offset) {
    m_shadowOffset = offset;
    m_contentView->layer()->setShadowOffset(offset);
}

void SCBBaseElementView::showShadow(bool show) {
    if (show) {
        setShadowOpacity(m_lastShadowOpacity);
        return;
    }
    // Hides the shadow on the layer only; m_shadowOpacity keeps its value for the restore.
    m_lastShadowOpacity = m_shadowOpacity;
    m_contentView->layer()->setShadowOpacity(0);
}

void SCBBaseElementView::setShadowOpacity(double opacity, double duration) {
    setShadowOpacity(opacity);
    auto fade = ui::Animation::create("shadowOpacity");
    // The animation runs from 0 while the layer's own value is set to the target, so the shadow
    // stays once the animation ends.
    fade->fromValue = double(0.0f);
    fade->toValue = double(float(opacity));
    fade->duration = duration;
    const ui::LayerPtr& content = m_contentView->layer();
    content->addAnimation(fade, "shadowOpacity");
    content->setShadowOpacity(float(opacity));
}

// ---- Gradient fill ----

void SCBBaseElementView::setupGradientWithView(ui::View& view) {
    const double scale = screenScale();
    const gfx::AffineTransform t = view.layer()->affineTransform();
    // Scale of the view's transform on each axis; the drawing is rendered at that scale so the
    // snapshot matches the view's frame size.
    const double sx = std::sqrt(t.a * t.a + t.c * t.c), sy = std::sqrt(t.b * t.b + t.d * t.d);
    const gfx::Size size = view.frame().size;

    // The gradient shows only where the view's drawing has coverage.
    auto mask = ui::Layer::create();
    mask->setFrame({0, 0, size.width, size.height});
    mask->setContentsScale(scale);
    mask->setBorderColor(gfx::Color::clear());
    mask->setBorderWidth(0);
    if (auto context = gfx::Context::create(size, scale)) {
        (*context)->scaleBy(sx, sy);
        ui::Renderer::render(*view.layer(), **context, ui::LayerTree::Model);
        // The snapshot's coverage is the mask, so the gradient shows only where the view draws; if
        // the context or image fails the mask has no contents.
        if (auto snapshot = (*context)->makeImage()) mask->setContents(*snapshot);
    }

    auto gradient = ui::GradientLayer::create();
    const gfx::Size area = m_gradientView->bounds().size;
    gradient->setFrame(
        {(area.width - size.width) / 2, (area.height - size.height) / 2, size.width, size.height});
    if (m_gradientStartColor && m_gradientEndColor)
        gradient->setColors({*m_gradientStartColor, *m_gradientEndColor});
    else if (!m_colors.empty())
        gradient->setColors({m_colors.front(), m_colors.front()});
    // With no colour at all the layer has none and draws nothing.
    placeGradient(*gradient, m_gradientPoints);
    gradient->setMask(nullptr);
    // Cleared before the new mask is set.
    gradient->setMask(mask);
    m_gradientLayer = gradient;

    const ui::LayerPtr& holder = m_gradientView->layer();
    // Iterates over a copy, since removing a sublayer changes the live list; one gradient layer is
    // left.
    for (const ui::LayerPtr& old : std::vector<ui::LayerPtr>(holder->sublayers()))
        old->removeFromSuperlayer();
    holder->addSublayer(gradient);
    // The high zPosition and bringing the view to front keep the fill above the drawing.
    holder->setZPosition(9999);
    m_contentView->bringSubviewToFront(m_gradientView.get());
    // The fill opacity defaults to 0, so the gradient stays invisible until
    // setGradientFillOpacity.
    m_gradientView->setAlpha(m_gradientFillOpacity);
}

void SCBBaseElementView::setGradientStartColor(const gfx::Color& color) {
    m_gradientStartColor = color;
    if (!m_gradientLayer) return;
    const auto& colors = m_gradientLayer->colors();
    // Keeps the existing end colour when the layer has two; otherwise the new colour fills both
    // ends.
    m_gradientLayer->setColors({color, colors.size() > 1 ? colors[1] : color});
}

void SCBBaseElementView::setGradientEndColor(const gfx::Color& color) {
    m_gradientEndColor = color;
    if (!m_gradientLayer) return;
    const auto& colors = m_gradientLayer->colors();
    // Keeps the existing start colour when there is one.
    m_gradientLayer->setColors({colors.empty() ? color : colors[0], color});
}

void SCBBaseElementView::setGradientPoints(std::vector<gfx::Point> points) {
    m_gradientPoints = std::move(points);
    if (m_gradientLayer) placeGradient(*m_gradientLayer, m_gradientPoints);
}

void SCBBaseElementView::setGradientFillOpacity(double opacity) {
    m_gradientFillOpacity = opacity;
    m_gradientView->setAlpha(opacity);
}

// ---- 3-D tilt ----

void SCBBaseElementView::setThreeDimensionalPerspectiveValue(double perspective) {
    m_tilt.setThreeDimensionalPerspectiveValue(perspective);
    // The tilt goes on mainContentView's layer, so the content, its mask and its fill tilt
    // together.
    m_mainContentView->layer()->setTransform(m_tilt.threeDimensionalTransform(perspective));
    updateBorderView();
}

void SCBBaseElementView::tiltByDrag(ui::PanGestureRecognizer& recognizer) {
    // The drag's translation is relative to this view and turned into angles by m_tilt.
    m_mainContentView->layer()->setTransform(m_tilt.dragBy(recognizer.translationInView(this)));
    // The tilted corners move on screen, so the border and handles are refitted.
    updateBorderView();
}

// ---- Eraser ----

double SCBBaseElementView::getScaledEreaserSize() const {
    // Eraser 40 on an element at scale 2 gives 20 in element coordinates, the same 40 points on
    // screen.
    return m_eraseMask.eraserSize() / xscale();
}

gfx::Size SCBBaseElementView::eraseMaskPointSize() const {
    const gfx::Size size = m_mainContentView->bounds().size;
    // Rounded up: 100.4 × 50 becomes 101 × 50, so the mask covers the whole content.
    return {std::ceil(size.width), std::ceil(size.height)};
}

void SCBBaseElementView::createEreasingMask() {
    m_eraseMask.createMask(eraseMaskPointSize());
}

void SCBBaseElementView::applyEraseMaskImage(const gfx::ImagePtr& image) {
    if (!image) return;
    const ui::LayerPtr& content = m_contentView->layer();
    // Sublayers of the previous mask are removed before installMask replaces it.
    if (const ui::LayerPtr& old = content->mask()) {
        for (const ui::LayerPtr& sub : std::vector<ui::LayerPtr>(old->sublayers()))
            sub->removeFromSuperlayer();
    }
    installMask(*content, image, eraseMaskPointSize());
}

void SCBBaseElementView::setHighResolutionEraseMaskImage(gfx::ImagePtr image) {
    m_eraseMask.setHighResolutionEraseMaskImage(std::move(image));
    applyEraseMaskImage(m_eraseMask.liveMask());
}

void SCBBaseElementView::switchMask() {
    // Without a mask there is nothing to reinstall; an empty mask layer would hide the content.
    if (!m_eraseMask.liveMask()) return;
    installMask(*m_contentView->layer(), m_eraseMask.liveMask(), eraseMaskPointSize());
}

void SCBBaseElementView::undoLastErase() {
    // A null answer (nothing to undo) leaves the installed mask as it is.
    if (gfx::ImagePtr restored = m_eraseMask.undoLastErase()) applyEraseMaskImage(restored);
}

void SCBBaseElementView::updateEraseMaskAfterOrientationChange() {
    applyEraseMaskImage(m_eraseMask.liveMask());
}

void SCBBaseElementView::invalidate() {
    stopEraseTimer();
}

void SCBBaseElementView::stopEraseTimer() {
    // Invalidating stops further calls of the action that captures this; the reset marks no stroke
    // under way for touchesCancelled.
    if (m_eraseRenderTimer) m_eraseRenderTimer->invalidate();
    m_eraseRenderTimer.reset();
}

void SCBBaseElementView::moveEraserPointerToPoint(gfx::Point point) {
    const double s = getScaledEreaserSize();
    // A square of the scaled brush size centred on the touch, with a corner radius of half its
    // side so it shows as a circle.
    m_eraserPointer->setFrame({point.x - s / 2, point.y - s / 2, s, s});
    m_eraserPointer->layer()->setCornerRadius(s / 2);
}

void SCBBaseElementView::showEraserPointer() {
    m_eraserPointer->setAlpha(1);
}

void SCBBaseElementView::moveEraserToPoint(gfx::Point to, gfx::Point from, double) {
    if (m_viewMode != DisplayMode::Erase) return;
    m_eraseMask.addSegment(from, to);
}

void SCBBaseElementView::deleteWithoutSwipe(const ui::TouchSet& touches) {
    // A stroke on an element that never made its mask creates one first, so the timer has
    // something to draw into.
    if (!m_eraseMask.eraseMaskImage()) createEreasingMask();
    for (const ui::TouchPtr& touch : touches) {
        gfx::Point p = touch->locationInView(m_contentView.get());
        // Points above the content are clamped to its top edge.
        if (p.y < 0) p.y = 0;
        m_latestTouchPoint = p;
    }
}

void SCBBaseElementView::eraseMask() {
    // Installs only when drawing reported a change, so ticks with no queued segments leave the
    // mask alone.
    if (m_eraseMask.drawPendingSegments(eraseMaskPointSize(), getScaledEreaserSize()))
        applyEraseMaskImage(m_eraseMask.liveMask());
}

void SCBBaseElementView::updateMagnifyingGlass() {
    if (!m_latestTouch) return;
    // Resends the move message for the touch last seen.
    if (auto delegate = m_delegate.lock()) delegate->elementViewMoveMagnifyingGlassWithTouch(*m_latestTouch);
}
