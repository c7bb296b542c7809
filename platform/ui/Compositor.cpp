#include "platform/ui/Compositor.h"

#include "platform/gfx/Blur.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Warp.h"
#include "platform/ui/ScaledImageCache.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cairo.h>
#include <cmath>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace ui {

namespace {

// The largest side of an offscreen bitmap the compositor makes for one layer (flat renders of
// tilted layers, rasterised layers); larger requests are drawn at a reduced scale.
constexpr double kMaxOffscreenSide = 8192;

// Image contents shown at less than this share of their pixels are drawn from a shrunk copy.
constexpr double kShrinkThreshold = 0.9;

struct CairoSaver {
    explicit CairoSaver(cairo_t* cr)
        : cr(cr) {
        cairo_save(cr);
    }
    ~CairoSaver() { cairo_restore(cr); }
    cairo_t* cr;
};

struct PatternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using Pattern = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

gfx::AffineTransform currentMatrix(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void concat(cairo_t* cr, const gfx::AffineTransform& t) {
    cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo_transform(cr, &m);
}

// How many device pixels one unit of user space spans (the geometric mean of the axes).
double deviceScale(cairo_t* cr) {
    return std::sqrt(std::abs(currentMatrix(cr).determinant()));
}

void setSource(cairo_t* cr, const gfx::Color& c, double alpha = 1) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
}

void roundedRect(cairo_t* cr, const gfx::Rect& r, double radius) {
    gfx::Path path;
    if (radius > 0)
        path.addRoundedRect(r, gfx::CornerRadii(radius));
    else
        path.addRect(r);
    path.appendTo(cr);
}

bool shadowVisible(const LayerProperties& p) {
    return p.shadowOpacity > 0 && p.shadowColor.alpha > 0;
}

// Bitmaps of rasterised layers, drawn again only when something in the layer's tree changed (a
// selection frame with a blurred shadow then costs one copy per frame). Entries go with their
// layer or, least recently used first, beyond the memory budget.
class RasterCache {
public:
    static RasterCache& shared() {
        static RasterCache cache;
        return cache;
    }

    gfx::ImagePtr find(const Layer& layer, uint64_t key) {
        std::lock_guard lock(m_mutex);
        auto it = m_index.find(layer.identifier());
        if (it == m_index.end() || it->second->key != key) return nullptr;
        m_entries.splice(m_entries.begin(), m_entries, it->second);
        return it->second->image;
    }

    void store(const Layer& layer, uint64_t key, const gfx::ImagePtr& image) {
        std::weak_ptr<const Layer> owner = layer.weak_from_this();
        if (owner.expired()) return; // not owned by a pointer: nothing tells when it goes
        const size_t bytes = size_t(image->stride()) * size_t(image->pixelHeight());
        if (bytes > kBudget / 4) return;
        std::lock_guard lock(m_mutex);
        if (auto it = m_index.find(layer.identifier()); it != m_index.end()) drop(it->second);
        m_entries.push_front({layer.identifier(), std::move(owner), key, image, bytes});
        m_index[layer.identifier()] = m_entries.begin();
        m_bytes += bytes;
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = it->owner.expired() ? drop(it) : std::next(it);
        while (m_bytes > kBudget)
            drop(std::prev(m_entries.end()));
    }

private:
    static constexpr size_t kBudget = 32u << 20;
    struct Entry {
        uint64_t id;
        std::weak_ptr<const Layer> owner;
        uint64_t key;
        gfx::ImagePtr image;
        size_t bytes;
    };
    std::list<Entry>::iterator drop(std::list<Entry>::iterator it) {
        m_bytes -= it->bytes;
        m_index.erase(it->id);
        return m_entries.erase(it);
    }

    std::mutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    std::unordered_map<uint64_t, std::list<Entry>::iterator> m_index;
    size_t m_bytes = 0;
};

} // namespace

uint64_t mixKey(uint64_t seed, uint64_t value) {
    uint64_t z = seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

uint64_t treeKey(const Layer& layer, uint64_t frame) {
    uint64_t key = mixKey(mixKey(layer.identifier(), layer.contentVersion()), layer.placementVersion());
    // A picture drawn into in place shows differently with the layer unchanged.
    if (const auto& contents = layer.contents()) key = mixKey(key, contents->version());
    if (layer.hasAnimations()) key = mixKey(key, frame);
    if (layer.mask()) key = mixKey(key, treeKey(*layer.mask(), frame));
    for (const auto& sub : layer.sublayers())
        key = mixKey(key, treeKey(*sub, frame));
    return key;
}

// The user space is the superlayer's bounds coordinates.
void Compositor::renderPlaced(const Layer& layer, gfx::Context& ctx) {
    if (m_stopped) return;
    if (&layer == m_stop) {
        m_stopped = true;
        return;
    }
    if (layer.isHidden()) return;
    LayerProperties scratch;
    const LayerProperties& p = layer.properties(m_tree, scratch);
    if (!(p.opacity > 0)) return;
    gfx::Transform3D m = p.transformToSuperlayer();
    if (m_frame && !m_frame->mayShow(layer)) return;
    if (m.isAffine()) {
        gfx::AffineTransform a = m.affine();
        if (a.determinant() == 0 || !std::isfinite(a.determinant())) return;
        if (m_frame && m_frame->drawKept(*this, layer, p, a, ctx)) return;
        CairoSaver saved(ctx.cairo());
        concat(ctx.cairo(), a);
        renderLayer(layer, p, ctx);
    } else {
        renderWarped(layer, p, m.homography(), ctx);
    }
}

// The user space is the layer's bounds coordinates.
void Compositor::renderLayer(const Layer& layer, const LayerProperties& p, gfx::Context& ctx,
                             bool rasterize) {
    if (rasterize && layer.shouldRasterize()) {
        renderRasterized(layer, p, ctx);
        return;
    }
    bool shadow = shadowVisible(p);
    bool group = p.opacity < 1 || shadow || layer.mask();
    if (!group) {
        drawBody(layer, p, ctx);
        return;
    }
    cairo_t* cr = ctx.cairo();
    CairoSaver saved(cr);
    // Groups are as large as the clip: keep them to what this layer can cover.
    gfx::Rect extent = visualExtent(layer, p);
    cairo_rectangle(cr, extent.x(), extent.y(), extent.width(), extent.height());
    cairo_clip(cr);
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    if (x2 <= x1 || y2 <= y1) return;

    const double opacity = std::clamp(p.opacity, 0.0, 1.0);
    // Nothing to fade or cut: the shadow and then the body go straight onto the target.
    const bool direct = opacity >= 1 && !layer.mask();
    if (!direct) cairo_push_group(cr);
    if (shadow) {
        cairo_push_group(cr);
        drawBody(layer, p, ctx);
        Pattern body(cairo_pop_group(cr));
        drawShadow(layer, p, body.get(), ctx);
        cairo_set_source(cr, body.get());
        cairo_paint(cr);
    } else {
        drawBody(layer, p, ctx);
    }
    if (direct) return;
    if (layer.mask()) {
        Pattern content(cairo_pop_group(cr));
        cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
        renderPlaced(*layer.mask(), ctx);
        Pattern mask(cairo_pop_group(cr));
        // Fully opaque, the masked result goes straight onto the target instead of through a
        // group of its own.
        if (opacity < 1) cairo_push_group(cr);
        cairo_set_source(cr, content.get());
        cairo_mask(cr, mask.get());
        if (opacity >= 1) return;
    }
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity);
}

// Background, contents, drawing, sublayers and border, in bounds coordinates.
void Compositor::drawBody(const Layer& layer, const LayerProperties& p, gfx::Context& ctx) {
    cairo_t* cr = ctx.cairo();
    const gfx::Rect& b = p.bounds;
    double radius = std::max(p.cornerRadius, 0.0);
    if (p.backgroundColor.alpha > 0) {
        setSource(cr, p.backgroundColor);
        roundedRect(cr, b, radius);
        cairo_fill(cr);
    }
    {
        CairoSaver saved(cr);
        if (layer.masksToBounds()) {
            roundedRect(cr, b, radius);
            cairo_clip(cr);
        }
        if (const auto& image = layer.contents()) drawContents(layer, image, b, ctx);
        ctx.save();
        const_cast<Layer&>(layer).drawInContext(ctx);
        ctx.restore();
        if (!layer.sublayers().empty()) drawSublayers(layer, ctx);
    }
    if (m_stopped) return; // the border lies above the layer where drawing stopped
    if (p.borderWidth > 0 && p.borderColor.alpha > 0) {
        // The band between the rounded bounds and the rounded bounds inset by the width.
        double w = std::min(p.borderWidth, std::min(std::abs(b.width()), std::abs(b.height())) / 2);
        setSource(cr, p.borderColor);
        roundedRect(cr, b, radius);
        roundedRect(cr, b.insetBy(w, w), std::max(radius - w, 0.0));
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
}

void Compositor::drawSublayers(const Layer& layer, gfx::Context& ctx) {
    const auto& subs = layer.sublayers();
    bool ordered = true;
    for (size_t i = 1; i < subs.size() && ordered; ++i) {
        ordered = zOf(*subs[i - 1]) <= zOf(*subs[i]);
    }
    if (ordered) {
        for (const auto& sub : subs)
            renderPlaced(*sub, ctx);
        return;
    }
    std::vector<const Layer*> sorted;
    sorted.reserve(subs.size());
    for (const auto& sub : subs)
        sorted.push_back(sub.get());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const Layer* a, const Layer* b) { return zOf(*a) < zOf(*b); });
    for (const Layer* sub : sorted)
        renderPlaced(*sub, ctx);
}

double Compositor::zOf(const Layer& layer) const {
    if (m_tree == LayerTree::Model || !layer.hasAnimations()) return layer.zPosition();
    return layer.presentation().zPosition;
}

void Compositor::drawContents(const Layer& layer, const gfx::ImagePtr& picture, const gfx::Rect& b,
                              gfx::Context& ctx) {
    const gfx::Image& image = *picture;
    gfx::Size natural = image.size() * (image.scale() / layer.contentsScale());
    if (natural.isEmpty() || b.isEmpty()) return;
    double w = natural.width, h = natural.height;
    gfx::Rect r = b;
    auto place = [&](double fx, double fy) {
        r = {b.x() + (b.width() - w) * fx, b.y() + (b.height() - h) * fy, w, h};
    };
    ContentsGravity gravity = layer.contentsGravity();
    if (gravity == ContentsGravity::ResizeAspect || gravity == ContentsGravity::ResizeAspectFill) {
        double sx = b.width() / w, sy = b.height() / h;
        double s = gravity == ContentsGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
        w *= s;
        h *= s;
        place(0.5, 0.5);
    } else if (gravity != ContentsGravity::Resize) {
        // The share of the free space before the image, per fixed-size gravity (enum order).
        constexpr gfx::Point kAlignment[] = {{0.5, 0.5}, {0.5, 0}, {0.5, 1}, {0, 0.5}, {1, 0.5},
                                             {0, 0},     {1, 0},   {0, 1},   {1, 1}};
        gfx::Point a = kAlignment[int(gravity)];
        place(a.x, a.y);
    }
    // Shown smaller than its pixels on an upright device grid: drawn from a copy shrunk once to
    // the shown size, a plain copy per frame instead of a filtered shrink.
    gfx::AffineTransform device = currentMatrix(ctx.cairo());
    if (device.b == 0 && device.c == 0) {
        bool swapped = gfx::orientationSwapsAxes(image.orientation());
        double shownW = std::abs(r.width() * device.a), shownH = std::abs(r.height() * device.d);
        if (swapped) std::swap(shownW, shownH);
        if (shownW < kShrinkThreshold * image.pixelWidth() &&
            shownH < kShrinkThreshold * image.pixelHeight()) {
            int w = std::max(1, int(std::lround(shownW))), h = std::max(1, int(std::lround(shownH)));
            if (auto copy = ScaledImageCache::shared().scaledCopy(picture, w, h)) {
                ctx.save();
                ctx.setInterpolationQuality(gfx::InterpolationQuality::Low);
                ctx.drawImage(*copy, r);
                ctx.restore();
                return;
            }
        }
    }
    ctx.drawImage(image, r);
}

// The shadow under the body: its alpha (or the shadow path) blurred by shadowRadius, tinted
// with the shadow colour and opacity, moved by the offset; drawn in device space.
void Compositor::drawShadow(const Layer& layer, const LayerProperties& p, cairo_pattern_t* body,
                            gfx::Context& ctx) {
    cairo_t* cr = ctx.cairo();
    cairo_surface_t* group = nullptr;
    if (cairo_pattern_get_surface(body, &group) != CAIRO_STATUS_SUCCESS) return;
    if (cairo_surface_get_type(group) != CAIRO_SURFACE_TYPE_IMAGE) return;
    // The group surface's pixel = device point + its device offset.
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(group, &ox, &oy);
    int width = cairo_image_surface_get_width(group), height = cairo_image_surface_get_height(group);
    if (width <= 0 || height <= 0) return;
    Surface alpha(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    if (cairo_surface_status(alpha.get()) != CAIRO_STATUS_SUCCESS) return;
    cairo_surface_set_device_offset(alpha.get(), ox, oy);
    {
        cairo_t* a = cairo_create(alpha.get());
        // Same user space as the group was drawn in, so the body pattern lands where it was.
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        cairo_set_matrix(a, &m);
        if (const auto& path = layer.shadowPath()) {
            path->appendTo(a);
            cairo_fill(a);
        } else {
            cairo_set_source(a, body);
            cairo_paint(a);
        }
        cairo_destroy(a);
    }
    cairo_surface_flush(alpha.get());
    double sigma = std::max(p.shadowRadius, 0.0) * deviceScale(cr);
    if (sigma > 0) {
        gfx::gaussianBlur(cairo_image_surface_get_data(alpha.get()), width, height,
                          cairo_image_surface_get_stride(alpha.get()), gfx::PixelLayout::A8, sigma);
    }
    cairo_surface_mark_dirty(alpha.get());
    // The offset is a vector of the layer's space.
    gfx::AffineTransform m = currentMatrix(cr);
    gfx::Size offset = m.apply(p.shadowOffset);
    CairoSaver saved(cr);
    cairo_identity_matrix(cr);
    setSource(cr, p.shadowColor, std::clamp(p.shadowOpacity, 0.0, 1.0));
    cairo_mask_surface(cr, alpha.get(), offset.width, offset.height);
}

// Everything this layer may paint, in its bounds coordinates (a generous box, for sizing
// groups and offscreen bitmaps).
gfx::Rect Compositor::visualExtent(const Layer& layer, const LayerProperties& p) {
    gfx::Rect extent = p.bounds.standardized();
    if (!layer.masksToBounds()) {
        LayerProperties scratch;
        for (const auto& sub : layer.sublayers()) {
            if (sub->isHidden()) continue;
            const LayerProperties& sp = sub->properties(m_tree, scratch);
            gfx::Rect subExtent = visualExtent(*sub, sp);
            gfx::Transform3D m = sp.transformToSuperlayer();
            if (!m.isAffine()) {
                // A projection can reach far; the clip bounds it.
                return gfx::Rect{-1e7, -1e7, 2e7, 2e7};
            }
            extent = extent.unionWith(m.affine().apply(subExtent));
        }
    }
    if (layer.mask()) {
        // Outside the mask nothing shows.
        LayerProperties scratch;
        const LayerProperties& mp = layer.mask()->properties(m_tree, scratch);
        gfx::Transform3D m = mp.transformToSuperlayer();
        if (m.isAffine()) extent = extent.intersection(m.affine().apply(visualExtent(*layer.mask(), mp)));
        if (extent.isNull()) return gfx::Rect{};
    }
    if (shadowVisible(p)) {
        double pad = 3 * std::max(p.shadowRadius, 0.0) + 1;
        gfx::Rect source = layer.shadowPath() ? layer.shadowPath()->controlBounds() : extent;
        gfx::Rect shadow = source.insetBy(-pad, -pad).offsetBy(p.shadowOffset.width, p.shadowOffset.height);
        extent = extent.unionWith(shadow);
    }
    return extent;
}

// Renders the layer (effects and opacity included) into a new bitmap covering `extent` of its
// bounds coordinates at `scale` pixels per point.
gfx::ImagePtr Compositor::renderOffscreen(const Layer& layer, const LayerProperties& p,
                                          const gfx::Rect& extent, double scale) {
    double side = std::max(extent.width(), extent.height()) * scale;
    if (side > kMaxOffscreenSide) scale *= kMaxOffscreenSide / side;
    auto context = gfx::Context::create(extent.size, scale);
    if (!context.ok()) return nullptr;
    gfx::Context& off = **context;
    off.translate(-extent.x(), -extent.y());
    // A plain walk: what a frame keeps is about its own device space, not this bitmap's.
    Compositor plain(m_tree, nullptr, m_stop);
    plain.m_stopped = m_stopped;
    plain.renderLayer(layer, p, off, false);
    m_stopped = plain.m_stopped;
    return off.target();
}

void Compositor::renderRasterized(const Layer& layer, const LayerProperties& p, gfx::Context& ctx) {
    gfx::Rect extent = visualExtent(layer, p).integral();
    if (extent.isEmpty()) return;
    const double scale = layer.rasterizationScale();
    // What the bitmap shows; an animation anywhere in the tree makes every render new. A walk that
    // stops early draws only part of the layer, so it neither uses nor keeps a bitmap.
    static std::atomic<uint64_t> renders{0};
    uint64_t key = treeKey(layer, ++renders);
    for (double v : {extent.x(), extent.y(), extent.width(), extent.height(), scale})
        key = mixKey(key, std::bit_cast<uint64_t>(v));
    RasterCache& cache = RasterCache::shared();
    gfx::ImagePtr image = m_stop ? nullptr : cache.find(layer, key);
    if (!image) {
        image = renderOffscreen(layer, p, extent, scale);
        if (!image) return;
        if (!m_stop) cache.store(layer, key, image);
    }
    ctx.drawImage(*image, extent);
}

// Draws a layer whose map to its superlayer is the homography `h` (perspective).
void Compositor::renderWarped(const Layer& layer, const LayerProperties& p, const gfx::Homography& h,
                              gfx::Context& ctx) {
    cairo_t* cr = ctx.cairo();
    gfx::AffineTransform userToDevice = currentMatrix(cr);
    gfx::Homography toDevice = h.concatenating(gfx::Homography::fromAffine(userToDevice));
    gfx::Rect extent = visualExtent(layer, p);
    double x1, y1, x2, y2;
    {
        CairoSaver saved(cr);
        cairo_identity_matrix(cr);
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    }
    gfx::IntRect clip = gfx::IntRect::enclosing(gfx::Rect::fromEdges(x1, y1, x2, y2));
    if (clip.isEmpty()) return;
    // A layer larger than the target (wide content under a projection) is drawn only as far as
    // the visible part could need, plus a margin for the warp's magnification.
    if (extent.width() > 1e6 || extent.height() > 1e6) extent = p.bounds.standardized();
    extent = extent.integral();
    if (extent.isEmpty()) return;
    // Flat resolution: the device scale of the layer's plane near its centre.
    double scale = deviceScale(cr) * std::max(1.0, std::sqrt(std::abs(h.m[0] * h.m[4] - h.m[1] * h.m[3])));
    auto flat = renderOffscreen(layer, p, extent, scale);
    if (!flat) return;
    double px = flat->pixelWidth() / extent.width(), py = flat->pixelHeight() / extent.height();
    // Flat pixel -> layer point -> device pixel.
    gfx::Homography pixelToLayer{{1 / px, 0, extent.x(), 0, 1 / py, extent.y(), 0, 0, 1}};
    gfx::Homography map = pixelToLayer.concatenating(toDevice);
    gfx::IntRect target = gfx::warpedBounds(flat->pixelWidth(), flat->pixelHeight(), map, clip);
    if (target.isEmpty()) return;
    auto warped = gfx::warpImage(*flat, map, target);
    if (!warped.ok()) return;
    CairoSaver saved(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, (*warped)->surface(), target.x, target.y);
    cairo_paint(cr);
}

} // namespace ui
