#pragma once
// A View is a rectangle of the screen with a layer that shows it, ordered subviews, a layout pass,
// custom drawing, hit testing and touch handling. Geometry is the layer's: the frame is the
// bounding box of the bounds transformed about the centre; setting alpha, frame, centre, bounds,
// transform or background colour inside View::animate(...) animates it (the model value changes at
// once, the layer's presentation moves).
//
// Views are made with std::make_shared (or create()). A superview owns its subviews; a subview
// points up without owning. removeFromSuperview() may destroy the view it is called on.
//
// A view is placed by its frame, or by constraints between anchors (platform/ui/layout) once
// translatesAutoresizingMaskIntoConstraints is off; both kinds mix in one tree. The layout pass
// first runs updateConstraints() where it is needed (subviews before their superview), then lays
// out top down: each view gives the subviews that constraints place their solved frames, then runs
// its own layoutSubviews().

#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/layout/Autoresizing.h"
#include "platform/ui/layout/LayoutGuide.h"

#include <functional>
#include <optional>
#include <vector>

namespace ui {

// How the layer's image contents fill the bounds (an image view's content mode).
enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

class View : public Responder, public LayerDelegate, public std::enable_shared_from_this<View> {
public:
    explicit View(const gfx::Rect& frame = {});
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    static ViewPtr create(const gfx::Rect& frame = {}) { return std::make_shared<View>(frame); }

    const LayerPtr& layer() const { return m_layer; }

    // Geometry (model values).
    gfx::Rect frame() const { return m_layer->frame(); }
    void setFrame(const gfx::Rect& frame);
    const gfx::Rect& bounds() const { return m_layer->bounds(); }
    void setBounds(const gfx::Rect& bounds);
    gfx::Point center() const { return m_layer->position(); }
    void setCenter(gfx::Point center);
    gfx::AffineTransform transform() const { return m_layer->affineTransform(); }
    void setTransform(const gfx::AffineTransform& transform);

    // Appearance.
    double alpha() const { return m_layer->opacity(); }
    void setAlpha(double alpha);
    bool isHidden() const { return m_layer->isHidden(); }
    void setHidden(bool hidden);
    gfx::Color backgroundColor() const { return m_layer->backgroundColor(); }
    void setBackgroundColor(const gfx::Color& color);
    bool clipsToBounds() const { return m_layer->masksToBounds(); }
    void setClipsToBounds(bool clips);
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    virtual void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }

    // Hierarchy. A view added elsewhere leaves its old superview first; adding an ancestor or the
    // view itself is ignored.
    const std::vector<ViewPtr>& subviews() const { return m_subviews; }
    View* superview() const { return m_superview; }
    void addSubview(const ViewPtr& view);
    // `index` is clamped to 0..count.
    void insertSubview(const ViewPtr& view, size_t index);
    void insertSubviewAbove(const ViewPtr& view, const View* sibling);
    void insertSubviewBelow(const ViewPtr& view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    bool isDescendantOfView(const View* view) const;
    // This view or the first descendant (depth first, in subview order) with the tag.
    View* viewWithTag(int tag);
    // The top of this view's tree.
    View* rootView();

    // Coordinates. A null view means the root of this view's tree. Points that a perspective
    // puts behind the viewer come back as they went in.
    gfx::Point convertPointTo(gfx::Point point, const View* view) const;
    gfx::Point convertPointFrom(gfx::Point point, const View* view) const;
    gfx::Rect convertRectTo(const gfx::Rect& rect, const View* view) const;
    gfx::Rect convertRectFrom(const gfx::Rect& rect, const View* view) const;

    // Layout. A view needs layout when it joins a superview, when its bounds size changes, when a
    // subview is added or removed, when a constraint moves a subview, and when asked. A
    // controller's view runs the controller's constraint pass and viewWillLayoutSubviews before
    // its layoutSubviews, and viewDidLayoutSubviews after.
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    // Brings the constraints of this view's tree up to date, then lays out this view if needed and
    // its subviews, top down.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}

    // Placing by frame. When its bounds size changes, a view that autoresizes its subviews (the
    // default) moves and sizes those placed by frame by their masks; see Autoresizing.h.
    AutoresizingMask autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(AutoresizingMask mask);
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool autoresizes);
    // On (the default), the view keeps the frame it is given and constraints see it as fixed there
    // (or following its superview by its mask). Off, constraints place it.
    bool translatesAutoresizingMaskIntoConstraints() const { return m_translatesAutoresizingMask; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates);

    // Auto-layout anchors (see platform/ui/layout/LayoutConstraint.h).
    LayoutXAxisAnchor leftAnchor() { return {LayoutItem(*this), LayoutAttribute::Left}; }
    LayoutXAxisAnchor rightAnchor() { return {LayoutItem(*this), LayoutAttribute::Right}; }
    LayoutXAxisAnchor centerXAnchor() { return {LayoutItem(*this), LayoutAttribute::CenterX}; }
    LayoutYAxisAnchor topAnchor() { return {LayoutItem(*this), LayoutAttribute::Top}; }
    LayoutYAxisAnchor bottomAnchor() { return {LayoutItem(*this), LayoutAttribute::Bottom}; }
    LayoutYAxisAnchor centerYAnchor() { return {LayoutItem(*this), LayoutAttribute::CenterY}; }
    LayoutDimension widthAnchor() { return {LayoutItem(*this), LayoutAttribute::Width}; }
    LayoutDimension heightAnchor() { return {LayoutItem(*this), LayoutAttribute::Height}; }
    // The bounds less the safe-area insets, and that less the layout margins.
    LayoutGuide safeAreaLayoutGuide() { return {*this, LayoutItem::Guide::SafeArea}; }
    LayoutGuide layoutMarginsGuide() { return {*this, LayoutItem::Guide::Margins}; }
    // The active constraints installed on this view (the nearest common ancestor of their views).
    const std::vector<LayoutConstraintPtr>& constraints() const;

    // The constraint pass: updateConstraints() runs once for every new view and again after
    // setNeedsUpdateConstraints(), before the layout pass that follows.
    void setNeedsUpdateConstraints();
    bool needsUpdateConstraints() const { return m_needsUpdateConstraints; }
    // Runs the pending updateConstraints() of this view's subtree, subviews first.
    void updateConstraintsIfNeeded();

    // Size. intrinsicContentSize is the size the content wants on its own (kNoIntrinsicMetric for
    // a dimension it has no opinion on); sizeThatFits is the size that best fits the content
    // within `size` (by default the current size); sizeToFit resizes the frame to it, keeping the
    // origin. A view whose intrinsic size changes calls invalidateIntrinsicContentSize().
    // Constraints keep a view placed by them at least its intrinsic size with the
    // compression-resistance priority of each axis and at most that with its hugging priority.
    static constexpr double kNoIntrinsicMetric = -1;
    virtual gfx::Size intrinsicContentSize() const { return {kNoIntrinsicMetric, kNoIntrinsicMetric}; }
    virtual gfx::Size sizeThatFits(gfx::Size size) const;
    void sizeToFit();
    void invalidateIntrinsicContentSize();
    LayoutPriority contentHuggingPriority(LayoutAxis axis) const;
    void setContentHuggingPriority(LayoutPriority priority, LayoutAxis axis);
    LayoutPriority contentCompressionResistancePriority(LayoutAxis axis) const;
    void setContentCompressionResistancePriority(LayoutPriority priority, LayoutAxis axis);

    // Safe area: how far the insets of the top view of the tree (the window's) reach into this
    // view from each edge. A top view has none unless it is a Window.
    virtual gfx::EdgeInsets safeAreaInsets() const;
    // 8 points on every side unless set; the margins guide adds them to the safe-area insets.
    gfx::EdgeInsets layoutMargins() const;
    void setLayoutMargins(const gfx::EdgeInsets& margins);

    // A view that scrolls its subviews returns its content size here and takes the size that
    // constraints between its edges and its content decide; seen from its content, its edges are
    // those of the content area. Other views return nothing.
    virtual std::optional<gfx::Size> layoutContentSize() const { return std::nullopt; }
    virtual void setLayoutContentSize(gfx::Size) {}

    // The tint colour: this view's own, else its superview's, else the system tint. Views that
    // draw with it repaint in tintColorDidChange(), which runs for this view and every descendant
    // that inherits the colour whenever the colour they see may have changed.
    gfx::Color tintColor() const;
    void setTintColor(std::optional<gfx::Color> color);
    // The colour set on this view itself, if any.
    const std::optional<gfx::Color>& ownTintColor() const { return m_tintColor; }
    virtual void tintColorDidChange() {}

    // Drawing. drawRect is called with the context in bounds coordinates, clipped to the bounds,
    // after the background colour.
    void setNeedsDisplay() { m_layer->setNeedsDisplay(); }
    virtual void drawRect(gfx::Context& context, const gfx::Rect& rect);

    // Hit testing in this view's bounds coordinates, on the presentation values. Hidden views,
    // views with alpha below 0.01, views without user interaction and views whose layer runs an
    // animation that blocks interaction are passed by; subviews are asked front to back.
    virtual View* hitTest(gfx::Point point, const Event* event = nullptr);
    virtual bool pointInside(gfx::Point point, const Event* event = nullptr) const;

    // Whether a gesture that a recogniser of an ancestor is about to recognise, from a touch that
    // began on this view, must fail instead: controls keep the gestures that overlap their own
    // action (a single tap on a button, a drag along a slider's thumb) so their action wins.
    virtual bool preventsGestureRecognizer(const GestureRecognizer&, const Touch&) const { return false; }

    // Gesture recognisers attached to this view, in the order added.
    const std::vector<GestureRecognizerPtr>& gestureRecognizers() const { return m_gestureRecognizers; }
    void addGestureRecognizer(const GestureRecognizerPtr& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);

    Responder* nextResponder() const override;

    // The screen controller whose view this is, if any.
    ViewController* viewController() const { return m_viewController; }

    // Makes the first responder resign when it is this view or lies inside it (a removed view's
    // first responder is made to resign as well); with `force` it is not asked whether it may.
    // True when no first responder is left inside this view.
    bool endEditing(bool force);

    // Block animations; see ViewAnimation.h.
    static void animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {}) {
        ViewAnimation::animate(duration, 0, AnimationOptions::None, animations, std::move(completion));
    }
    static void animate(double duration, double delay, AnimationOptions options,
                        const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {}) {
        ViewAnimation::animate(duration, delay, options, animations, std::move(completion));
    }
    static void animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity,
                                  AnimationOptions options, const std::function<void()>& animations,
                                  std::function<void(bool finished)> completion = {}) {
        ViewAnimation::animateWithSpring(duration, delay, dampingRatio, initialVelocity, options, animations,
                                         std::move(completion));
    }

protected:
    // For subclasses with a layer of their own kind (gradient, shape).
    View(const gfx::Rect& frame, LayerPtr layer);

    // Installs constraints; the base does nothing. Runs in the constraint pass (see above).
    virtual void updateConstraints() {}
    // For a view whose own safe-area insets change (a window): lays the tree out again.
    void safeAreaInsetsDidChange();

    virtual void didAddSubview(View*) {}
    virtual void willRemoveSubview(View*) {}
    virtual void willMoveToSuperview(View*) {}
    virtual void didMoveToSuperview() {}

private:
    friend class ViewController;
    void drawLayer(Layer& layer, gfx::Context& context) override;
    // Sets a layer value, recording an animation from the old value when inside an animation block.
    void changeAnimatable(std::initializer_list<const char*> keyPaths, const std::function<void()>& apply);
    void detach();
    void layoutSubtreeIfNeeded();
    // Sets the subtree flag on this view and every view above it that lacks it.
    void markSubtreeNeedsLayout();
    // Auto-layout's part of hierarchy changes and of the layout pass (ViewLayout.cpp).
    void layoutWillLeaveSuperview();
    void layoutDidJoinSuperview();
    void resizeSubviews(gfx::Size oldSize);
    // The frame as layout sees it: the bounds size about the centre, the transform left out, so
    // that placing a turned or scaled view keeps its transform.
    gfx::Rect layoutFrame() const;
    void setLayoutFrame(const gfx::Rect& frame);
    void applyConstraintLayout();
    void markConstraintsChanged();
    void frameDidChange();
    ViewLayoutState& layoutState();
    LayoutEngine* syncedLayoutEngine();
    friend class LayoutConstraint;
    friend class LayoutEngine;
    void notifyTintChange();

    LayerPtr m_layer;
    std::vector<ViewPtr> m_subviews;
    View* m_superview = nullptr;
    ViewController* m_viewController = nullptr;
    std::vector<GestureRecognizerPtr> m_gestureRecognizers;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    std::optional<gfx::Color> m_tintColor;
    int m_tag = 0;
    bool m_userInteractionEnabled = true;
    bool m_needsLayout = true;
    // Some view of this tree needs layout (set on every view from it up to the top): the layout
    // pass leaves the rest of the tree alone.
    bool m_subtreeNeedsLayout = true;
    bool m_needsUpdateConstraints = true;
    bool m_subtreeNeedsUpdateConstraints = true;
    bool m_translatesAutoresizingMask = true;
    bool m_autoresizesSubviews = true;
    bool m_intrinsicSizeChanged = true;
    bool m_layoutEngineNeedsSync = false; // on the top view of a tree
    int m_layoutRecords = 0;              // layout engines that hold this view's frame
    AutoresizingMask m_autoresizingMask = AutoresizingMask::None;
    std::unique_ptr<ViewLayoutState> m_layoutState;
};

} // namespace ui
