#pragma once
// A Context draws into a bitmap through Cairo: a size in points, a scale (pixels per point) and an
// opaque flag. User space starts with the origin at the top left, y down, in points. State (colours,
// line settings, transform, clip, global alpha, blend mode) is saved and restored as a stack.
//
// cairo() is open to other modules that draw with Cairo directly (glyphs, for one): they should
// call applyFillSource() first so the fill colour and global alpha hold, and leave the Cairo state
// as they found it (cairo_save/cairo_restore).

#include "platform/core/Error.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/BlendMode.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Gradient.h"
#include "platform/gfx/Path.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace gfx {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class Opaque { No, Yes };

// How images are sampled when drawn larger or smaller.
enum class InterpolationQuality { None, Low, Default, High };

class Context {
public:
    // A context over a new bitmap of ceil(size * scale) pixels. Transparent unless opaque, in which
    // case it starts black and its images have alpha 255 everywhere.
    [[nodiscard]] static core::Result<std::unique_ptr<Context>> create(Size size, double scale = 1,
                                                                       Opaque opaque = Opaque::No);
    // A context drawing into an existing image's pixels, in its points (its scale applied).
    static std::unique_ptr<Context> forImage(const ImagePtr& target);
    // The same, confined to `region` of the stored pixels: drawing outside it is clipped away, and
    // only the region counts as changed when the context ends.
    static std::unique_ptr<Context> forImage(const ImagePtr& target, const IntRect& region);

    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    cairo_t* cairo() const { return m_cr; }
    Size size() const { return m_size; }
    double scale() const { return m_scale; }
    bool isOpaque() const { return m_opaque; }
    // The bitmap drawn into (shared, not a copy).
    const ImagePtr& target() const { return m_target; }
    // A snapshot of the pixels drawn so far, with the context's scale.
    [[nodiscard]] core::Result<ImagePtr> makeImage() const;

    // State
    void save();
    void restore();
    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    Color fillColor() const { return m_state.fill; }
    Color strokeColor() const { return m_state.stroke; }
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setMiterLimit(double limit);
    // Alternating on/off lengths starting `phase` into the pattern; empty turns dashing off.
    void setLineDash(double phase, const std::vector<double>& lengths);
    // Global alpha, 0..1, multiplied into everything drawn.
    void setAlpha(double alpha);
    double alpha() const { return m_state.alpha; }
    void setBlendMode(BlendMode mode);
    BlendMode blendMode() const { return m_state.blend; }
    void setInterpolationQuality(InterpolationQuality quality) { m_state.interpolation = quality; }
    void setShouldAntialias(bool antialias);

    // A transparency layer: what is drawn between begin and end goes into a transparent layer the
    // size of the clip, at the context's own resolution, which end then composites with the global
    // alpha and blend mode that held at begin. Inside, drawing starts at alpha 1 in the normal blend
    // mode, so destination blend modes act on the layer's pixels only (a knock-out). Layers nest;
    // states saved inside a layer and not restored are restored at its end.
    void beginTransparencyLayer();
    void endTransparencyLayer();

    // Transform of user space (points); the device scale stays underneath.
    void translate(double tx, double ty);
    void scaleBy(double sx, double sy);
    void rotate(double angle);
    void concat(const AffineTransform& t);
    // User space to points of the context.
    AffineTransform ctm() const;

    // Current path
    void beginPath();
    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point c1, Point c2, Point end);
    void quadCurveTo(Point control, Point end);
    void closePath();
    void addRect(const Rect& r);
    void addRoundedRect(const Rect& r, const CornerRadii& radii);
    void addEllipse(const Rect& r);
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void addPath(const Path& path);
    // Fill, stroke and clip consume the current path.
    void fillPath(FillRule rule = FillRule::Winding);
    void strokePath();
    void clip(FillRule rule = FillRule::Winding);

    // Conveniences that leave the current path empty.
    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    void fillEllipse(const Rect& r);
    void strokeEllipse(const Rect& r);
    // Makes the rectangle transparent (ignores blend mode and alpha).
    void clearRect(const Rect& r);
    void clipToRect(const Rect& r);
    Rect clipBoundingBox() const;

    // Paints the gradient within the current clip; the current path is left as it was.
    void drawLinearGradient(const Gradient& gradient, Point start, Point end,
                            GradientExtend extend = GradientExtend::Both);
    void drawRadialGradient(const Gradient& gradient, Point startCenter, double startRadius, Point endCenter,
                            double endRadius, GradientExtend extend = GradientExtend::Both);
    // Draws the image upright (its orientation applied) stretched into the rectangle.
    void drawImage(const Image& image, const Rect& rect);
    // Fills the clip with the fill colour.
    void fillClip();

    // Sets the Cairo source to the fill colour at the global alpha.
    void applyFillSource();
    void applyStrokeSource();

private:
    Context(ImagePtr target, cairo_t* cr, Size size, double scale, bool opaque);
    void paintSource();
    void replacePath(const Path& path);
    // Paints the pattern (and releases it) at the global alpha, inside `clipFirst`'s extra clip.
    void paintPattern(cairo_pattern_t* pattern, const std::function<void()>& clipFirst);

    struct State {
        Color fill = Color::black();
        Color stroke = Color::black();
        double alpha = 1;
        BlendMode blend = BlendMode::Normal;
        InterpolationQuality interpolation = InterpolationQuality::Default;
    };

    ImagePtr m_target;
    std::optional<IntRect> m_region; // the part of the target it may change; all when none
    cairo_t* m_cr;
    Size m_size;
    double m_scale;
    bool m_opaque;
    State m_state;
    std::vector<State> m_saved;
    struct TransparencyLayer {
        State composite;   // the alpha and blend mode the layer is composited with
        size_t savedDepth; // m_saved's size inside the layer
    };
    std::vector<TransparencyLayer> m_layers;
};

// The Cairo operator of a blend mode.
int cairoOperator(BlendMode mode);

} // namespace gfx
