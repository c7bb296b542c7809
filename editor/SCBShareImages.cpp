/*
 * Makes the shared picture's PNG at 300 dpi, decodes a PNG back into an image, and shrinks a
 * picture step by step down kLadder until its PNG size falls below a limit. The PNG size comes
 * from a function that can be passed in.
 */
#include "editor/SCBShareImages.h"

#include "foundation/UIImageExtension.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/ImageEncoder.h"

namespace SCBShareImages {

core::Result<std::vector<uint8_t>> pngWithResolution(const gfx::Image& image) {
    return gfx::encodePNG(image, {.dotsPerInch = kDotsPerInch});
}

gfx::ImagePtr imageFromPNG(const std::vector<uint8_t>& png) {
    auto image = gfx::decodeImage(png);
    // A decode error and an empty decode result both give null.
    return image ? *image : nullptr;
}

float kilobytes(std::size_t bytes) {
    return float(bytes) / 1024.0f;
}

std::size_t encodedPNGSize(const gfx::Image& image) {
    auto png = gfx::encodePNG(image);
    // A failed encode counts as 0 bytes, so such a picture passes as under any limit of zero or
    // more.
    return png ? png->size() : 0;
}

gfx::ImagePtr imageUnderLimit(const gfx::ImagePtr& image, float limitKB, const PNGSize& size) {
    // Null comes back as it is. A picture whose size equals the limit is also kept, without
    // scaling.
    if (!image || kilobytes(size(*image)) <= limitKB) return image;
    gfx::ImagePtr current = image;
    for (double side : kLadder) {
        gfx::ImagePtr scaled = qrv_imageWithNewSizeRespectToLongerSide(current, {side, side}, true);
        // If scaling fails, the last good step is kept: the original, or an earlier rung.
        if (!scaled) break;
        current = scaled;
        // The test here is strictly below. With a 5000 KB limit, steps go on 1800, 1600, and so on
        // until one measures under 5000, or 400 is reached.
        if (kilobytes(size(*current)) < limitKB) break;
    }
    return current;
}

} // namespace SCBShareImages
