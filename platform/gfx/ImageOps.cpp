/*
 * Image operations on 32-bit premultiplied ARGB pixels: blank and solid images sized in points,
 * resampled drawing and scaling, unscaled compositing, cropping, turning stored pixels upright,
 * tinting, and measuring average colour and painted bounds. Scaled drawing all goes through
 * drawScaled, which hands whole-pixel clips to the worker-pool resampler and any other clip to
 * cairo. scaleImage, scaledRegion and rescaleRegion together let a scaled copy be refreshed only
 * where its source changed. Code that writes pixel memory directly marks the written rectangle
 * dirty afterwards.
 */
#include "platform/gfx/ImageOps.h"

#include "platform/gfx/Context.h"
#include "platform/gfx/Parallel.h"
#include "platform/gfx/PixelOver.h"
#include "platform/gfx/Resample.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gfx {

namespace {
core::Result<ImagePtr> imageForPoints(Size size, double scale) {
    // The negated comparisons also reject NaN; the finite product check rejects infinite sizes
    // before any pixel count is derived.
    if (!(scale > 0) || !(size.width > 0) || !(size.height > 0) ||
        !std::isfinite(size.width * size.height * scale))
        return core::platformError(1, "Image size must be positive");
    // The small tolerance absorbs floating error: 10 points at scale 1.1 multiply to
    // 11.000000000000002, which would ceil to 12 pixels; with the tolerance it gives 11.
    double w = std::ceil(size.width * scale - 1e-9), h = std::ceil(size.height * scale - 1e-9);
    if (w > kMaxImageDimension || h > kMaxImageDimension) return core::platformError(1, "Image is too large");
    return Image::create(static_cast<int>(w), static_cast<int>(h), scale);
}
} // namespace

namespace {
// Draws `image` stretched over `rect` of `target` (pixels), inside `clip`, with the box filter when
// shrinking and bilinear when enlarging (cairo's GOOD), the edges padded so they do not fade to
// transparent. A clip of whole pixels (every caller's) goes through our own two-pass resampler on
// the worker pool (Resample.h); any other clip is drawn by cairo, whose coverage of the clip's
// partial pixels the resampler does not do.
void drawScaled(const Image& image, Image& target, const Rect& rect, const Rect& clip, cairo_operator_t op) {
    const Rect within = clip.intersection(rect);
    if (within.isNull() || within.isEmpty() || rect.isEmpty()) return;
    // The target pixels touched: the enclosing whole-pixel rectangle of the clipped area, kept
    // inside the target. It bounds both the resampler's rows and the dirty mark.
    const IntRect rows =
        IntRect::enclosing(within).intersection({0, 0, target.pixelWidth(), target.pixelHeight()});
    if (rows.isEmpty() || image.pixelWidth() <= 0 || image.pixelHeight() <= 0) return;
    // A clip on whole pixels lets the resampler write complete pixels with no partial coverage;
    // `true` asks it to blend OVER, otherwise it replaces.
    if (within == within.integral()) {
        resample::drawStretched(image, target, rect, rows, op == CAIRO_OPERATOR_OVER);
    } else {
        cairo_t* cr = cairo_create(target.surface());
        cairo_rectangle(cr, within.x(), within.y(), within.width(), within.height());
        cairo_clip(cr);
        cairo_pattern_t* p = cairo_pattern_create_for_surface(image.surface());
        cairo_matrix_t m;
        // The pattern matrix maps target coordinates to image pixels: with rect at x 10 and 100
        // wide over a 200-pixel image, target x 60 reads image x (60 − 10) × 2 = 100.
        cairo_matrix_init_scale(&m, image.pixelWidth() / rect.width(), image.pixelHeight() / rect.height());
        cairo_matrix_translate(&m, -rect.x(), -rect.y());
        cairo_pattern_set_matrix(p, &m);
        cairo_pattern_set_filter(p, CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        cairo_set_operator(cr, op);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        cairo_destroy(cr);
        // Flushing finishes cairo's drawing into the surface before code that reads the pixels
        // directly.
        cairo_surface_flush(target.surface());
    }
    // Cairo takes a surface it made and never saw drawn into as clear: tell it about the rows.
    cairo_surface_mark_dirty_rectangle(target.surface(), rows.x, rows.y, rows.width, rows.height);
}

// Paints `image` resampled to fill `out` (only `region` of it when given).
void paintScaled(const Image& image, Image& out, const IntRect* region) {
    const Rect all{0, 0, double(out.pixelWidth()), double(out.pixelHeight())};
    // SOURCE replaces the pixels in the region rather than blending over what `out` held, so a
    // repaint leaves nothing of the old copy.
    drawScaled(image, out, all,
               region
                   ? Rect{double(region->x), double(region->y), double(region->width), double(region->height)}
                   : all,
               CAIRO_OPERATOR_SOURCE);
}
} // namespace

void drawImageScaled(const Image& image, Image& target, const Rect& rect, const Rect& clip) {
    const Rect within = clip.intersection(rect);
    if (within.isNull() || within.isEmpty()) return;
    drawScaled(image, target, rect, within, CAIRO_OPERATOR_OVER);
    // The dirty mark covers every pixel drawScaled can touch, including the partly covered ones at
    // a fractional clip edge.
    target.markDirty(IntRect::enclosing(within));
}

// Unscaled: stored pixel (x, y) of `image` goes over pixel (x, y) of `target`, inside the area
// both images and `rect` share.
void drawImageOver(const Image& image, Image& target, const IntRect& rect) {
    const IntRect r = rect.intersection({0, 0, target.pixelWidth(), target.pixelHeight()})
                          .intersection({0, 0, image.pixelWidth(), image.pixelHeight()});
    if (r.isEmpty()) return;
    const uint8_t* source = image.data();
    uint8_t* pixels = target.data();
    const size_t sourceStride = size_t(image.stride()), stride = size_t(target.stride());
    // Byte offset of the alpha channel within a pixel in memory: the high byte of the 32-bit value
    // sits last on little-endian machines.
    constexpr int alpha = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 3 : 0;
    // Bands of 64 rows write disjoint rows of `target`, so the bands need no locking between
    // threads.
    parallelFor(r.y, r.maxY(), 64, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const uint8_t* from = source + size_t(y) * sourceStride + size_t(r.x) * 4;
            uint8_t* to = pixels + size_t(y) * stride + size_t(r.x) * 4;
            for (int x = 0; x < r.width; ++x)
                detail::overPixel(from + 4 * x, to + 4 * x, alpha);
        }
    });
    target.markDirty(r);
}

core::Result<ImagePtr> scaleImage(const Image& image, int width, int height) {
    auto made = Image::create(width, height, image.scale(), image.orientation());
    if (!made) return made.error();
    ImagePtr out = *made;
    paintScaled(image, *out, nullptr);
    return out;
}

// Example: a 1000-pixel-wide image scaled to 250 gives fx 0.25 and a margin of 3, so changed
// columns 100..200 map to 22..53 of the scaled copy.
IntRect scaledRegion(const Image& image, const IntRect& changed, int width, int height) {
    if (changed.isEmpty() || width <= 0 || height <= 0) return {};
    const double fx = double(width) / image.pixelWidth(), fy = double(height) / image.pixelHeight();
    // A target pixel reads the source pixels under it and, through the filter, about one more
    // on each side (or one source pixel's width when enlarging); two pixels' margin covers that.
    const double mx = 2 + std::ceil(std::max(fx, 1.0)), my = 2 + std::ceil(std::max(fy, 1.0));
    const int x0 = int(std::floor(changed.x * fx - mx)), y0 = int(std::floor(changed.y * fy - my));
    const int x1 = int(std::ceil(changed.maxX() * fx + mx)), y1 = int(std::ceil(changed.maxY() * fy + my));
    return IntRect{x0, y0, x1 - x0, y1 - y0}.intersection({0, 0, width, height});
}

// The resampling still maps the whole of `image` onto the whole of `scaled`, so only the pixels in
// `region` are rewritten and the rest keep what they held.
void rescaleRegion(const Image& image, Image& scaled, const IntRect& region) {
    const IntRect r = region.intersection({0, 0, scaled.pixelWidth(), scaled.pixelHeight()});
    if (r.isEmpty()) return;
    paintScaled(image, scaled, &r);
    scaled.markDirty(r);
}

core::Result<ImagePtr> cropImage(const Image& image, const IntRect& rect) {
    // Only the part of the rectangle inside the image is copied; an empty overlap is an error
    // rather than an empty image.
    IntRect r = rect.intersection({0, 0, image.pixelWidth(), image.pixelHeight()});
    if (r.isEmpty()) return core::platformError(1, "The crop rectangle lies outside the image");
    // The orientation is kept, so `rect` is in stored pixels, not in the picture as shown.
    auto made = Image::create(r.width, r.height, image.scale(), image.orientation());
    if (!made) return made.error();
    ImagePtr out = *made;
    for (int y = 0; y < r.height; ++y)
        std::memcpy(out->row(y), image.row(r.y + y) + r.x, static_cast<size_t>(r.width) * 4);
    out->markDirty();
    return out;
}

core::Result<ImagePtr> redrawUpright(const Image& image) {
    const ImageOrientation o = image.orientation();
    const int w = image.pixelWidth(), h = image.pixelHeight();
    const bool swap = orientationSwapsAxes(o);
    // Quarter turns swap the sides. Example with Left, w 4 and h 3: the upright image is 3 by 4,
    // and upright (0, 0) reads stored (3, 0).
    const int uw = swap ? h : w, uh = swap ? w : h;
    auto made = Image::create(uw, uh, image.scale());
    if (!made) return made.error();
    ImagePtr out = *made;
    // Where upright pixel (X, Y) is stored; each case is the inverse of the turn the orientation
    // describes.
    for (int Y = 0; Y < uh; ++Y) {
        uint32_t* dst = out->row(Y);
        for (int X = 0; X < uw; ++X) {
            int sx = X, sy = Y;
            switch (o) {
            case ImageOrientation::Up:
                break;
            case ImageOrientation::Down:
                sx = w - 1 - X;
                sy = h - 1 - Y;
                break;
            case ImageOrientation::Left:
                sx = w - 1 - Y;
                sy = X;
                break;
            case ImageOrientation::Right:
                sx = Y;
                sy = h - 1 - X;
                break;
            case ImageOrientation::UpMirrored:
                sx = w - 1 - X;
                break;
            case ImageOrientation::DownMirrored:
                sy = h - 1 - Y;
                break;
            case ImageOrientation::LeftMirrored:
                sx = Y;
                sy = X;
                break;
            case ImageOrientation::RightMirrored:
                sx = w - 1 - Y;
                sy = h - 1 - X;
                break;
            }
            dst[X] = image.row(sy)[sx];
        }
    }
    // The loop wrote pixel memory directly, so cairo is told before it draws from the result.
    out->markDirty();
    return out;
}

core::Result<ImagePtr> tintImage(const Image& image, const Color& color) {
    auto upright = redrawUpright(image);
    if (!upright) return upright.error();
    ImagePtr out = *upright;
    cairo_t* cr = cairo_create(out->surface());
    // ATOP keeps each pixel's alpha and paints the colour only where the image has coverage, so an
    // opaque colour gives a silhouette of the picture in that colour.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

core::Result<ImagePtr> solidColorImage(Size size, const Color& color, double scale) {
    auto made = imageForPoints(size, scale);
    if (!made) return made.error();
    ImagePtr out = *made;
    // The colour is premultiplied once and every pixel gets that same 32-bit value.
    const uint32_t px = color.premultipliedARGB();
    for (int y = 0; y < out->pixelHeight(); ++y)
        std::fill_n(out->row(y), out->pixelWidth(), px);
    out->markDirty();
    return out;
}

core::Result<ImagePtr> blankImage(Size size, double scale) {
    return imageForPoints(size, scale);
}

Color averageColor(const Image& image) {
    // Sums are 64-bit so that large images cannot overflow the per-channel totals.
    uint64_t a = 0, r = 0, g = 0, b = 0;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        const uint32_t* row = image.row(y);
        for (int x = 0; x < image.pixelWidth(); ++x) {
            uint32_t p = row[x];
            a += p >> 24;
            r += (p >> 16) & 0xff;
            g += (p >> 8) & 0xff;
            b += p & 0xff;
        }
    }
    // A fully transparent image, or one with no pixels, has no colour to weight.
    if (a == 0) return Color::clear();
    const double n = double(image.pixelWidth()) * image.pixelHeight();
    // Premultiplied sums divided by the alpha sum: the colour weighted by coverage.
    return {double(r) / a, double(g) / a, double(b) / a, double(a) / 255 / n};
}

IntRect paintedBounds(const Image& image) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    // A pixel counts as painted when any of its bits is set.
    auto rowPainted = [&](int y) {
        const uint32_t* r = image.row(y);
        uint32_t any = 0;
        for (int x = 0; x < w; ++x)
            any |= r[x];
        return any != 0;
    };
    int top = 0;
    while (top < h && !rowPainted(top))
        ++top;
    if (top == h) return {};
    // The scan from the bottom stops at `top` at the latest, since that row is painted.
    int bottom = h - 1;
    while (!rowPainted(bottom))
        --bottom;
    // Each row is only searched outside the columns already known to be painted.
    int left = w, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const uint32_t* r = image.row(y);
        for (int x = 0; x < left; ++x)
            if (r[x]) {
                left = x;
                break;
            }
        for (int x = w - 1; x > right; --x)
            if (r[x]) {
                right = x;
                break;
            }
    }
    // left and right are the extreme painted columns over the painted rows, so the box is
    // inclusive of both.
    return {left, top, right - left + 1, bottom - top + 1};
}

} // namespace gfx
