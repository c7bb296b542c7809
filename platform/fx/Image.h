#pragma once
// fx::Image is a recipe for an image, not pixels: a source bitmap and the filters applied to it.
// Making one costs nothing; a Context evaluates it once, as a whole, into pixels. Images are cheap
// values that share their parts, so one image may feed several filters.

#include "platform/fx/FloatImage.h"
#include "platform/fx/Types.h"
#include "platform/gfx/Forward.h"

#include <memory>

namespace fx {

namespace detail {
struct Node;
}

class Image {
public:
    // The empty image: "no image". Filters without an input image give it back.
    Image() = default;

    // 8-bit premultiplied ARGB32 pixels at the frame origin. The pixels are read when a Context
    // renders, so they must stay unchanged until then; `owner` is kept alive for that long.
    static Image withARGB32(const ARGB32Pixels& pixels, std::shared_ptr<const void> owner);
    // A bitmap's stored pixels as they are: no orientation is applied and the scale is ignored
    // (the canvas hands photos over upright at scale 1). The bitmap is kept alive with the image.
    static Image withImage(gfx::ImagePtr image);
    static Image withFloatImage(std::shared_ptr<const FloatImage> image);

    bool isEmpty() const { return !m_node; }
    // The part of the frame the image covers; empty for the empty image.
    Extent extent() const;

    explicit Image(std::shared_ptr<const detail::Node> node)
        : m_node(std::move(node)) {}
    const std::shared_ptr<const detail::Node>& node() const { return m_node; }

private:
    std::shared_ptr<const detail::Node> m_node;
};

} // namespace fx
