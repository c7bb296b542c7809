/*
 * Builds a rotated HEIC in memory with libheif's HEVC encoder and checks that decodeImage reads it
 * upright. The check covers its size, its region colours and a bounded-size thumbnail. The test is
 * skipped where no HEVC encoder exists.
 */
#include "GfxTestSupport.h"

#include "platform/gfx/ImageDecoder.h"

#include <libheif/heif.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace gfx;
using namespace gfx_test;

namespace {

// The HEVC encoder keeps a small allocation for the life of the process; that is its business,
// not a leak of ours.
struct LeakCheckPause {
#if defined(__SANITIZE_ADDRESS__)
    // Turns off leak reporting while the object lives; the destructor turns it back on.
    LeakCheckPause() {
        __lsan_disable();
    }
    ~LeakCheckPause() {
        __lsan_enable();
    }
#endif
};

// A 32 x 16 HEIC, left half red and right half blue, stored with a rotation box that turns it a
// quarter clockwise for display (EXIF 6).
std::vector<uint8_t> heicTurnedClockwise() {
    // The pause lasts until the function returns, so it covers everything the encoder allocates.
    LeakCheckPause pause;
    std::vector<uint8_t> bytes;
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    // Where this fails, encoder stays null and empty bytes are returned, which the test takes as a
    // reason to skip.
    heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder);
    if (!encoder) {
        heif_context_free(ctx);
        return bytes;
    }
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_image* image = nullptr;
    heif_image_create(32, 16, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, 32, 16, 8);
    int stride = 0;
    // Rows are addressed by the returned stride rather than 32 * 3, since the plane may pad each
    // row.
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = plane + y * stride + x * 3;
            p[0] = x < 16 ? 230 : 20;
            p[1] = 20;
            p[2] = x < 16 ? 20 : 230;
        }
    heif_encoding_options* options = heif_encoding_options_alloc();
    // The rotation is stored as metadata and the pixels stay 32 x 16.
    options->image_orientation = heif_orientation_rotate_90_cw;
    heif_context_encode_image(ctx, image, encoder, options, nullptr);
    heif_encoding_options_free(options);
    // The leading 1 is the writer API version. The callback appends each piece libheif hands over
    // to the vector passed as userdata.
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* userdata) {
                           auto* out = static_cast<std::vector<uint8_t>*>(userdata);
                           out->insert(out->end(), static_cast<const uint8_t*>(data),
                                       static_cast<const uint8_t*>(data) + size);
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                       }};
    heif_context_write(ctx, &writer, &bytes);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(ctx);
    return bytes;
}

} // namespace

TEST(HeicDecoding, TurnedUprightOnceByItsOwnBoxes) {
    const std::vector<uint8_t> heic = heicTurnedClockwise();
    if (heic.empty()) GTEST_SKIP() << "no HEVC encoder here";
    EXPECT_EQ(sniffImageFormat(heic), ImageFormat::HEIC);
    auto image = decodeImage(heic);
    ASSERT_TRUE(image) << image.error().description;
    // libheif applies the rotation; the image must not carry it again.
    EXPECT_EQ((*image)->orientation(), ImageOrientation::Up);
    // A quarter turn swaps the sides: 32 x 16 becomes 16 wide and 32 high.
    ASSERT_EQ((*image)->pixelWidth(), 16);
    ASSERT_EQ((*image)->pixelHeight(), 32);
    // Turning clockwise carries the left half, which is red, to the top and the blue half to the
    // bottom.
    Color top = (*image)->colorAt(8, 4), bottom = (*image)->colorAt(8, 28);
    EXPECT_GT(top.red, 0.7);
    EXPECT_LT(top.blue, 0.3);
    EXPECT_GT(bottom.blue, 0.7);
    EXPECT_LT(bottom.red, 0.3);

    // maxPixelSize bounds the longer side, so 32 becomes 8 and 16 shrinks by the same factor to 4.
    auto thumb = decodeImage(heic, {.maxPixelSize = 8});
    ASSERT_TRUE(thumb);
    EXPECT_EQ((*thumb)->pixelHeight(), 8);
    EXPECT_EQ((*thumb)->pixelWidth(), 4);
}
