#include "platform/ui/ScreenRenderer.h"

#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/DirtyRegion.h"
#include "platform/ui/Layer.h"

#include <cairo.h>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace ui {

namespace {

// A layer kept as a picture may cover at most this share of the frame, and this many pixels a side.
constexpr double kLargestPictureShare = 0.5;
constexpr double kLargestPictureSide = 4096;
constexpr size_t kDefaultPictureBudget = 64u << 20;

bool shadowVisible(const LayerProperties& p) {
    return p.shadowOpacity > 0 && p.shadowColor.alpha > 0;
}

// Upright, not mirrored, the same scale on both axes: a picture of it can be put down as it is.
bool isPlainScale(const gfx::AffineTransform& m) {
    return m.b == 0 && m.c == 0 && m.a > 0 && std::abs(m.a - m.d) <= 1e-9 * m.a;
}

gfx::AffineTransform currentMatrix(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

} // namespace

struct ScreenRenderer::Impl : CompositorFrame {
    struct Record {
        uint64_t content = 0;
        uint64_t placement = 0;
        uint64_t maskKey = 0;
        uint64_t parent = 0;
        bool animating = false;
        bool standIn = false; // showed a stand-in for a picture still being made
        uint64_t seen = 0;    // the frame it was last found in
        // What the walk came in with, and whether its tree can be taken as it was while the
        // layer's tree version holds (nothing in it animates, is masked, projected or stands in).
        uint64_t treeVersion = 0;
        gfx::AffineTransform toDevice;
        gfx::Rect clip;
        bool quiet = false;
        std::vector<Record*> children; // the records of its sublayers, in order
        // Where its tree showed (device pixels, clipped by what clips it) and what was in it.
        gfx::Rect extent;
        double fullArea = 0; // before clipping
        uint64_t key = 0;
        gfx::AffineTransform device;
        bool affine = true;
        // Drawn from a picture this frame; the picture and what it shows.
        Record* up = nullptr;
        bool eligible = false;
        bool pictureable = false; // eligible but for moving or having a picture of what it shows
        bool kept = false;
        gfx::ImagePtr picture;
        uint64_t pictureKey = 0;
        double pictureScale = 0;
        gfx::Rect pictureExtent;
    };

    gfx::Size size;
    double scale = 1;
    std::unique_ptr<gfx::Context> context;
    bool full = true;
    uint64_t frameNumber = 0;
    std::unordered_map<uint64_t, Record> records;
    std::vector<Record*> order;
    DirtyRegion region;
    std::vector<gfx::IntRect> changed;
    size_t budget = kDefaultPictureBudget;
    size_t pictureBytes = 0;
    Statistics stats;

    void allocate() {
        auto made = gfx::Context::create(size, scale);
        context = made.ok() ? std::move(*made) : nullptr;
        records.clear();
        pictureBytes = 0;
        full = true;
    }

    gfx::IntRect frameRect() const {
        if (!context) return {};
        return {0, 0, context->target()->pixelWidth(), context->target()->pixelHeight()};
    }

    struct Visited {
        gfx::Rect extent;
        uint64_t key;
        bool quiet = true;
        Record* record = nullptr; // none for a layer that shows nothing
    };

    void dropPicture(Record& r) {
        if (!r.picture) return;
        pictureBytes -= size_t(r.picture->stride()) * size_t(r.picture->pixelHeight());
        r.picture.reset();
    }

    // The tree of a record found unchanged, as the last frame left it: only marked as seen.
    void retake(Record& r) {
        ++stats.layersVisited;
        ++stats.layersRetaken;
        r.seen = frameNumber;
        order.push_back(&r);
        // Not moved: kept as a picture only while it has one of what it shows.
        r.eligible = r.pictureable && r.picture && r.pictureKey == r.key && r.pictureScale == r.device.a;
        for (Record* child : r.children)
            retake(*child);
    }

    Visited visit(const Layer& layer, const gfx::AffineTransform& toDevice, const gfx::Rect& clip, Record* up,
                  uint64_t parentId) {
        bool root = up == nullptr;
        uint64_t id = layer.identifier();
        auto found = records.find(id);
        if (found != records.end() && !root) {
            // A quiet tree that nothing changed in since the last frame, reached the same way.
            Record& r = found->second;
            if (r.quiet && r.seen + 1 == frameNumber && r.treeVersion == layer.treeVersion() && r.up == up &&
                r.parent == parentId && r.toDevice == toDevice && r.clip == clip) {
                retake(r);
                return {r.extent, r.key, true, &r};
            }
        }
        if (layer.isHidden()) return {gfx::Rect{}, mixKey(mixKey(id, layer.contentVersion()), 1)};
        LayerProperties scratch;
        const LayerProperties& p = layer.properties(LayerTree::Presentation, scratch);
        bool animating = layer.hasAnimations();
        if (!(p.opacity > 0))
            return {gfx::Rect{}, mixKey(mixKey(id, layer.contentVersion()), animating ? frameNumber : 2),
                    !animating};
        ++stats.layersVisited;

        const bool isNew = found == records.end();
        if (isNew) found = records.try_emplace(id).first;
        Record& r = found->second;
        r.up = up;
        r.children.clear();
        order.push_back(&r);
        uint64_t maskKey = layer.mask() ? treeKey(*layer.mask(), frameNumber) : 0;

        gfx::Transform3D placement = p.transformToSuperlayer();
        bool affine = root || placement.isAffine();
        gfx::AffineTransform m = root ? toDevice : placement.affine().concatenating(toDevice);
        gfx::Rect extent;
        double fullArea = 0;
        // A stand-in shown last frame is replaced now: the layer counts as changed.
        const bool standIn = std::exchange(r.standIn, false);
        bool quiet = !animating && !standIn && !layer.mask();
        uint64_t key = mixKey(mixKey(id, layer.contentVersion()), maskKey);
        if (animating || standIn) key = mixKey(key, frameNumber);
        if (affine) {
            gfx::Rect own = m.apply(p.bounds.standardized());
            gfx::Rect inner = layer.masksToBounds() ? clip.intersection(own) : clip;
            gfx::Rect tree = own;
            for (const auto& sub : layer.sublayers()) {
                Visited v = visit(*sub, m, inner, &r, id);
                if (!v.extent.isEmpty()) tree = tree.unionWith(v.extent);
                key = mixKey(mixKey(key, sub->placementVersion()), v.key);
                quiet = quiet && v.quiet;
                if (v.record) r.children.push_back(v.record);
            }
            if (shadowVisible(p)) {
                double pad = (3 * std::max(p.shadowRadius, 0.0) + 1) * std::sqrt(std::abs(m.determinant()));
                gfx::Size offset = m.apply(p.shadowOffset);
                tree = tree.unionWith(tree.insetBy(-pad, -pad).offsetBy(offset.width, offset.height));
            }
            fullArea = std::abs(tree.width() * tree.height());
            extent = tree.intersection(clip);
        } else {
            // A projected tree is drawn as one: any change in it redraws all it may cover.
            key = mixKey(key, treeKey(layer, frameNumber));
            quiet = false;
            extent = clip;
            fullArea = std::abs(clip.width() * clip.height());
        }
        if (extent.isNull()) extent = {};

        // A projected tree's sublayers are not walked: a change anywhere in it shows in its key.
        bool changedHere = isNew || r.content != layer.contentVersion() ||
                           r.placement != layer.placementVersion() || animating || r.animating ||
                           r.maskKey != maskKey || r.affine != affine || r.parent != parentId || standIn ||
                           (!affine && key != r.key);
        if (changedHere) {
            region.add(r.extent);
            region.add(extent);
        }

        // Kept as a picture: a plain upright layer that keeps its insides and moves on screen (or
        // already has a picture of what it shows), small enough, on screen.
        bool stable = !isNew && key == r.key && !animating && !standIn;
        bool moved = !isNew && r.affine && affine && (m.tx != r.device.tx || m.ty != r.device.ty) &&
                     m.a == r.device.a && m.d == r.device.d;
        bool pictured = r.picture && r.pictureKey == key && r.pictureScale == m.a;
        double frameArea = double(frameRect().width) * frameRect().height;
        r.pictureable = !root && affine && isPlainScale(m) && !extent.isEmpty() &&
                        fullArea <= kLargestPictureShare * frameArea &&
                        std::sqrt(fullArea) <= kLargestPictureSide;
        r.eligible = r.pictureable && stable && (moved || pictured);

        r.parent = parentId;
        r.content = layer.contentVersion();
        r.placement = layer.placementVersion();
        r.maskKey = maskKey;
        r.animating = animating;
        r.affine = affine;
        r.extent = extent;
        r.fullArea = fullArea;
        r.key = key;
        r.device = m;
        r.seen = frameNumber;
        r.treeVersion = layer.treeVersion();
        r.toDevice = toDevice;
        r.clip = clip;
        r.quiet = quiet;
        return {extent, key, quiet, &r};
    }

    bool mayShow(const Layer& layer) override {
        auto it = records.find(layer.identifier());
        if (it == records.end() || it->second.seen != frameNumber) return true;
        if (!region.intersects(it->second.extent)) return false;
        ++stats.layersDrawn;
        return true;
    }

    bool drawsAgain(const Layer& layer) override {
        auto it = records.find(layer.identifier());
        if (it == records.end() || it->second.seen != frameNumber) return false;
        it->second.standIn = true;
        // The way down to it is walked again next frame.
        for (Record* r = &it->second; r; r = r->up)
            r->quiet = false;
        return true;
    }

    bool drawKept(Compositor& compositor, const Layer& layer, const LayerProperties& p,
                  const gfx::AffineTransform& placement, gfx::Context& ctx) override {
        auto it = records.find(layer.identifier());
        if (it == records.end() || it->second.seen != frameNumber || !it->second.kept) return false;
        Record& r = it->second;
        cairo_t* cr = ctx.cairo();
        gfx::AffineTransform m = placement.concatenating(currentMatrix(cr));
        if (!isPlainScale(m)) return false;
        if (!r.picture || r.pictureKey != r.key || r.pictureScale != m.a) {
            dropPicture(r);
            gfx::Rect extent = compositor.visualExtent(layer, p).integral();
            size_t bytes = size_t(std::ceil(extent.width() * m.a) * std::ceil(extent.height() * m.a) * 4);
            if (extent.isEmpty() || pictureBytes + bytes > budget) return false;
            auto picture = compositor.renderOffscreen(layer, p, extent, m.a);
            if (!picture) return false;
            r.picture = picture;
            r.pictureKey = r.key;
            r.pictureScale = m.a;
            r.pictureExtent = extent;
            pictureBytes += size_t(picture->stride()) * size_t(picture->pixelHeight());
            ++stats.picturesMade;
        }
        gfx::Point origin = m.apply(r.pictureExtent.origin);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, r.picture->surface(), std::round(origin.x), std::round(origin.y));
        cairo_paint(cr);
        cairo_restore(cr);
        ++stats.drawnFromPictures;
        return true;
    }

    const std::vector<gfx::IntRect>& render(const Layer& root) {
        changed.clear();
        stats = {};
        if (!context) return changed;
        ++frameNumber;
        region = DirtyRegion(frameRect());
        order.clear();

        const gfx::Rect& b = root.bounds();
        gfx::AffineTransform toDevice = gfx::AffineTransform::translation(-b.x(), -b.y())
                                            .concatenating(gfx::AffineTransform::scale(scale, scale));
        gfx::Rect screen = frameRect().toRect();
        visit(root, toDevice, screen, nullptr, 0);

        // What was drawn last time and is gone now.
        for (auto it = records.begin(); it != records.end();) {
            if (it->second.seen == frameNumber) {
                ++it;
                continue;
            }
            region.add(it->second.extent);
            dropPicture(it->second);
            it = records.erase(it);
        }
        // Pictures inside pictures are not needed.
        for (Record* r : order) {
            bool inside = false;
            for (Record* up = r->up; up && !inside; up = up->up)
                inside = up->kept;
            r->kept = r->eligible && !inside;
            if (!r->kept) dropPicture(*r);
        }
        if (full) {
            region.addAll();
            full = false;
        }
        if (region.isEmpty()) return changed;

        cairo_t* cr = context->cairo();
        cairo_save(cr);
        cairo_matrix_t userSpace;
        cairo_get_matrix(cr, &userSpace);
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        for (const auto& r : region.rects())
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_matrix(cr, &userSpace);
        context->save();
        context->translate(-b.x(), -b.y());
        LayerProperties scratch;
        const LayerProperties& p = root.properties(LayerTree::Presentation, scratch);
        if (!root.isHidden() && p.opacity > 0) {
            Compositor compositor(LayerTree::Presentation, this);
            compositor.renderLayer(root, p, *context);
        }
        context->restore();
        cairo_restore(cr);
        cairo_surface_flush(context->target()->surface());

        changed = region.rects();
        for (const auto& r : changed)
            stats.changedPixels += double(r.width) * r.height;
        for (const auto& [id, r] : records) {
            if (r.picture) ++stats.pictures;
        }
        stats.pictureBytes = pictureBytes;
        return changed;
    }
};

ScreenRenderer::ScreenRenderer(gfx::Size size, double scale)
    : m(std::make_unique<Impl>()) {
    setSize(size, scale);
}

ScreenRenderer::~ScreenRenderer() = default;

gfx::Size ScreenRenderer::size() const {
    return m->size;
}

double ScreenRenderer::scale() const {
    return m->scale;
}

void ScreenRenderer::setSize(gfx::Size size, double scale) {
    m->size = size;
    m->scale = scale > 0 ? scale : 1;
    m->allocate();
}

void ScreenRenderer::setNeedsFullRedraw() {
    m->full = true;
}

const std::vector<gfx::IntRect>& ScreenRenderer::render(const Layer& root) {
    return m->render(root);
}

const gfx::ImagePtr& ScreenRenderer::frame() const {
    static const gfx::ImagePtr none;
    return m->context ? m->context->target() : none;
}

void ScreenRenderer::setPictureBudget(size_t bytes) {
    m->budget = bytes;
}

const ScreenRenderer::Statistics& ScreenRenderer::statistics() const {
    return m->stats;
}

} // namespace ui
