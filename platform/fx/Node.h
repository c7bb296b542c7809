#pragma once
// The lazy graph behind fx::Image (not for use outside the library): what an image is made of,
// evaluated only when a Context renders it.

#include "platform/fx/FloatImage.h"
#include "platform/fx/Kernels.h"

#include <memory>
#include <vector>

namespace fx::detail {

struct Node {
    enum class Kind { Source, Pixel, Blur };
    Kind kind = Kind::Source;
    Extent extent;
    // The frame the image belongs to: the union of the bounded sources it is made of (the photo),
    // empty when every source is unbounded. A gradient's bottom-left origin is this frame's.
    Extent frame;
    std::shared_ptr<const PixelSource> source; // Source
    KernelPtr kernel;                          // Pixel
    std::shared_ptr<const Node> input;         // Pixel (a blend's source image), Blur
    std::shared_ptr<const Node> background;    // Pixel, blends only
    float sigma = 0;                           // Blur
};

using NodePtr = std::shared_ptr<const Node>;

NodePtr sourceNode(std::shared_ptr<const PixelSource> source, const Extent& extent);
NodePtr pixelNode(KernelPtr kernel, NodePtr input);
NodePtr blendNode(KernelPtr kernel, NodePtr source, NodePtr background);
NodePtr blurNode(NodePtr input, float sigma);

// Alpha that is a product of a function of the column and one of the row: ax[x - x0] * ay[y - y0]
// inside [x0, x0 + ax.size()) x [y0, y0 + ay.size()), zero outside.
struct SeparableAlpha {
    int x0 = 0, y0 = 0;
    std::vector<float> ax, ay;
};

// Reads a float image whose top-left pixel sits at (originX, originY) of the frame; transparent
// outside it. A three-channel image (colour alone) takes its alpha from `alpha`, which covers it.
class FloatSource final : public PixelSource {
public:
    explicit FloatSource(const FloatImage* image, std::shared_ptr<const FloatImage> owner = nullptr,
                         int originX = 0, int originY = 0,
                         std::shared_ptr<const SeparableAlpha> alpha = nullptr)
        : m_image(image)
        , m_owner(std::move(owner))
        , m_originX(originX)
        , m_originY(originY)
        , m_alpha(std::move(alpha)) {}
    void load(Block& block) const override;
    int bytesPerPixel() const override { return 4 * m_image->channels(); }

private:
    const FloatImage* m_image;
    std::shared_ptr<const FloatImage> m_owner;
    int m_originX, m_originY;
    std::shared_ptr<const SeparableAlpha> m_alpha;
};

} // namespace fx::detail
