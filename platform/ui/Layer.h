#pragma once
// A Layer is one rectangle of the rendered tree: its geometry in its superlayer (bounds, position,
// anchor point, a 3-D transform about the anchor), what it shows (background colour, image
// contents, custom drawing, border, rounded corners), how it joins the layers below (opacity as a
// group, a shadow made from what it drew, a mask layer, clipping its sublayers) and its ordered
// sublayers, of which zPosition decides the drawing order among siblings.
//
// The model values are what setters store; the presentation values are the model values with the
// running animations applied at the clock's time, and are what the Renderer draws and what hit
// testing sees. A layer belongs to at most one superlayer; superlayers own their sublayers.
// Layers are made with std::make_shared (animations keep a weak reference to their layer).

#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/Transform3D.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Forward.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {

// Where image contents sit in the bounds; the names are from the top-left origin.
enum class ContentsGravity {
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    Resize,
    ResizeAspect,
    ResizeAspectFill,
};

// The animatable values of a layer.
struct LayerProperties {
    gfx::Rect bounds;
    gfx::Point position;
    gfx::Point anchorPoint{0.5, 0.5};
    double zPosition = 0;
    gfx::Transform3D transform;
    double opacity = 1;
    gfx::Color backgroundColor = gfx::Color::clear();
    double cornerRadius = 0;
    double borderWidth = 0;
    gfx::Color borderColor = gfx::Color::black();
    gfx::Color shadowColor = gfx::Color::black();
    double shadowOpacity = 0;
    double shadowRadius = 3;
    gfx::Size shadowOffset{0, -3};

    // The map from the layer's bounds coordinates to its superlayer's, as a 4x4 transform.
    gfx::Transform3D transformToSuperlayer() const;
    // The bounding box of the bounds in the superlayer (corners behind the viewer are skipped).
    gfx::Rect frame() const;

    std::optional<AnimationValue> valueForKeyPath(const std::string& keyPath) const;
    bool setValueForKeyPath(const std::string& keyPath, const AnimationValue& value);
};

class LayerDelegate {
public:
    virtual ~LayerDelegate() = default;
    // Custom drawing in the layer's bounds coordinates.
    virtual void drawLayer(Layer&, gfx::Context&) {}
};

// Which values a geometry question is asked about.
enum class LayerTree { Model, Presentation };

class Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    static LayerPtr create() { return std::make_shared<Layer>(); }

    // Geometry.
    const gfx::Rect& bounds() const { return m_model.bounds; }
    void setBounds(const gfx::Rect& bounds) { assign(m_model.bounds, bounds); }
    gfx::Point position() const { return m_model.position; }
    void setPosition(gfx::Point position) { assignPlacement(m_model.position, position); }
    gfx::Point anchorPoint() const { return m_model.anchorPoint; }
    void setAnchorPoint(gfx::Point anchorPoint) { assignPlacement(m_model.anchorPoint, anchorPoint); }
    double zPosition() const { return m_model.zPosition; }
    void setZPosition(double z) { assignPlacement(m_model.zPosition, z); }
    const gfx::Transform3D& transform() const { return m_model.transform; }
    void setTransform(const gfx::Transform3D& t) { assignPlacement(m_model.transform, t); }
    gfx::AffineTransform affineTransform() const { return m_model.transform.affine(); }
    void setAffineTransform(const gfx::AffineTransform& t) {
        assignPlacement(m_model.transform, gfx::Transform3D::fromAffine(t));
    }
    // The bounding box of the transformed bounds in the superlayer. Setting it with an identity
    // transform sets the bounds size and the position; with another transform, a frame of the
    // same size only moves the layer, and a new size scales the bounds by the same factors.
    gfx::Rect frame() const { return m_model.frame(); }
    void setFrame(const gfx::Rect& frame);

    // Appearance.
    double opacity() const { return m_model.opacity; }
    void setOpacity(double opacity) { assign(m_model.opacity, opacity); }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { assign(m_hidden, hidden); }
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks) { assign(m_masksToBounds, masks); }
    gfx::Color backgroundColor() const { return m_model.backgroundColor; }
    void setBackgroundColor(const gfx::Color& color) { assign(m_model.backgroundColor, color); }
    double cornerRadius() const { return m_model.cornerRadius; }
    void setCornerRadius(double radius) { assign(m_model.cornerRadius, radius); }
    double borderWidth() const { return m_model.borderWidth; }
    void setBorderWidth(double width) { assign(m_model.borderWidth, width); }
    gfx::Color borderColor() const { return m_model.borderColor; }
    void setBorderColor(const gfx::Color& color) { assign(m_model.borderColor, color); }

    // Shadow: drawn under the layer from the alpha of everything it drew (or from shadowPath),
    // blurred with a Gaussian of sigma = shadowRadius, offset (+y down).
    gfx::Color shadowColor() const { return m_model.shadowColor; }
    void setShadowColor(const gfx::Color& color) { assign(m_model.shadowColor, color); }
    double shadowOpacity() const { return m_model.shadowOpacity; }
    void setShadowOpacity(double opacity) { assign(m_model.shadowOpacity, opacity); }
    double shadowRadius() const { return m_model.shadowRadius; }
    void setShadowRadius(double radius) { assign(m_model.shadowRadius, radius); }
    gfx::Size shadowOffset() const { return m_model.shadowOffset; }
    void setShadowOffset(gfx::Size offset) { assign(m_model.shadowOffset, offset); }
    const std::optional<gfx::Path>& shadowPath() const { return m_shadowPath; }
    void setShadowPath(std::optional<gfx::Path> path) { assign(m_shadowPath, std::move(path)); }

    // The mask's alpha (its whole rendered tree, placed by its frame in this layer's bounds
    // coordinates) multiplies this layer's result, shadow included; outside the mask is cut.
    const LayerPtr& mask() const { return m_mask; }
    void setMask(LayerPtr mask);

    // Image contents, placed by the gravity; image pixels per point = contentsScale.
    const gfx::ImagePtr& contents() const { return m_contents; }
    void setContents(gfx::ImagePtr image) { assign(m_contents, std::move(image)); }
    ContentsGravity contentsGravity() const { return m_contentsGravity; }
    void setContentsGravity(ContentsGravity gravity) { assign(m_contentsGravity, gravity); }
    double contentsScale() const { return m_contentsScale; }
    void setContentsScale(double scale) { assign(m_contentsScale, scale > 0 ? scale : 1); }
    // Sets contentsScale on this layer, its mask and every sublayer below it.
    void setContentsScaleRecursively(double scale);

    // Rendered into a bitmap at rasterizationScale pixels per point and drawn from it.
    bool shouldRasterize() const { return m_shouldRasterize; }
    void setShouldRasterize(bool rasterize) { assign(m_shouldRasterize, rasterize); }
    double rasterizationScale() const { return m_rasterizationScale; }
    void setRasterizationScale(double scale) { assign(m_rasterizationScale, scale > 0 ? scale : 1); }

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

    // A number that no other layer of this run has, and counters that rise with every change to
    // where the layer sits in its superlayer (position, anchor point, z position, transform, its
    // place among its siblings) and to anything else that changes what it draws. A compositor that
    // keeps pictures of layers compares them.
    uint64_t identifier() const { return m_identifier; }
    uint64_t placementVersion() const { return m_placementVersion; }
    uint64_t contentVersion() const { return m_contentVersion; }
    // A counter that rises with either of those of this layer or of any layer in its tree (its
    // sublayers and masks, all the way down), and when a sublayer comes or goes. Pictures drawn
    // into in place are not counted.
    uint64_t treeVersion() const { return m_treeVersion; }

    // Tree.
    const std::vector<LayerPtr>& sublayers() const { return m_sublayers; }
    Layer* superlayer() const { return m_superlayer; }
    void addSublayer(const LayerPtr& layer);
    // `index` is clamped to 0..count.
    void insertSublayer(const LayerPtr& layer, size_t index);
    void insertSublayerAbove(const LayerPtr& layer, const Layer* sibling);
    void insertSublayerBelow(const LayerPtr& layer, const Layer* sibling);
    void removeFromSuperlayer();
    bool isDescendantOf(const Layer* ancestor) const;

    // Drawing.
    LayerDelegate* delegate() const { return m_delegate; }
    void setDelegate(LayerDelegate* delegate) { m_delegate = delegate; }
    // Marks the layer for redrawing; also raises the process-wide "something changed" flag that
    // a window polls (Renderer::takeNeedsRedraw()).
    void setNeedsDisplay();
    bool needsDisplay() const { return m_needsDisplay; }
    // Custom drawing in bounds coordinates, after the background and contents, before sublayers
    // and the border. By default asks the delegate.
    virtual void drawInContext(gfx::Context& context);

    // Model and presentation values.
    const LayerProperties& model() const { return m_model; }
    LayerProperties presentation() const;
    // The model values, or the presentation values computed into `scratch` (no copy is made for
    // the model or for a layer without animations).
    const LayerProperties& properties(LayerTree tree, LayerProperties& scratch) const;
    std::optional<AnimationValue> valueForKeyPath(const std::string& keyPath) const {
        return m_model.valueForKeyPath(keyPath);
    }
    std::optional<AnimationValue> presentationValueForKeyPath(const std::string& keyPath) const {
        return presentation().valueForKeyPath(keyPath);
    }
    bool setValueForKeyPath(const std::string& keyPath, const AnimationValue& value) {
        changed();
        moved();
        return m_model.setValueForKeyPath(keyPath, value);
    }

    // Animations. Adding under a key that is in use removes the old one (it stops unfinished);
    // an empty key gets a unique one. The animation object is used as given: add it to one
    // layer only. Delegates and stop handlers run on the main run loop's clock timer.
    void addAnimation(const AnimationPtr& animation, std::string key = {});
    AnimationPtr animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    bool hasAnimations() const { return !m_animations.empty(); }
    // Any running animation that asks hit testing to pass this layer by.
    bool blocksUserInteractionNow() const;

    // Coordinates between layers of one tree (through every transform, perspective included).
    // Empty when a point lies behind the viewer or the layers share no root.
    std::optional<gfx::Point> convertPoint(gfx::Point point, const Layer* to,
                                           LayerTree tree = LayerTree::Model) const;
    // The homography from this layer's bounds coordinates to the root of its tree.
    gfx::Homography transformToRoot(LayerTree tree = LayerTree::Model) const;

protected:
    // Counts a change to what the layer draws, or to its place, and raises the renderer's redraw
    // flag (every setter of a drawn value calls one of them).
    void changed();
    void moved();
    template <typename Field, typename Value> void assign(Field& field, Value&& value) {
        field = std::forward<Value>(value);
        changed();
    }
    template <typename Field, typename Value> void assignPlacement(Field& field, Value&& value) {
        field = std::forward<Value>(value);
        moved();
    }

private:
    friend class Animator;
    // Raises the tree version of this layer and of every layer above it (mask owners included).
    void treeChanged();
    void detachFromSuperlayer();
    void stopAnimation(const AnimationPtr& animation, bool finished);

    LayerProperties m_model;
    bool m_hidden = false;
    bool m_masksToBounds = false;
    std::optional<gfx::Path> m_shadowPath;
    LayerPtr m_mask;
    gfx::ImagePtr m_contents;
    ContentsGravity m_contentsGravity = ContentsGravity::Resize;
    double m_contentsScale = 1;
    bool m_shouldRasterize = false;
    double m_rasterizationScale = 1;
    std::string m_name;
    std::vector<LayerPtr> m_sublayers;
    Layer* m_superlayer = nullptr;
    Layer* m_maskOwner = nullptr;
    LayerDelegate* m_delegate = nullptr;
    bool m_needsDisplay = true;
    std::vector<std::pair<std::string, AnimationPtr>> m_animations;
    uint64_t m_nextAnimationKey = 0;
    // This layer's place in the animator's list of animated layers.
    size_t m_animatorSlot = std::numeric_limits<size_t>::max();
    uint64_t m_identifier;
    uint64_t m_placementVersion = 0;
    uint64_t m_contentVersion = 0;
    uint64_t m_treeVersion = 0;
};

} // namespace ui
