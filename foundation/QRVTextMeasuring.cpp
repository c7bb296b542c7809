/*
 * Measures a string in one font. The text is converted to UTF-16, wrapped in an attributed string,
 * and the text layout is asked for its bounding rectangle within a bound. The other two functions
 * only choose that bound.
 */
#include "foundation/QRVTextMeasuring.h"

#include "platform/text/AttributedString.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextUtilities.h"

#include <limits>

gfx::Size kx_sizeWithFont(std::string_view text, const txt::FontPtr& font, gfx::Size bound) {
    txt::TextAttributes attributes;
    attributes.font = font;
    const auto rect =
        txt::boundingRect(txt::AttributedString(txt::toUtf16(text), attributes), {bound.width, bound.height});
    return {rect.size.width, rect.size.height};
}

gfx::Size kx_sizeWithFont(std::string_view text, const txt::FontPtr& font) {
    constexpr double largest = std::numeric_limits<float>::max();
    return kx_sizeWithFont(text, font, {largest, largest});
}

double qrv_heightWithFont(std::string_view text, const txt::FontPtr& font, double width) {
    // Only the width limits the layout here. The height bound is a fixed large value, so the text
    // wraps at width and its full laid-out height is returned.
    return kx_sizeWithFont(text, font, {width, 9.223372036854775807e18}).height;
}
