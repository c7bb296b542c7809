#include "platform/ui/Compositor.h"

#include "platform/core/Dispatch.h"
#include "platform/core/RecentlyUsedStore.h"
#include "platform/gfx/Blur.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageOps.h"
#include "platform/gfx/Warp.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScaledImageCache.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cairo.h>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <mutex>

namespace ui {

namespace {

// The largest side of an offscreen bitmap the compositor makes for one layer (flat renders of
// tilted layers, rasterised layers); larger requests are drawn at a reduced scale.
constexpr double kMaxOffscreenSide = 8192;

// A rasterised layer that covers more than this many times the area its target can show is
// rasterised as far as it shows only, and at no more than this many times the target's pixels.
constexpr double kRasterizedBeyondShown = 4;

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

size_t bytesOf(const gfx::ImagePtr& image) {
    return size_t(image->stride()) * size_t(image->pixelHeight());
}
size_t bytesOf(const Compositor::FlatPicture& picture) {
    return bytesOf(picture.image);
}

// Pictures of layers drawn again only when something in the layer's tree changed: the bitmaps of
// rasterised layers (a selection frame with a blurred shadow then costs one copy per frame) and the
// flat renders of layers under a projection (a layer that only turns, as under a finger tilting it,
// is warped each frame from the picture of the frame before). One picture per layer; entries go
// with their layer or, least recently used first, beyond the memory budget.
template <typename Picture> class LayerPictureCache {
public:
    static LayerPictureCache& shared() {
        static LayerPictureCache cache;
        return cache;
    }

    // An empty picture when none is kept for this key.
    Picture find(const Layer& layer, uint64_t key) {
        std::lock_guard lock(m_mutex);
        const Entry* kept = m_entries.peek(layer.identifier());
        if (!kept || kept->key != key) return {};
        return m_entries.find(layer.identifier())->picture;
    }

    void store(const Layer& layer, uint64_t key, const Picture& picture) {
        std::weak_ptr<const Layer> owner = layer.weak_from_this();
        if (owner.expired()) return; // not owned by a pointer: nothing tells when it goes
        const size_t bytes = bytesOf(picture);
        if (bytes > kBudget / 4) return;
        std::lock_guard lock(m_mutex);
        m_entries.insert(layer.identifier(), {std::move(owner), key, picture}, bytes);
        m_entries.eraseIf([](uint64_t, const Entry& entry) { return entry.owner.expired(); });
        m_entries.evictTo(kBudget);
    }

private:
    static constexpr size_t kBudget = 32u << 20;
    struct Entry {
        std::weak_ptr<const Layer> owner;
        uint64_t key;
        Picture picture;
    };

    std::mutex m_mutex;
    core::RecentlyUsedStore<uint64_t, Entry> m_entries; // by layer identifier
};

using RasterCache = LayerPictureCache<gfx::ImagePtr>;
using FlatRenderCache = LayerPictureCache<Compositor::FlatPicture>;

// A number no other render has, for the keys of trees that animate.
uint64_t nextRender() {
    static std::atomic<uint64_t> renders{0};
    return ++renders;
}

// Folds real numbers into a key.
uint64_t mixValues(uint64_t key, std::initializer_list<double> values) {
    for (double v : values)
        key = mixKey(key, std::bit_cast<uint64_t>(v));
    return key;
}

// The values of a layer that its own drawing depends on (all but where it sits), as one number.
uint64_t drawnValuesKey(const LayerProperties& p) {
    const gfx::Rect& b = p.bounds;
    const gfx::Color& fill = p.backgroundColor;
    const gfx::Color& border = p.borderColor;
    const gfx::Color& shadow = p.shadowColor;
    return mixValues(0, {b.x(),
                         b.y(),
                         b.width(),
                         b.height(),
                         p.opacity,
                         fill.red,
                         fill.green,
                         fill.blue,
                         fill.alpha,
                         p.cornerRadius,
                         p.borderWidth,
                         border.red,
                         border.green,
                         border.blue,
                         border.alpha,
                         shadow.red,
                         shadow.green,
                         shadow.blue,
                         shadow.alpha,
                         p.shadowOpacity,
                         p.shadowRadius,
                         p.shadowOffset.width,
                         p.shadowOffset.height});
}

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
            // In a window, a picture whose shown size keeps changing (a pinch) comes from its level
            // instead of a new exact copy every frame. A whole picture (a snapshot, an export) is
            // always drawn from the exact copy and leaves the window's record of sizes alone: what
            // it shows must not hang on what the window drew before it.
            ScaledImageCache& cache = ScaledImageCache::shared();
            const bool settled = !m_frame || cache.isShownSizeSettled(picture, w, h);
            const auto [cw, ch] = settled ? std::pair{w, h} : ScaledImageCache::levelSize(image, w, h);
            gfx::ImagePtr copy;
            if (cw == image.pixelWidth() && ch == image.pixelHeight()) copy = picture;
            if (!copy) copy = cache.cachedCopy(picture, cw, ch);
            // A window does not wait for a copy it lacks when it has another of the picture: that
            // one stands in, and the copy made on a worker is drawn in a later frame. The first
            // copy of a picture is made at once, so nothing shows before its picture.
            if (!copy && m_frame) {
                if (gfx::ImagePtr standIn = cache.standInCopy(picture, cw, ch);
                    standIn && m_frame->drawsAgain(layer)) {
                    cache.prepareCopy(picture, cw, ch,
                                      settled ? core::WorkerPool::Priority::Normal
                                              : core::WorkerPool::Priority::Low,
                                      [] { core::dispatchMain([] { Renderer::setNeedsRedraw(); }); });
                    copy = std::move(standIn);
                }
            }
            if (!copy) copy = cache.scaledCopy(picture, cw, ch);
            if (copy) {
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
    // A layer far larger than what the target can show of it (the selection frame of a steeply
    // tilted element, or of a large picture shown shrunk, spans thousands of points) is rasterised
    // only as far as it can show, with the reach of its shadow around that, and where its own scale
    // would still make a bitmap of many times the target's pixels, at fewer pixels, never fewer
    // than it is shown at: the bitmap, and the groups its effects are drawn through, cost about
    // what the target does, where the whole could cost gigabytes.
    const gfx::Rect shown = ctx.clipBoundingBox();
    const double shownArea = shown.width() * shown.height();
    if (extent.width() * extent.height() > kRasterizedBeyondShown * shownArea) {
        const double reach =
            shadowVisible(p) ? 3 * std::max(p.shadowRadius, 0.0) + 1 +
                                   std::max(std::abs(p.shadowOffset.width), std::abs(p.shadowOffset.height))
                             : 1;
        extent = extent.intersection(shown.insetBy(-reach, -reach)).integral();
    }
    if (extent.isEmpty()) return;
    double scale = layer.rasterizationScale();
    const double shownScale = deviceScale(ctx.cairo());
    const double area = extent.width() * extent.height();
    if (area * scale * scale > kRasterizedBeyondShown * shownArea * shownScale * shownScale)
        scale = std::min(
            scale, std::max(shownScale, shownScale * std::sqrt(kRasterizedBeyondShown * shownArea / area)));
    // What the bitmap shows; an animation anywhere in the tree makes every render new. A walk that
    // stops early draws only part of the layer, so it neither uses nor keeps a bitmap.
    const uint64_t render = nextRender();
    const uint64_t tree = treeKey(layer, render);
    // While its tree animates, a bitmap at the device's own resolution would be made anew for
    // every frame, all of it: the layer is drawn straight instead (within a level of the same
    // pixels, and only where the frame is redrawn). A bitmap at another resolution looks different
    // (softer or sharper), so that one is still made.
    const gfx::AffineTransform device = currentMatrix(ctx.cairo());
    if (tree != treeKey(layer, nextRender()) && device.b == 0 && device.c == 0 && device.a == scale &&
        device.d == scale) {
        renderLayer(layer, p, ctx, false);
        return;
    }
    const uint64_t key = mixValues(tree, {extent.x(), extent.y(), extent.width(), extent.height(), scale});
    RasterCache& cache = RasterCache::shared();
    gfx::ImagePtr image = m_stop ? nullptr : cache.find(layer, key);
    if (!image) {
        image = renderOffscreen(layer, p, extent, scale);
        if (!image) return;
        if (!m_stop) cache.store(layer, key, image);
    }
    ctx.drawImage(*image, extent);
}

// The layer drawn flat into a bitmap covering `extent` at `scale`, kept from an earlier frame when
// nothing it shows has changed since.
Compositor::FlatPicture Compositor::flatPicture(const Layer& layer, const LayerProperties& p,
                                                const gfx::Rect& extent, double scale) {
    // What the picture shows: the layer's own drawing (as the tree being drawn has it) and its
    // tree's, less where the layer itself sits, as turning it does not change the flat picture.
    // An animation below makes every render new; a walk that stops early draws only part of it.
    const uint64_t render = nextRender();
    uint64_t key = mixKey(drawnValuesKey(p), layer.contentVersion());
    if (const auto& contents = layer.contents()) key = mixKey(key, contents->version());
    if (layer.mask()) key = mixKey(key, treeKey(*layer.mask(), render));
    for (const auto& sub : layer.sublayers())
        key = mixKey(key, treeKey(*sub, render));
    key = mixValues(key, {extent.x(), extent.y(), extent.width(), extent.height(), scale});
    const bool keep = !m_stop;
    FlatRenderCache& cache = FlatRenderCache::shared();
    if (keep) {
        FlatPicture kept = cache.find(layer, key);
        if (kept.image) return kept;
    }
    FlatPicture picture;
    picture.image = renderOffscreen(layer, p, extent, scale);
    if (!picture.image) return picture;
    picture.painted = gfx::paintedBounds(*picture.image);
    if (keep) cache.store(layer, key, picture);
    return picture;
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
    // Flat resolution: the device scale of the layer's plane at its centre, where the projection
    // magnifies areas by det(h) / w^3 (w its divisor there); never below the plain device scale.
    const gfx::Point centre{p.bounds.midX(), p.bounds.midY()};
    const double w = h.w(centre);
    const auto& m = h.m;
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    const double magnification = w > 0 ? std::sqrt(std::abs(det / (w * w * w))) : 1;
    double scale = deviceScale(cr) * (std::isfinite(magnification) ? std::max(1.0, magnification) : 1.0);
    FlatPicture flat = flatPicture(layer, p, extent, scale);
    if (!flat.image || flat.painted.isEmpty()) return;
    double px = flat.image->pixelWidth() / extent.width(), py = flat.image->pixelHeight() / extent.height();
    // Flat pixel -> layer point -> device pixel.
    gfx::Homography pixelToLayer{{1 / px, 0, extent.x(), 0, 1 / py, extent.y(), 0, 0, 1}};
    gfx::Homography map = pixelToLayer.concatenating(toDevice);
    // Only where the flat picture is painted, so a text's clear margins cost nothing: the target
    // pixels whose samples lie within a pixel of the painted box.
    const gfx::IntRect& painted = flat.painted;
    const gfx::IntRect reach{painted.x - 1, painted.y - 1, painted.width + 2, painted.height + 2};
    gfx::IntRect target = gfx::warpedBounds(reach, map, clip);
    if (target.isEmpty()) return;
    auto warped = gfx::warpImage(*flat.image, painted, map, target);
    if (!warped.ok()) return;
    CairoSaver saved(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, (*warped)->surface(), target.x, target.y);
    cairo_paint(cr);
}

} // namespace ui
