/*
 * Times libspng's PNG encode for comparison with another encoder. Rows fetched through `row` are
 * repacked into one contiguous RGB buffer, encoded into memory, and only the encoded length is
 * kept.
 */
#include "SpngReference.h"

#include <spng.h>
#include <zlib.h>

#include <cstdlib>
#include <vector>

namespace bench {

size_t spngEncodeLevel1(int width, int height, const std::function<const uint32_t*(int)>& row,
                        const char** error) {
    // The size is computed in size_t, so width times height cannot overflow int.
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const uint32_t* in = row(y);
        uint8_t* out = rgb.data() + size_t(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            // Bits 16 to 23 become red, 8 to 15 green and 0 to 7 blue; the top byte is dropped, so
            // 0xFF336699 gives 0x33, 0x66, 0x99.
            out[3 * x] = uint8_t(in[x] >> 16);
            out[3 * x + 1] = uint8_t(in[x] >> 8);
            out[3 * x + 2] = uint8_t(in[x]);
        }
    }
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 1);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_STRATEGY, Z_RLE);
    spng_set_option(ctx, SPNG_IMG_MEM_LEVEL, 9);
    spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_ALL);
    spng_ihdr ihdr{uint32_t(width), uint32_t(height), 8, SPNG_COLOR_TYPE_TRUECOLOR, 0, 0, 0};
    spng_set_ihdr(ctx, &ihdr);
    int code = spng_encode_image(ctx, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t length = 0;
    // Any failure, from the encode or from fetching the buffer, leaves png null and reports a
    // length of 0.
    void* png = code ? nullptr : spng_get_png_buffer(ctx, &length, &code);
    if (!png) {
        length = 0;
        if (error) *error = spng_strerror(code);
    }
    // The buffer belongs to the caller once fetched; std::free of a null pointer does nothing.
    std::free(png);
    spng_ctx_free(ctx);
    return length;
}

} // namespace bench
