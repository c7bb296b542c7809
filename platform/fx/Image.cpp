/*
 * Builds the nodes an Image is made of and the sources that feed them. Extents combine through
 * unite and intersect; sourceNode wraps an 8-bit bitmap or a float buffer, and pixelNode,
 * blendNode and blurNode stack stages on earlier nodes, carrying each node's extent and frame
 * forward. The sources fill one block of a row at a time: a block that reaches past their pixels
 * is cleared first and only the covered columns are loaded.
 */
#include "platform/fx/Image.h"

#include "platform/fx/Node.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace fx {

// An unbounded operand makes the result unbounded and an empty one yields the other; otherwise the
// bounding box, so {0,0,10,10} with {5,5,10,10} gives {0,0,15,15}.
Extent unite(const Extent& a, const Extent& b) {
    if (a.infinite || b.infinite) return Extent::whole();
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return Extent{x0, y0, x1 - x0, y1 - y0, false};
}

// An unbounded operand yields the other; no overlap gives the default Extent. {0,0,10,10} with
// {5,5,10,10} gives {5,5,5,5}.
Extent intersect(const Extent& a, const Extent& b) {
    if (a.infinite) return b;
    if (b.infinite) return a;
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0) return Extent{};
    return Extent{x0, y0, x1 - x0, y1 - y0, false};
}

namespace {

class ARGB32Source final : public detail::PixelSource {
public:
    ARGB32Source(const ARGB32Pixels& pixels, std::shared_ptr<const void> owner)
        : m_pixels(pixels)
        , m_owner(std::move(owner)) {}
    int bytesPerPixel() const override { return 4; }
    bool isOpaque() const override {
        // Scanned once and cached. Each row's pixel words are ANDed with the mask, so the top byte
        // stays 0xff only if every word's does; once a row fails, the relaxed flag makes other
        // rows stop early.
        std::call_once(m_scanned, [this] {
            std::atomic<bool> opaque{true};
            gfx::parallelFor(0, m_pixels.height, 64, [&](int begin, int end) {
                for (int y = begin; y < end && opaque.load(std::memory_order_relaxed); ++y) {
                    const uint8_t* row = m_pixels.data + static_cast<size_t>(y) * m_pixels.stride;
                    uint32_t all = 0xff000000u;
                    for (int x = 0; x < m_pixels.width; ++x) {
                        uint32_t word;
                        std::memcpy(&word, row + 4 * static_cast<size_t>(x), 4);
                        all &= word;
                    }
                    if ((all & 0xff000000u) != 0xff000000u) opaque.store(false, std::memory_order_relaxed);
                }
            });
            m_opaque = opaque.load();
        });
        return m_opaque;
    }
    void load(detail::Block& k) const override {
        // A block hanging past either side or on a row outside the bitmap is cleared first. With
        // k.x = -10, count 64 and width 100, x0 = 0 and x1 = 54, and 54 pixels go into the planes
        // from index 10.
        const int x0 = std::max(k.x, 0), x1 = std::min(k.x + k.count, m_pixels.width);
        if (x0 != k.x || x1 != k.x + k.count || k.y < 0 || k.y >= m_pixels.height) k.clear();
        if (k.y < 0 || k.y >= m_pixels.height || x1 <= x0) return;
        const uint8_t* row = m_pixels.data + static_cast<size_t>(k.y) * m_pixels.stride;
        detail::loadARGB32(row + 4 * static_cast<size_t>(x0), x1 - x0, k, x0 - k.x);
        // Asks for the next block of this row, capped at what is left of the row.
        detail::prefetch(
            row + 4 * static_cast<size_t>(x1),
            std::min(4 * static_cast<size_t>(m_pixels.width - x1), size_t(4 * detail::kBlockPixels)));
    }

private:
    ARGB32Pixels m_pixels;
    // Holds whatever owns the pixel memory for as long as the source lives.
    std::shared_ptr<const void> m_owner;
    mutable std::once_flag m_scanned;
    mutable bool m_opaque = false;
};

} // namespace

Image Image::withARGB32(const ARGB32Pixels& pixels, std::shared_ptr<const void> owner) {
    // A null pointer, a sizeless bitmap or a stride shorter than a row of 4-byte pixels gives the
    // empty image.
    if (!pixels.data || pixels.width <= 0 || pixels.height <= 0 || pixels.stride < 4 * pixels.width)
        return Image();
    return Image(detail::sourceNode(std::make_shared<ARGB32Source>(pixels, std::move(owner)),
                                    Extent{0, 0, pixels.width, pixels.height, false}));
}

Image Image::withImage(gfx::ImagePtr image) {
    if (!image) return Image();
    const ARGB32Pixels pixels{image->data(), image->pixelWidth(), image->pixelHeight(), image->stride()};
    // The bitmap itself is the owner, so its pixels live as long as the image.
    return withARGB32(pixels, std::move(image));
}

Image Image::withFloatImage(std::shared_ptr<const FloatImage> image) {
    if (!image || image->isEmpty()) return Image();
    // The raw pointer is taken before the shared pointer is moved into the source, which keeps the
    // buffer alive.
    const FloatImage* raw = image.get();
    const Extent extent{0, 0, raw->width(), raw->height(), false};
    return Image(detail::sourceNode(std::make_shared<detail::FloatSource>(raw, std::move(image)), extent));
}

Extent Image::extent() const {
    return m_node ? m_node->extent : Extent{};
}

namespace detail {

NodePtr sourceNode(std::shared_ptr<const PixelSource> source, const Extent& extent) {
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::Source;
    n->source = std::move(source);
    n->extent = extent;
    // Only a bounded source sets the frame, so an unbounded generator adds nothing to a chain's
    // frame.
    if (!extent.infinite) n->frame = extent;
    return n;
}

NodePtr pixelNode(KernelPtr kernel, NodePtr input) {
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::Pixel;
    // A per-pixel stage covers what its input covers.
    n->extent = input->extent;
    n->frame = input->frame;
    n->kernel = std::move(kernel);
    n->input = std::move(input);
    return n;
}

NodePtr blendNode(KernelPtr kernel, NodePtr source, NodePtr background) {
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::Pixel;
    // A blend covers both inputs, so a source over a larger backdrop has the backdrop's extent.
    n->extent = unite(source->extent, background->extent);
    n->frame = unite(source->frame, background->frame);
    n->kernel = std::move(kernel);
    n->input = std::move(source);
    n->background = std::move(background);
    return n;
}

NodePtr blurNode(NodePtr input, float sigma) {
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::Blur;
    n->extent = input->extent; // cut to the input's extent
    n->frame = input->frame;
    n->sigma = sigma;
    n->input = std::move(input);
    return n;
}

// Like the bitmap source, shifted by the buffer's origin: a block reaching outside the buffer is
// cleared, then only the covered columns are loaded.
void FloatSource::load(Block& k) const {
    const FloatImage& img = *m_image;
    const int y = k.y - m_originY;
    const int x0 = std::max(k.x, m_originX), x1 = std::min(k.x + k.count, m_originX + img.width());
    if (x0 != k.x || x1 != k.x + k.count || y < 0 || y >= img.height()) k.clear();
    if (y < 0 || y >= img.height() || x1 <= x0) return;
    // The next block of this row, which a blur's row pass reads after a block of each other row.
    const size_t next = std::min(size_t(m_originX + img.width() - x1), size_t(kBlockPixels)) *
                        size_t(img.channels()) * sizeof(float);
    if (img.channels() == 4) {
        loadInterleaved(img.pixel(x0 - m_originX, y), x1 - x0, k, x0 - k.x);
        prefetch(img.pixel(x1 - m_originX, y), next);
        return;
    }
    // A three-channel buffer gives colour only; alpha is the product of a column factor and a row
    // factor, so ax = 0.5 and ay = 0.8 give 0.4, and rows outside the alpha give 0.
    loadInterleaved3(img.pixel(x0 - m_originX, y), x1 - x0, k, x0 - k.x);
    prefetch(img.pixel(x1 - m_originX, y), next);
    const SeparableAlpha& alpha = *m_alpha;
    const int row = k.y - alpha.y0;
    const float ay = row >= 0 && row < int(alpha.ay.size()) ? alpha.ay[size_t(row)] : 0.0f;
    // Columns outside the alpha's extent are transparent; the others a plain vector loop.
    const int from = std::max(x0, alpha.x0), to = std::min(x1, alpha.x0 + int(alpha.ax.size()));
    float* __restrict a = k.a;
    // Columns left of the alpha's extent.
    for (int x = x0; x < std::min(from, x1); ++x)
        a[x - k.x] = 0.0f;
    const float* __restrict ax = alpha.ax.data() + (from - alpha.x0);
    float* __restrict inside = a + (from - k.x);
    for (int i = 0; i < to - from; ++i)
        inside[i] = ax[i] * ay;
    // Columns right of the alpha's extent.
    for (int x = std::max(to, x0); x < x1; ++x)
        a[x - k.x] = 0.0f;
}

} // namespace detail
} // namespace fx
