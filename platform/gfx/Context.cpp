/*
 * Draws through a Cairo context into an Image's surface, measured in points with the device scale
 * set first underneath every user transform. Fill and stroke colours, global alpha, blend mode and
 * interpolation live in m_state. Line settings, transform and clip live only in Cairo's state.
 * save and restore push and pop both together, so the two stacks stay in step. Transparency layers
 * record m_saved's depth so their end can unwind to it. Paths are built in Cairo directly or
 * appended from Path objects. Patterns are painted through paintPattern, which keeps the caller's
 * current path. Destroying a Context marks the target, or only its region, as changed.
 */
#include "platform/gfx/Context.h"

#include "platform/gfx/Image.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace gfx {

// Callers cast the int back to cairo_operator_t; any value not listed falls back to OVER.
int cairoOperator(BlendMode mode) {
    switch (mode) {
    case BlendMode::Normal:
        return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply:
        return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen:
        return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay:
        return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Darken:
        return CAIRO_OPERATOR_DARKEN;
    case BlendMode::Lighten:
        return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::ColorDodge:
        return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::ColorBurn:
        return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::SoftLight:
        return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::HardLight:
        return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::Difference:
        return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::Exclusion:
        return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::Hue:
        return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::Saturation:
        return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::Color:
        return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::Luminosity:
        return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case BlendMode::Clear:
        return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Copy:
        return CAIRO_OPERATOR_SOURCE;
    case BlendMode::SourceIn:
        return CAIRO_OPERATOR_IN;
    case BlendMode::SourceOut:
        return CAIRO_OPERATOR_OUT;
    case BlendMode::SourceAtop:
        return CAIRO_OPERATOR_ATOP;
    case BlendMode::DestinationOver:
        return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::DestinationIn:
        return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::DestinationOut:
        return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::DestinationAtop:
        return CAIRO_OPERATOR_DEST_ATOP;
    case BlendMode::XOR:
        return CAIRO_OPERATOR_XOR;
    case BlendMode::PlusLighter:
        return CAIRO_OPERATOR_ADD;
    }
    return CAIRO_OPERATOR_OVER;
}

namespace {
Path rectPath(const Rect& r) {
    Path p;
    p.addRect(r);
    return p;
}

Path ellipsePath(const Rect& r) {
    Path p;
    p.addEllipse(r);
    return p;
}
} // namespace

core::Result<std::unique_ptr<Context>> Context::create(Size size, double scale, Opaque opaque) {
    // The negated comparisons also reject NaN, because NaN fails every comparison.
    if (!(scale > 0) || !std::isfinite(scale))
        return core::platformError(1, "Context scale must be positive");
    if (!(size.width > 0) || !(size.height > 0) || !std::isfinite(size.width) || !std::isfinite(size.height))
        return core::platformError(1, "Context size must be positive");
    // The small subtraction keeps rounding noise from adding a pixel. A product of 100.0000000001
    // still gives 100 pixels, while 100.3 gives 101.
    double pw = std::ceil(size.width * scale - 1e-9), ph = std::ceil(size.height * scale - 1e-9);
    if (pw > kMaxImageDimension || ph > kMaxImageDimension)
        return core::platformError(1, "Context is too large");
    auto image = Image::create(static_cast<int>(pw), static_cast<int>(ph), scale);
    if (!image) return image.error();
    cairo_t* cr = cairo_create((*image)->surface());
    // The black start makes opaque contexts' premultiplied pixels equal the drawn colours, which
    // is what makeImage's alpha fix relies on.
    if (opaque == Opaque::Yes) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    // The scale is applied once, beneath every later user transform; ctm divides it back out.
    cairo_scale(cr, scale, scale);
    return std::unique_ptr<Context>(new Context(*image, cr, size, scale, opaque == Opaque::Yes));
}

std::unique_ptr<Context> Context::forImage(const ImagePtr& target) {
    cairo_t* cr = cairo_create(target->surface());
    cairo_scale(cr, target->scale(), target->scale());
    Size size(target->pixelWidth() / target->scale(), target->pixelHeight() / target->scale());
    return std::unique_ptr<Context>(new Context(target, cr, size, target->scale(), false));
}

std::unique_ptr<Context> Context::forImage(const ImagePtr& target, const IntRect& region) {
    auto context = forImage(target);
    // The region is cut to the image, so m_region never reaches outside its pixels.
    const IntRect r = region.intersection({0, 0, target->pixelWidth(), target->pixelHeight()});
    context->m_region = r;
    cairo_t* cr = context->m_cr;
    cairo_save(cr);
    // Cairo stores path points in device space when they are added, so the rectangle is in pixels.
    // The path survives cairo_restore because the path is not part of Cairo's saved state. The
    // clip is made before any save, so no restore removes it.
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_restore(cr);
    cairo_clip(cr);
    return context;
}

Context::Context(ImagePtr target, cairo_t* cr, Size size, double scale, bool opaque)
    : m_target(std::move(target))
    , m_cr(cr)
    , m_size(size)
    , m_scale(scale)
    , m_opaque(opaque) {}

Context::~Context() {
    cairo_destroy(m_cr);
    // What was drawn may have been shown before.
    if (m_target && m_region)
        m_target->markDirty(*m_region);
    else if (m_target)
        m_target->markDirty();
}

core::Result<ImagePtr> Context::makeImage() const {
    // The flush makes pending Cairo drawing reach the pixels before they are copied.
    cairo_surface_flush(m_target->surface());
    auto copy = m_target->copy();
    if (!copy) return copy.error();
    if (m_opaque) {
        // Premultiplied colour over the black start is the colour itself; only alpha needs fixing.
        ImagePtr img = *copy;
        for (int y = 0; y < img->pixelHeight(); ++y) {
            uint32_t* r = img->row(y);
            for (int x = 0; x < img->pixelWidth(); ++x)
                r[x] |= 0xff000000u;
        }
        // The pixels were written directly, so the copy is marked changed.
        img->markDirty();
    }
    return copy;
}

void Context::save() {
    cairo_save(m_cr);
    // Cairo's state and m_state are pushed together, so restore can pop both as one.
    m_saved.push_back(m_state);
}

void Context::restore() {
    // Unbalanced restores are ignored, as the drawing APIs do, also at the start of a layer.
    if (m_saved.empty() || (!m_layers.empty() && m_saved.size() <= m_layers.back().savedDepth)) return;
    cairo_restore(m_cr);
    m_state = m_saved.back();
    m_saved.pop_back();
}

void Context::beginTransparencyLayer() {
    // The state is captured before alpha and blend are reset, so the end composites with what held
    // at begin.
    const State composite = m_state;
    save();
    m_layers.push_back({composite, m_saved.size()});
    // Pushing the group after save places pop_group between the restores of inner states and the
    // restore of the layer's own save.
    cairo_push_group(m_cr);
    // setBlendMode also resets the Cairo operator inside the group.
    setAlpha(1);
    setBlendMode(BlendMode::Normal);
}

void Context::endTransparencyLayer() {
    if (m_layers.empty()) return;
    const TransparencyLayer layer = m_layers.back();
    while (m_saved.size() > layer.savedDepth)
        restore();
    cairo_pattern_t* group = cairo_pop_group(m_cr);
    m_layers.pop_back();
    // With the layer popped, this restore passes the depth check and puts back m_state as it was
    // at begin.
    restore();
    // A Cairo-only save keeps the composite operator and source out of m_state and out of later
    // drawing.
    cairo_save(m_cr);
    cairo_set_operator(m_cr, static_cast<cairo_operator_t>(cairoOperator(layer.composite.blend)));
    cairo_set_source(m_cr, group);
    if (layer.composite.alpha >= 1)
        cairo_paint(m_cr);
    else
        cairo_paint_with_alpha(m_cr, layer.composite.alpha);
    cairo_restore(m_cr);
    cairo_pattern_destroy(group);
}

void Context::setFillColor(const Color& c) {
    // Colours are sent to Cairo only when filling or stroking, so a later setAlpha still applies
    // to them.
    m_state.fill = c;
}
void Context::setStrokeColor(const Color& c) {
    m_state.stroke = c;
}
void Context::setLineWidth(double w) {
    // Negative widths become 0.
    cairo_set_line_width(m_cr, std::max(0.0, w));
}

void Context::setLineCap(LineCap cap) {
    cairo_set_line_cap(m_cr, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                             : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                      : CAIRO_LINE_CAP_BUTT);
}

void Context::setLineJoin(LineJoin join) {
    cairo_set_line_join(m_cr, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                              : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                        : CAIRO_LINE_JOIN_MITER);
}

void Context::setMiterLimit(double limit) {
    cairo_set_miter_limit(m_cr, limit);
}

void Context::setLineDash(double phase, const std::vector<double>& lengths) {
    // Cairo rejects negative lengths and an all-zero pattern; both mean "no dash".
    bool usable = !lengths.empty();
    double total = 0;
    for (double l : lengths) {
        // !(l >= 0) also catches NaN. Examples: {0, 0} totals 0 and {4, -1} has a negative length;
        // both turn dashing off.
        if (!(l >= 0)) usable = false;
        total += l;
    }
    if (!usable || total <= 0) {
        cairo_set_dash(m_cr, nullptr, 0, 0);
        return;
    }
    cairo_set_dash(m_cr, lengths.data(), static_cast<int>(lengths.size()), phase);
}

void Context::setAlpha(double alpha) {
    m_state.alpha = std::clamp(alpha, 0.0, 1.0);
}

void Context::setBlendMode(BlendMode mode) {
    m_state.blend = mode;
    // The operator belongs to Cairo's saved state, and m_state.blend is saved beside it, so the
    // two match after any restore.
    cairo_set_operator(m_cr, static_cast<cairo_operator_t>(cairoOperator(mode)));
}

void Context::setShouldAntialias(bool antialias) {
    cairo_set_antialias(m_cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void Context::translate(double tx, double ty) {
    cairo_translate(m_cr, tx, ty);
}
void Context::scaleBy(double sx, double sy) {
    cairo_scale(m_cr, sx, sy);
}
void Context::rotate(double angle) {
    cairo_rotate(m_cr, angle);
}

void Context::concat(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(m_cr, &m);
}

AffineTransform Context::ctm() const {
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    // Cairo's matrix includes the device scale, and the 1 / m_scale factor removes it. With scale
    // 2 and no other transform, xx is 2 and the result is the identity.
    return AffineTransform(m.xx, m.yx, m.xy, m.yy, m.x0, m.y0)
        .concatenating(AffineTransform::scale(1 / m_scale, 1 / m_scale));
}

void Context::beginPath() {
    cairo_new_path(m_cr);
}
void Context::moveTo(Point p) {
    cairo_move_to(m_cr, p.x, p.y);
}

void Context::lineTo(Point p) {
    // A line with no current point starts a subpath at its end point instead.
    if (cairo_has_current_point(m_cr))
        cairo_line_to(m_cr, p.x, p.y);
    else
        cairo_move_to(m_cr, p.x, p.y);
}

void Context::curveTo(Point c1, Point c2, Point end) {
    // A curve with no current point starts at its first control point.
    if (!cairo_has_current_point(m_cr)) cairo_move_to(m_cr, c1.x, c1.y);
    cairo_curve_to(m_cr, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}

void Context::quadCurveTo(Point control, Point end) {
    double x, y;
    if (!cairo_has_current_point(m_cr)) cairo_move_to(m_cr, control.x, control.y);
    cairo_get_current_point(m_cr, &x, &y);
    Point start(x, y);
    // The quadratic is raised to a cubic with control points two-thirds of the way toward its
    // control point. Start (0,0), control (3,3) and end (6,0) give c1 = (2,2) and c2 = (4,2).
    Point c1 = start + (control - start) * (2.0 / 3), c2 = end + (control - end) * (2.0 / 3);
    cairo_curve_to(m_cr, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}

void Context::closePath() {
    cairo_close_path(m_cr);
}

void Context::addRect(const Rect& r) {
    rectPath(r).appendTo(m_cr);
}

void Context::addRoundedRect(const Rect& r, const CornerRadii& radii) {
    Path p;
    p.addRoundedRect(r, radii);
    p.appendTo(m_cr);
}

void Context::addEllipse(const Rect& r) {
    ellipsePath(r).appendTo(m_cr);
}

void Context::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    Path p;
    // If a subpath is open, the arc is joined to its current point instead of starting a new
    // subpath.
    const bool open = cairo_has_current_point(m_cr);
    if (open) {
        double x, y;
        cairo_get_current_point(m_cr, &x, &y);
        p.moveTo({x, y}); // so the arc is joined by a line; this move itself is not replayed
    }
    p.addArc(center, radius, startAngle, endAngle, clockwise);
    p.appendTo(m_cr, open ? 1 : 0);
}

void Context::addPath(const Path& path) {
    path.appendTo(m_cr);
}

void Context::applyFillSource() {
    const Color& c = m_state.fill;
    // The colour's clamped alpha is multiplied by the global alpha: 0.8 at a global alpha of 0.5
    // gives 0.4.
    cairo_set_source_rgba(m_cr, c.red, c.green, c.blue, std::clamp(c.alpha, 0.0, 1.0) * m_state.alpha);
}

void Context::applyStrokeSource() {
    const Color& c = m_state.stroke;
    cairo_set_source_rgba(m_cr, c.red, c.green, c.blue, std::clamp(c.alpha, 0.0, 1.0) * m_state.alpha);
}

static void setFillRule(cairo_t* cr, FillRule rule) {
    cairo_set_fill_rule(cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

void Context::fillPath(FillRule rule) {
    applyFillSource();
    setFillRule(m_cr, rule);
    // cairo_fill consumes the current path.
    cairo_fill(m_cr);
}

void Context::strokePath() {
    applyStrokeSource();
    cairo_stroke(m_cr);
}

void Context::clip(FillRule rule) {
    setFillRule(m_cr, rule);
    // Clipping needs no source; it intersects the clip with the current path and consumes the
    // path.
    cairo_clip(m_cr);
}

void Context::replacePath(const Path& path) {
    // The earlier path is discarded, so the convenience calls draw only their own shape.
    cairo_new_path(m_cr);
    path.appendTo(m_cr);
}

void Context::fillRect(const Rect& r) {
    replacePath(rectPath(r));
    fillPath();
}
void Context::strokeRect(const Rect& r) {
    replacePath(rectPath(r));
    strokePath();
}
void Context::fillEllipse(const Rect& r) {
    replacePath(ellipsePath(r));
    fillPath();
}
void Context::strokeEllipse(const Rect& r) {
    replacePath(ellipsePath(r));
    strokePath();
}
void Context::clipToRect(const Rect& r) {
    replacePath(rectPath(r));
    cairo_clip(m_cr);
}

void Context::clearRect(const Rect& r) {
    // The CLEAR operator is scoped by Cairo's save, so m_state and later drawing keep their blend
    // mode.
    cairo_save(m_cr);
    replacePath(rectPath(r));
    cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

Rect Context::clipBoundingBox() const {
    double x0, y0, x1, y1;
    // The extents are measured in the current user space.
    cairo_clip_extents(m_cr, &x0, &y0, &x1, &y1);
    return Rect::fromEdges(x0, y0, x1, y1);
}

void Context::paintSource() {
    // The global alpha is applied here because pattern sources do not carry it.
    if (m_state.alpha >= 1)
        cairo_paint(m_cr);
    else
        cairo_paint_with_alpha(m_cr, m_state.alpha);
}

void Context::fillClip() {
    applyFillSource();
    // The global alpha is already in the source colour, so a plain paint is used.
    cairo_paint(m_cr); // painting leaves the current path alone
}

void Context::paintPattern(cairo_pattern_t* pattern, const std::function<void()>& clipFirst) {
    // The extra clip builds paths of its own; the caller's current path is put back afterwards.
    cairo_path_t* path = cairo_copy_path(m_cr);
    // Cairo's save makes the extra clip and the pattern source last only for this paint.
    cairo_save(m_cr);
    if (clipFirst) clipFirst();
    cairo_set_source(m_cr, pattern);
    paintSource();
    cairo_restore(m_cr);
    // The pattern is released here, so callers hand over the reference they created.
    cairo_pattern_destroy(pattern);
    cairo_new_path(m_cr);
    // The saved path is put back after the restore, because clipFirst may have replaced it with
    // its own.
    cairo_append_path(m_cr, path);
    cairo_path_destroy(path);
}

namespace {
void addStops(cairo_pattern_t* p, const Gradient& g) {
    // Stop locations are clamped to 0..1; colours are passed as they are.
    for (const GradientStop& s : g.stops())
        cairo_pattern_add_color_stop_rgba(p, std::clamp(s.location, 0.0, 1.0), s.color.red, s.color.green,
                                          s.color.blue, s.color.alpha);
}

// Clips to the half-plane on one side of the line through `at`, perpendicular to `dir`
// (`keepForward`: the side `dir` points to).
void clipHalfPlane(cairo_t* cr, Point at, Point dir, bool keepForward) {
    double len = dir.length();
    // When start equals end there is no direction, so nothing extra is clipped.
    if (len == 0) return;
    Point d = dir / len, n(-d.y, d.x);
    const double big = 1e6;
    Point a = at + n * big, b = at - n * big;
    // The quad spans 1e6 user units along the line and 1e6 to one side. Example: at (0,0) with dir
    // (10,0), keeping the forward side gives the rectangle from x = 0 to x = 1e6, spanning y from
    // -1e6 to 1e6.
    Point off = d * (keepForward ? big : -big);
    cairo_new_path(cr);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_line_to(cr, b.x + off.x, b.y + off.y);
    cairo_line_to(cr, a.x + off.x, a.y + off.y);
    cairo_close_path(cr);
    cairo_clip(cr);
}
} // namespace

void Context::drawLinearGradient(const Gradient& g, Point start, Point end, GradientExtend extend) {
    if (g.stops().empty()) return;
    cairo_pattern_t* p = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    addStops(p, g);
    // Every extend except None pads. The one-sided modes then clip away the padding they do not
    // want.
    cairo_pattern_set_extend(p, extend == GradientExtend::None ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
    const Point dir = end - start;
    paintPattern(p, [&] {
        // AfterEnd keeps the side past start, dropping the padding before it. BeforeStart keeps
        // the side behind end, dropping the padding after it.
        if (extend == GradientExtend::AfterEnd) clipHalfPlane(m_cr, start, dir, true);
        if (extend == GradientExtend::BeforeStart) clipHalfPlane(m_cr, end, dir, false);
    });
}

void Context::drawRadialGradient(const Gradient& g, Point c0, double r0, Point c1, double r1,
                                 GradientExtend extend) {
    if (g.stops().empty()) return;
    cairo_pattern_t* p =
        cairo_pattern_create_radial(c0.x, c0.y, std::max(0.0, r0), c1.x, c1.y, std::max(0.0, r1));
    addStops(p, g);
    cairo_pattern_set_extend(p, extend == GradientExtend::None ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
    // One-sided extension: outside the start circle only (AfterEnd) or inside the end circle only
    // (BeforeStart), which is exact for the usual nested circles.
    paintPattern(p, [&] {
        if (extend == GradientExtend::AfterEnd && r0 > 0) {
            cairo_new_path(m_cr);
            cairo_rectangle(m_cr, -1e6, -1e6, 2e6, 2e6);
            // Traced the opposite way and filled even-odd, the start circle becomes a hole in the
            // large rectangle. With r0 = 0 there is nothing to remove, so no clip is made.
            cairo_arc_negative(m_cr, c0.x, c0.y, r0, 0, -2 * M_PI);
            cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_clip(m_cr);
        } else if (extend == GradientExtend::BeforeStart) {
            cairo_new_path(m_cr);
            cairo_arc(m_cr, c1.x, c1.y, std::max(0.0, r1), 0, 2 * M_PI);
            cairo_clip(m_cr);
        }
    });
}

namespace {
// The transform that takes the unit square of the upright image to its stored pixels.
cairo_matrix_t orientationMatrix(const Image& image, const Rect& r) {
    // Map upright unit coordinates (u, v) in [0,1]^2 to stored pixel coordinates.
    double w = image.pixelWidth(), h = image.pixelHeight();
    // (u, v) -> stored (sx, sy) as an affine in unit space, then scaled by (w, h).
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0; // sx = a u + c v + e, sy = b u + d v + f
    // Example: Down gives sx = 1 - u and sy = 1 - v, so the upright top left is read from the
    // stored bottom right. Left gives sx = 1 - v and sy = u.
    switch (image.orientation()) {
    case ImageOrientation::Up:
        break;
    case ImageOrientation::Down:
        a = -1;
        d = -1;
        e = 1;
        f = 1;
        break;
    case ImageOrientation::Left:
        a = 0;
        b = 1;
        c = -1;
        d = 0;
        e = 1;
        break; // shown turned anticlockwise
    case ImageOrientation::Right:
        a = 0;
        b = -1;
        c = 1;
        d = 0;
        f = 1;
        break; // shown turned clockwise
    case ImageOrientation::UpMirrored:
        a = -1;
        e = 1;
        break;
    case ImageOrientation::DownMirrored:
        d = -1;
        f = 1;
        break;
    case ImageOrientation::LeftMirrored:
        a = 0;
        b = 1;
        c = 1;
        d = 0;
        break; // transposed
    case ImageOrientation::RightMirrored:
        a = 0;
        b = -1;
        c = -1;
        d = 0;
        e = 1;
        f = 1;
        break; // anti-transposed
    }
    // user (x, y) -> unit (u, v) = ((x - rx) / rw, (y - ry) / rh) -> stored pixels.
    cairo_matrix_t toUnit, unitToStored, m;
    // Cairo's multiply applies its first matrix first, so user space goes to the unit square and
    // then to stored pixels. Example: rect (10, 20, 100, 50), upright, on a 200 by 100 image maps
    // user (60, 45) to unit (0.5, 0.5) and then to pixel (100, 50).
    cairo_matrix_init(&toUnit, 1 / r.width(), 0, 0, 1 / r.height(), -r.x() / r.width(), -r.y() / r.height());
    cairo_matrix_init(&unitToStored, a * w, b * h, c * w, d * h, e * w, f * h);
    cairo_matrix_multiply(&m, &toUnit, &unitToStored);
    return m;
}
} // namespace

void Context::drawImage(const Image& image, const Rect& rect) {
    const Rect r = rect.standardized();
    // An empty rectangle would divide by zero in orientationMatrix, so it draws nothing.
    if (r.isEmpty()) return;
    cairo_pattern_t* p = cairo_pattern_create_for_surface(image.surface());
    const cairo_matrix_t m = orientationMatrix(image, r);
    cairo_pattern_set_matrix(p, &m);
    // PAD keeps filtering at the border from blending edge pixels with transparency.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_filter_t filter = CAIRO_FILTER_GOOD;
    switch (m_state.interpolation) {
    case InterpolationQuality::None:
        filter = CAIRO_FILTER_NEAREST;
        break;
    case InterpolationQuality::Low:
        filter = CAIRO_FILTER_BILINEAR;
        break;
    case InterpolationQuality::Default:
        filter = CAIRO_FILTER_GOOD;
        break;
    case InterpolationQuality::High:
        filter = CAIRO_FILTER_BEST;
        break;
    }
    cairo_pattern_set_filter(p, filter);
    // The clip to the rectangle stops the padded edge pixels from filling the rest of the clip.
    paintPattern(p, [&] {
        cairo_new_path(m_cr);
        cairo_rectangle(m_cr, r.x(), r.y(), r.width(), r.height());
        cairo_clip(m_cr);
    });
}

} // namespace gfx
