#pragma once
// SCBBaseElementView is the base of every object placed on the canvas (the slab-text,
// text-watermark and image elements). It owns what they share:
//
//   - a fixed tree: `borderView` (the selection border, drawn above the content), `mainContentView`
//     (carries the 3-D tilt) holding `contentView` (the drawing; carries the opacity, the shadow and
//     the erase mask) which holds `gradientView` (the gradient fill, in front of the drawing), and
//     the eraser pointer; then the rotate-and-scale handle and the delete handle;
//   - selection, handle visibility and a hit test with grown hit areas (and side effects: a hit
//     selects, a miss deselects);
//   - the gestures that move, pinch, rotate, drag the handle and double-tap, and the three display
//     modes: normal, erase (raw touches draw the erase stroke), 3-D tilt (a drag tilts);
//   - the effects: drop shadow, gradient fill clipped to the drawing, and the 3-D tilt, whose
//     angles and perspective an SCBElementTilt keeps;
//   - the eraser's strokes, drawn into an SCBEraseMask (the masks, the brush and the undo stack),
//     whose masks the element installs on its content.
//
// Subclasses put their drawing into `contentView` (or views inside it) and may override the
// virtual setters and gesture handlers below. The element layer that holds an element sets itself
// as its delegate. Main thread only.

#include "Views/ImageEditorView/Elements/SCBElementTilt.h"
#include "Views/ImageEditorView/Elements/SCBEraseMask.h"
#include "Views/ImageEditorView/Forward.h"
#include "foundation/SCBBaseView.h"
#include "platform/core/Forward.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/Transform3D.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/GradientLayer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What an element reports to the layer that holds it. The optional messages have empty defaults.
class SCBBaseElementViewDelegate {
public:
    virtual ~SCBBaseElementViewDelegate() = default;
    // Every time the element is selected, also when it was selected already.
    virtual void elementViewSelected(SCBBaseElementView& element) = 0;
    virtual void elementViewDoubledTapped(SCBBaseElementView& element) = 0;
    // At the end of every raw touch sequence and of every move, pinch, rotation and handle drag.
    virtual void elementViewTouchesEnded(SCBBaseElementView& element) = 0;
    // A move or a handle drag begins.
    virtual void elementViewTouchesBegan(SCBBaseElementView&) {}
    // The delete handle was tapped; the element has left its layer already.
    virtual void elementViewDeleted(SCBBaseElementView&) {}
    // An erase stroke begins / moves: the canvas shows its loupe at the touch.
    virtual void elementViewShowMagnifyingGlassWithTouch(const ui::Touch&) {}
    virtual void elementViewMoveMagnifyingGlassWithTouch(const ui::Touch&) {}
};

class SCBBaseElementView : public SCBBaseView {
public:
    explicit SCBBaseElementView(const gfx::Rect& frame = {});
    ~SCBBaseElementView() override;

    // What raw touches and the move pan do. The numbers are the ones the editor's panels use.
    enum class DisplayMode {
        Normal = 0,
        // Raw touches draw the erase stroke; every recogniser is off.
        Erase = 1,
        // The move pan tilts the element instead of moving it; the other recognisers are off.
        ThreeDimension = 2,
    };
    // Size of both handles, centred on the corners of the border.
    static constexpr double kButtonSize = 25;
    // How far hit areas reach beyond a frame, to the right and downwards only.
    static constexpr double kHitAreaGrowth = 20;

    // ---- Properties ----
    std::shared_ptr<SCBBaseElementViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<SCBBaseElementViewDelegate> delegate) { m_delegate = std::move(delegate); }

    bool isSelected() const { return m_selected; }
    // YES shows the border and handles and sends elementViewSelected (every time); NO hides them.
    // YES also makes the mask of a subclass that wantsEraseMaskOnSelection() when it has none.
    virtual void setSelected(bool selected);

    const std::vector<gfx::Color>& colors() const { return m_colors; }
    // Stores the colours; subclasses recolour their drawing.
    virtual void setColors(std::vector<gfx::Color> colors);

    double opacity() const { return m_opacity; }
    // Stores it and sets the alpha of contentView.
    void setOpacity(double opacity);

    double maximumScale() const { return m_maximumScale; }
    void setMaximumScale(double scale) { m_maximumScale = scale; }
    // 0.425 by default; the image and text-watermark elements set 0.5 in their constructors.
    double minimumScale() const { return m_minimumScale; }
    void setMinimumScale(double scale) { m_minimumScale = scale; }
    // The uniform scale last written by a gesture; setting it changes no transform.
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }
    // How much larger the canvas is than the one designs are measured on. A window of another size
    // scales the elements with the canvas; the scale bounds of a pinch or a handle drag grow with
    // it, so that a gesture acts on the design as it would on that canvas.
    double canvasScale() const { return m_canvasScale; }
    void setCanvasScale(double scale) { m_canvasScale = scale; }
    // The scale the design records: scale() with canvasScale() taken out.
    double designScale() const { return m_scale / m_canvasScale; }
    // Degrees, as last committed by a gesture; setting it changes no transform.
    double rotationAngle() const { return m_rotationAngle; }
    void setRotationAngle(double degrees) { m_rotationAngle = degrees; }

    bool isDeletable() const { return m_deletable; }
    // The delete handle is hidden exactly when not deletable.
    void setDeletable(bool deletable);

    const SCBBaseViewPtr& borderView() const { return m_borderView; }
    const SCBBaseViewPtr& mainContentView() const { return m_mainContentView; }
    const SCBBaseViewPtr& contentView() const { return m_contentView; }
    const SCBBaseViewPtr& gradientView() const { return m_gradientView; }
    const ui::ButtonPtr& rotateAndScaleButton() const { return m_rotateAndScaleButton; }
    const ui::ButtonPtr& deleteButton() const { return m_deleteButton; }
    const SCBBaseViewPtr& eraserPointer() const { return m_eraserPointer; }

    // ---- Look ----
    // Rasterises the content view's layer at the screen's scale (the export uses it).
    void setRasterizesContent(bool rasterizes);
    // Deselects the element, then renders its bounds at scale 1.
    gfx::ImagePtr getSnapshot();

    // ---- Selection and handles ----
    // Handle visibility by display mode: YES in the normal mode shows the border, the
    // rotate-and-scale handle and (when deletable) the delete handle; YES in the erase and tilt modes
    // shows only the border; NO hides all.
    void toggleButtons(bool show);
    // Keeps the border and handles the same size on screen at element scale 1 / s.
    virtual void setButtonsZoomScale(float s);
    // Refits the border (and moves the handles) around the content's projected corners.
    void updateBorderView();

    // ---- Display mode ----
    // A value outside the enumeration is ignored. Enables the recognisers of the mode, hides the
    // handles.
    void setDisplayMode(DisplayMode mode);
    DisplayMode getDisplayMode() const { return m_viewMode; }

    // ---- Interaction ----
    // The view's setter, then hides (or shows) the border and handles, then deselects.
    void setUserInteractionEnabled(bool enabled) override;
    // Hit areas are frames grown by kHitAreaGrowth to the right and down. A hit on the visible
    // rotate-and-scale handle selects and answers the handle; on the visible delete handle answers
    // it; on the border selects and answers the element; a miss deselects and answers none.
    ui::View* hitTest(gfx::Point point, const ui::Event* event = nullptr) override;
    // Removes the element from its layer, then sends elementViewDeleted.
    void deleteButtonTapped();

    // Raw touches: erase strokes in the erase mode and the end step on touch-up. A cancelled touch
    // in the erase mode ends its stroke as a lift does, so the stroke's timer never outlives its
    // touch; in the other modes the gestures that cancel the touches run the end step themselves.
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;
    // The end step of every touch sequence and gesture: hides the eraser pointer, stops the stroke
    // timer, commits a stroke, runs switchMask where wanted, shows the shadow, tells the delegate.
    void touchesEnded();

    // ---- Gesture handlers ----
    virtual void handlePanGestureRecognizer(ui::PanGestureRecognizer& recognizer);
    // Forward to the protected arithmetic below, so an override can still reach it.
    virtual void handleScalePinchGestureRecognizer(ui::PinchGestureRecognizer& recognizer);
    virtual void rotateAndScalePanGestureRecognizer(ui::PanGestureRecognizer& recognizer);
    virtual void handleRotateRotationGestureRecognizer(ui::RotationGestureRecognizer& recognizer);
    virtual void handleTapGestureRecognizer(ui::TapGestureRecognizer& recognizer);

    const std::shared_ptr<ui::PanGestureRecognizer>& panRecognizer() const { return m_panRecognizer; }
    const std::shared_ptr<ui::PinchGestureRecognizer>& pinchRecognizer() const { return m_pinchRecognizer; }
    const std::shared_ptr<ui::RotationGestureRecognizer>& rotateRecognizer() const {
        return m_rotateRecognizer;
    }
    const std::shared_ptr<ui::TapGestureRecognizer>& doubleTapGestureRecognizer() const {
        return m_doubleTapGestureRecognizer;
    }
    const std::shared_ptr<ui::PanGestureRecognizer>& rotateAndScaleRecognizer() const {
        return m_rotateAndScaleRecognizer;
    }

    // √(a² + c²) of the element's affine transform: its horizontal scale.
    double xscale() const;

    // ---- Shadow ----
    double shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(double opacity);
    double shadowBlurRadius() const { return m_shadowBlurRadius; }
    void setShadowBlurRadius(double radius);
    gfx::Color shadowColor() const { return m_shadowColor; }
    void setShadowColor(const gfx::Color& color);
    gfx::Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(gfx::Size offset);
    double lastShadowOpacity() const { return m_lastShadowOpacity; }
    bool hasShadow() const { return m_shadowOpacity > 0; }
    // NO hides the shadow without forgetting its opacity; YES restores it.
    void showShadow(bool show);
    // Sets the opacity and fades the shadow in from nothing over `duration` seconds.
    void setShadowOpacity(double opacity, double duration);

    // ---- Gradient fill ----
    // Builds the gradient layer over `view` (a view inside contentView), masked by a snapshot of
    // its drawing, and installs it in gradientView.
    void setupGradientWithView(ui::View& view);
    const std::optional<gfx::Color>& gradientStartColor() const { return m_gradientStartColor; }
    void setGradientStartColor(const gfx::Color& color);
    const std::optional<gfx::Color>& gradientEndColor() const { return m_gradientEndColor; }
    void setGradientEndColor(const gfx::Color& color);
    // Start and end in the unit coordinates of the gradient layer; (0, 0) both when unset.
    const std::vector<gfx::Point>& gradientPoints() const { return m_gradientPoints; }
    void setGradientPoints(std::vector<gfx::Point> points);
    double gradientFillOpacity() const { return m_gradientFillOpacity; }
    void setGradientFillOpacity(double opacity);
    const std::shared_ptr<ui::GradientLayer>& gradientLayer() const { return m_gradientLayer; }
    bool hasGradient() const { return m_gradientFillOpacity > 0; }

    // ---- 3-D tilt ----
    // Degrees. The setters store the committed and the live angle and leave the transform alone:
    // send the perspective last.
    double threeDimensionRotateAngleForX() const { return m_tilt.threeDimensionRotateAngleForX(); }
    void setThreeDimensionRotateAngleForX(double degrees) {
        m_tilt.setThreeDimensionRotateAngleForX(degrees);
    }
    double threeDimensionRotateAngleForY() const { return m_tilt.threeDimensionRotateAngleForY(); }
    void setThreeDimensionRotateAngleForY(double degrees) {
        m_tilt.setThreeDimensionRotateAngleForY(degrees);
    }
    // Setting it applies the tilt (mainContentView's layer transform) and refits the border.
    double threeDimensionalPerspectiveValue() const { return m_tilt.threeDimensionalPerspectiveValue(); }
    void setThreeDimensionalPerspectiveValue(double perspective);
    bool hasThreeDimension() const { return m_tilt.hasThreeDimension(); }
    double calculateM34Value(double perspective) const {
        return SCBElementTilt::calculateM34Value(perspective);
    }
    // The angles, the live angles of a tilt drag, the perspective and the transforms they make.
    const SCBElementTilt& tilt() const { return m_tilt; }

    // ---- Eraser ----
    double eraserSize() const { return m_eraseMask.eraserSize(); }
    void setEraserSize(double size) { m_eraseMask.setEraserSize(size); }
    double eraserIntesity() const { return m_eraseMask.eraserIntesity(); }
    void setEraserIntesity(double intensity) { m_eraseMask.setEraserIntesity(intensity); }
    // The brush diameter in the element's own coordinates: eraserSize / xscale.
    double getScaledEreaserSize() const;

    // The live mask the content shows, handed out to be kept (later strokes draw into a copy), and
    // the mask as created, undone to or set from outside. Setting either leaves the undo stack
    // alone; setting the live one installs it.
    const gfx::ImagePtr& highResolutionEraseMaskImage() { return m_eraseMask.highResolutionEraseMaskImage(); }
    void setHighResolutionEraseMaskImage(gfx::ImagePtr image);
    const gfx::ImagePtr& eraseMaskImage() const { return m_eraseMask.eraseMaskImage(); }
    void setEraseMaskImage(gfx::ImagePtr image) { m_eraseMask.setEraseMaskImage(std::move(image)); }
    bool hasErasing() const { return m_eraseMask.hasErasing(); }
    // The masks, the brush, the undo stack and the stroke segments not drawn yet.
    const SCBEraseMask& eraser() const { return m_eraseMask; }
    // The points a mask of the element covers: its content's size, rounded up to whole points.
    gfx::Size eraseMaskPointSize() const;

    // Asked as each stroke of the eraser begins, when set: false leaves the element as it is and
    // draws no stroke (its owner says why), as when a first stroke would take its design past what
    // a design may hold.
    std::function<bool(SCBBaseElementView&)> erasingAllowed;

    // A fresh, fully opaque mask as both masks, pushed onto the undo stack; not installed.
    void createEreasingMask();
    // Installs the image as contentView's mask over (0, 0, ⌈w⌉, ⌈h⌉); none changes nothing. A mask
    // that erases nothing (fully opaque) leaves the content without a mask, which looks the same
    // but keeps the whole shadow.
    void applyEraseMaskImage(const gfx::ImagePtr& image);
    // Installs highResolutionEraseMaskImage again, as applyEraseMaskImage does.
    void switchMask();
    // Restores the mask before the last stroke (needs two masks on the stack).
    void undoLastErase();
    // Refits the installed mask to the content's current bounds.
    void updateEraseMaskAfterOrientationChange();
    // Stops the stroke timer (the editor is closing).
    void invalidate();

    void moveEraserPointerToPoint(gfx::Point point);
    void showEraserPointer();
    // Erase mode only: adds the straight segment from `from` to `to` to the stroke path.
    void moveEraserToPoint(gfx::Point to, gfx::Point from, double eraserSize);
    // The start of a stroke: makes a mask when there is none and records where the touch is.
    void deleteWithoutSwipe(const ui::TouchSet& touches);
    // One stroke step (the timer's action): draws the pending path into the live mask.
    void eraseMask();
    void updateMagnifyingGlass();
    bool isErasingWithSwipe() const { return m_erasingWithSwipe; }

protected:
    // The shared pinch and handle arithmetic behind the public handlers.
    void protectedHandleScalePinchGestureRecognizer(ui::PinchGestureRecognizer& recognizer);
    void protectedRotateAndScalePanGestureRecognizer(ui::PanGestureRecognizer& recognizer);

    // Whether the first selection makes the erase mask, and every end step reinstalls the live
    // mask (the slab-text element answers yes).
    virtual bool wantsEraseMaskOnSelection() const { return false; }

private:
    class GestureDelegate;

    void tiltByDrag(ui::PanGestureRecognizer& recognizer);
    // Scale factor of a gesture step, clamped so the element stays within its scale bounds (grown
    // with the canvas).
    double clampedScaleFactor(double factor) const;
    void stopEraseTimer();

    std::weak_ptr<SCBBaseElementViewDelegate> m_delegate;
    bool m_selected = false;
    std::vector<gfx::Color> m_colors;
    double m_opacity = 0;
    double m_maximumScale = 1.5;
    double m_minimumScale = 0.425;
    double m_scale = 1;
    double m_canvasScale = 1;
    double m_rotationAngle = 0;
    bool m_deletable = false;
    DisplayMode m_viewMode = DisplayMode::Normal;
    // The stroke under way was declined (erasingAllowed): its moves draw nothing.
    bool m_strokeDeclined = false;

    SCBBaseViewPtr m_borderView;
    SCBBaseViewPtr m_mainContentView;
    SCBBaseViewPtr m_contentView;
    SCBBaseViewPtr m_gradientView;
    SCBBaseViewPtr m_eraserPointer;
    ui::ButtonPtr m_rotateAndScaleButton;
    ui::ButtonPtr m_deleteButton;

    std::shared_ptr<GestureDelegate> m_gestureDelegate;
    std::shared_ptr<ui::PanGestureRecognizer> m_panRecognizer;
    std::shared_ptr<ui::PinchGestureRecognizer> m_pinchRecognizer;
    std::shared_ptr<ui::RotationGestureRecognizer> m_rotateRecognizer;
    std::shared_ptr<ui::TapGestureRecognizer> m_doubleTapGestureRecognizer;
    std::shared_ptr<ui::PanGestureRecognizer> m_rotateAndScaleRecognizer;

    // Gesture state.
    double m_snapAngle = 3;
    double m_lastScale = 1;
    double m_firstLength = 0;
    double m_lastScaleForRotateAndScaleButton = 1;
    double m_lastAngle = 0;
    double m_angle = 0;
    gfx::Point m_latestTouchPoint;
    gfx::Point m_centerPoint;
    gfx::Point m_panStartCenter;
    ui::TouchPtr m_latestTouch;

    // Shadow.
    double m_shadowOpacity = 0;
    double m_lastShadowOpacity = 0;
    double m_shadowBlurRadius = 0;
    gfx::Color m_shadowColor = gfx::Color::black();
    gfx::Size m_shadowOffset;

    // Gradient.
    std::optional<gfx::Color> m_gradientStartColor;
    std::optional<gfx::Color> m_gradientEndColor;
    std::vector<gfx::Point> m_gradientPoints;
    double m_gradientFillOpacity = 0;
    std::shared_ptr<ui::GradientLayer> m_gradientLayer;

    SCBElementTilt m_tilt;

    // Eraser.
    SCBEraseMask m_eraseMask;
    bool m_erasingWithSwipe = false;
    core::TimerPtr m_eraseRenderTimer;
};
