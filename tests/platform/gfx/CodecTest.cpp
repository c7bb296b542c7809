/*
 * Checks the image codecs end to end. PNG output is read back both by Cairo's libpng-based reader
 * and by the project's own decoder. JPEG quality, thumbnail scaling and Exif orientation are
 * checked, WebP, GIF and PNG eXIf inputs are decoded, and damaged or oversized inputs must fail
 * with a given error code and a description. The helpers build inputs by hand: big-endian put32
 * and get32 together with fixCrc patch PNG chunks, the orientation helpers splice an Exif block
 * into existing JPEG or PNG bytes, and libwebp and giflib write reference files that do not come
 * from our encoder.
 */
#include "GfxTestSupport.h"

#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/ImageEncoder.h"
#include "tests/support/TestSupport.h"

#include <cairo.h>
#include <gif_lib.h>
#include <webp/encode.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

using namespace gfx;
using namespace gfx_test;

namespace {

using Bytes = std::vector<uint8_t>;

ImagePtr translucentPattern(int w, int h) {
    return makeImage(w, h, [](int x, int y) {
        // Alpha cycles through 0 to 255 across the image, and each colour channel is either taken
        // modulo a + 1 or halved, so no channel exceeds alpha and the pixels stay valid
        // premultiplied values; where a is 0 the whole pixel is 0.
        int a = (x * 37 + y * 11) % 256;
        return argb(a, (x * 3) % (a + 1), (y * 5) % (a + 1), a / 2);
    });
}

size_t find(const Bytes& b, const std::string& s, size_t from = 0) {
    // Searches from byte `from` for the bytes of `s` and returns the offset of the match, or npos
    // when there is none.
    auto it = std::search(b.begin() + long(from), b.end(), s.begin(), s.end());
    return it == b.end() ? std::string::npos : size_t(it - b.begin());
}

void put32(Bytes& b, size_t at, uint32_t v) {
    // Writes v big-endian, the way PNG stores lengths, sizes and CRCs: 5669 (0x1625) becomes 00 00
    // 16 25.
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

uint32_t get32(const Bytes& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// Recomputes the CRC of the chunk whose type starts at `typeAt`.
void fixCrc(Bytes& b, size_t typeAt) {
    // A PNG chunk is laid out as length, type, data, CRC. The CRC covers the type and the data,
    // which is len + 4 bytes from typeAt, and it sits right after the data. For IHDR, typeAt 12
    // and length 13 put the CRC at byte 29.
    uint32_t len = get32(b, typeAt - 4);
    put32(b, typeAt + 4 + len, uint32_t(crc32(0, b.data() + typeAt, len + 4)));
}

// A TIFF block with one Orientation entry, as cameras write it.
Bytes tiffWithOrientation(int orientation) {
    return {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, uint8_t(orientation),
            0,   0,   0,  0, 0, 0, 0};
}

Bytes jpegWithOrientation(const Bytes& jpeg, int orientation) {
    // The APP1 payload is the Exif signature with two zero bytes, followed by the TIFF block.
    Bytes exif = {'E', 'x', 'i', 'f', 0, 0};
    Bytes tiff = tiffWithOrientation(orientation);
    exif.insert(exif.end(), tiff.begin(), tiff.end());
    // The segment length counts its own two length bytes but not the marker: 6 + 26 payload bytes
    // give 34.
    Bytes app1 = {0xff, 0xe1, uint8_t((exif.size() + 2) >> 8), uint8_t(exif.size() + 2)};
    app1.insert(app1.end(), exif.begin(), exif.end());
    // The APP1 segment goes straight after the two-byte start-of-image marker, ahead of the rest
    // of the original file.
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), app1.begin(), app1.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

Bytes pngWithOrientation(const Bytes& png, int orientation) {
    Bytes tiff = tiffWithOrientation(orientation);
    Bytes chunk(4, 0);
    put32(chunk, 0, uint32_t(tiff.size()));
    chunk.insert(chunk.end(), {'e', 'X', 'I', 'f'});
    chunk.insert(chunk.end(), tiff.begin(), tiff.end());
    chunk.resize(chunk.size() + 4);
    // The eXIf CRC covers the four type bytes and the TIFF data, skipping the leading length
    // field.
    put32(chunk, chunk.size() - 4, uint32_t(crc32(0, chunk.data() + 4, uInt(tiff.size() + 4))));
    // The new chunk goes before the first IDAT; stepping back four bytes from the type keeps
    // IDAT's length field together with its chunk.
    size_t idat = find(png, "IDAT") - 4;
    Bytes out(png.begin(), png.begin() + long(idat));
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + long(idat), png.end());
    return out;
}

Bytes webpLossless(const Image& image) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            // colorAt gives channels from 0 to 1, which are rounded to 8 bits in RGBA order for
            // the lossless WebP encoder, with a row stride of width * 4.
            Color c = image.colorAt(x, y);
            for (double v : {c.red, c.green, c.blue, c.alpha})
                rgba.push_back(uint8_t(std::lround(v * 255)));
        }
    uint8_t* out = nullptr;
    size_t size = WebPEncodeLosslessRGBA(rgba.data(), image.pixelWidth(), image.pixelHeight(),
                                         image.pixelWidth() * 4, &out);
    Bytes bytes(out, out + size);
    // The encoder allocates the output buffer, so it is copied into the vector and then released
    // with WebPFree.
    WebPFree(out);
    return bytes;
}

// A 4 x 3 GIF: red, green, blue and a transparent index.
Bytes tinyGif() {
    Bytes bytes;
    int error = 0;
    // giflib hands each encoded block to this callback, which appends it to `bytes` through
    // UserData, so the whole file is built in memory.
    GifFileType* gif = EGifOpen(
        &bytes,
        [](GifFileType* g, const GifByteType* data, int len) {
            auto* out = static_cast<Bytes*>(g->UserData);
            out->insert(out->end(), data, data + len);
            return len;
        },
        &error);
    GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colors);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 4, 3, 2, 0, map);
    GifByteType gce[4] = {1, 0, 0, 3};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
    EGifPutImageDesc(gif, 0, 0, 4, 3, false, nullptr);
    for (int y = 0; y < 3; ++y) {
        // Each row is red, green, blue, then red again, except row 1, whose last pixel uses index
        // 3; the test expects that pixel to decode as fully clear.
        GifPixelType line[4] = {0, 1, 2, GifPixelType(y == 1 ? 3 : 0)};
        EGifPutLine(gif, line, 4);
    }
    EGifCloseFile(gif, &error);
    // The colour map was made here, not by the encoder, so it is freed separately after the file
    // is closed.
    GifFreeMapObject(map);
    return bytes;
}

// Decodes with Cairo's own PNG reader (libpng), independent of ours.
ImagePtr decodeWithCairo(const Bytes& png) {
    struct Reader {
        const Bytes* bytes;
        size_t at = 0;
    } reader{&png};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
            auto* r = static_cast<Reader*>(closure);
            // A read past the end fails the whole decode instead of returning short data, so a
            // truncated PNG shows up as a bad surface status.
            if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
            std::memcpy(data, r->bytes->data() + r->at, length);
            r->at += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &reader);
    EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    // A failed decode is recorded as a test failure and yields nullptr, which the caller's
    // ASSERT_TRUE then stops on.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // RGB24 surfaces leave the top byte unset; make both layouts comparable.
    bool rgb = cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24;
    ImagePtr image = Image::fromSurface(s);
    cairo_surface_destroy(s);
    // Forcing the top byte to 0xff lets opaque RGB24 pixels compare equal to the source's fully
    // opaque ARGB pixels.
    if (rgb) {
        for (int y = 0; y < image->pixelHeight(); ++y)
            for (int x = 0; x < image->pixelWidth(); ++x)
                image->setPixel(x, y, image->pixel(x, y) | 0xff000000u);
    }
    return image;
}

} // namespace

TEST(PngEncoding, RoundTripsThroughOtherDecodersAtEveryLevel) {
    // 700 x 500 RGBA is larger than one compression slice, so the slices must join up.
    ImagePtr translucent = translucentPattern(700, 500);
    ImagePtr opaque = makeImage(300, 200, photoPixel);
    // Sensor-like noise: its slices are coded by our own coder, the others by zlib.
    auto noise = [](int x, int y) {
        // A per-pixel hash XORs up to 5 low bits of noise into each colour channel and leaves the
        // alpha byte untouched.
        const uint32_t h = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 2246822519u);
        return photoPixel(x, y) ^ ((h >> 11) & 0x1f1f1fu);
    };
    ImagePtr noisy = makeImage(700, 500, noise);
    // Flat tiles beside the noise: our coder's slices then hold long runs of zeros, coded as runs.
    ImagePtr tiled = makeImage(700, 500, [&](int x, int y) {
        // The left 300 columns are opaque 16 by 16 blocks, each with its own green and blue level;
        // the remaining columns are the noise pattern.
        return x < 300 ? 0xff000000u | (uint32_t(x / 16 * 37) & 0xff) << 8 | (uint32_t(y / 16 * 53) & 0xff)
                       : noise(x, y);
    });
    // At every level, both decoders must read the output back within 1 per channel of the source.
    for (int level : {0, 1, 6, 9}) {
        SCOPED_TRACE("level " + std::to_string(level));
        for (const ImagePtr& source : {translucent, opaque, noisy, tiled}) {
            auto png = encodePNG(*source, {.compressionLevel = level});
            ASSERT_TRUE(png);
            ImagePtr byCairo = decodeWithCairo(*png);
            ASSERT_TRUE(byCairo);
            EXPECT_LE(maxDifference(*byCairo, *source), 1);
            auto ours = decodeImage(*png);
            ASSERT_TRUE(ours);
            EXPECT_LE(maxDifference(**ours, *source), 1);
        }
    }
    // Opaque images are written without alpha; the colour type says so.
    auto png = *encodePNG(*opaque);
    // Byte 25 is the IHDR colour type: 2 means truecolour without alpha, 6 means truecolour with
    // alpha.
    EXPECT_EQ(png[25], 2);
    EXPECT_EQ((*encodePNG(*translucent))[25], 6);
}

TEST(PngEncoding, ResolutionChunkAndOrientation) {
    ImagePtr image = makeImage(4, 2, photoPixel);
    auto png = *encodePNG(*image, {.dotsPerInch = 144});
    // The pHYs data follows its type: the x density at +4, the y density at +8, and the unit byte
    // at +12.
    size_t phys = find(png, "pHYs");
    ASSERT_NE(phys, std::string::npos);
    EXPECT_EQ(get32(png, phys + 4), 5669u); // 144 / 0.0254
    EXPECT_EQ(get32(png, phys + 8), 5669u);
    EXPECT_EQ(png[phys + 12], 1); // metres
    // Without a dotsPerInch option, no pHYs chunk is written at all.
    EXPECT_EQ(find(*encodePNG(*image), "pHYs"), std::string::npos);

    // An image with an orientation is written upright.
    auto turned = decodeImage(*encodePNG(*image->withOrientation(ImageOrientation::Right)));
    ASSERT_TRUE(turned);
    // Turned Right, the 4 x 2 picture comes back with 2 by 4 pixels, so the swap is in the stored
    // pixels themselves.
    EXPECT_EQ((*turned)->pixelWidth(), 2);
    EXPECT_EQ((*turned)->pixelHeight(), 4);
}

TEST(JpegCodec, QualityScaledDecodingAndExifOrientation) {
    ImagePtr photo =
        makeImage(400, 300, [](int x, int y) { return argb(255, x * 255 / 400, y * 255 / 300, 128); });
    auto jpeg = encodeJPEG(*photo, {.quality = 92, .dotsPerInch = 300});
    ASSERT_TRUE(jpeg);
    auto low = encodeJPEG(*photo, {.quality = 10});
    // For the same picture, lower quality must give a smaller file.
    EXPECT_LT(low->size(), jpeg->size());

    auto full = decodeImage(*jpeg);
    ASSERT_TRUE(full);
    // JPEG is lossy, so up to 6 per channel of difference is allowed.
    EXPECT_LE(maxDifference(**full, *photo), 6);
    EXPECT_TRUE((*full)->isOpaque());

    struct Case {
        int maxPixelSize, width, height;
    } cases[] = {{50, 50, 38}, {60, 60, 45}, {100, 100, 75}, {1000, 400, 300}};
    for (const Case& c : cases) {
        auto thumb = decodeImage(*jpeg, {.maxPixelSize = c.maxPixelSize});
        ASSERT_TRUE(thumb);
        EXPECT_EQ((*thumb)->pixelWidth(), c.width) << c.maxPixelSize;
        EXPECT_EQ((*thumb)->pixelHeight(), c.height) << c.maxPixelSize;
        // Still the same picture: the corner colours survive.
        Color corner = (*thumb)->colorAt((*thumb)->pixelWidth() - 1, (*thumb)->pixelHeight() - 1);
        EXPECT_GT(corner.red, 0.9);
        EXPECT_GT(corner.green, 0.9);
    }

    for (int o = 1; o <= 8; ++o) {
        // Every Exif orientation value from 1 to 8 is tried, each spliced into the same JPEG as an
        // APP1 segment.
        Bytes tagged = jpegWithOrientation(*jpeg, o);
        auto image = decodeImage(tagged);
        ASSERT_TRUE(image);
        EXPECT_EQ((*image)->orientation(), orientationFromExif(o));
        // The pixels are as stored: the orientation is applied once, later.
        EXPECT_EQ((*image)->pixelWidth(), 400);
        // readImageInfo must report the same orientation as the full decode.
        EXPECT_EQ(readImageInfo(tagged)->orientation, orientationFromExif(o));
    }
}

TEST(Decoding, WebPGifAndPngExif) {
    ImagePtr source = translucentPattern(16, 9);
    auto webp = decodeImage(webpLossless(*source));
    ASSERT_TRUE(webp) << webp.error().description;
    // The WebP round trip passes through 8-bit RGBA bytes, so 1 per channel of difference is
    // allowed.
    EXPECT_LE(maxDifference(**webp, *source), 1);

    auto gif = decodeImage(tinyGif());
    ASSERT_TRUE(gif) << gif.error().description;
    // Pixels come back as 32-bit ARGB, with full alpha for the opaque palette entries.
    EXPECT_EQ((*gif)->pixel(0, 0), 0xffff0000u);
    EXPECT_EQ((*gif)->pixel(1, 0), 0xff00ff00u);
    EXPECT_EQ((*gif)->pixel(2, 2), 0xff0000ffu);
    EXPECT_EQ((*gif)->pixel(3, 1), 0u); // transparent index

    // Exif orientation 6 must come out as ImageOrientation::Right; size() then reports the turned
    // 9 by 16, while the pixel width stays 16.
    Bytes png = pngWithOrientation(*encodePNG(*source), 6);
    auto tagged = decodeImage(png);
    ASSERT_TRUE(tagged);
    EXPECT_EQ((*tagged)->orientation(), ImageOrientation::Right);
    EXPECT_EQ((*tagged)->size(), Size(9, 16));

    auto info = readImageInfo(png);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, ImageFormat::PNG);
    EXPECT_EQ(info->pixelWidth, 16);

    // The file-path tests write the tagged PNG into a temporary directory. A missing file must
    // fail as an I/O error, and a 10-byte limit must fail as too large.
    testing_support::TempDir dir;
    auto path = dir.path() / "image.png";
    testing_support::writeFile(path, std::string(png.begin(), png.end()));
    EXPECT_TRUE(decodeImageFile(path));
    EXPECT_EQ(decodeImageFile(dir.path() / "missing.png").error().code, kDecodeErrorIO);
    EXPECT_EQ(decodeImageFile(path, {.limits = {.maxBytes = 10}}).error().code, kDecodeErrorTooLarge);
}

TEST(Decoding, DamagedAndOversizedImagesAreRejected) {
    const Bytes png = *encodePNG(*makeImage(20, 10, photoPixel));
    const Bytes jpeg = *encodeJPEG(*makeImage(64, 48, photoPixel));
    const Bytes gif = tinyGif();
    const Bytes webp = webpLossless(*translucentPattern(8, 8));

    // Overwrites the IHDR width and height at bytes 16 and 20 and recomputes the IHDR CRC, so the
    // CRC check still passes and only the size checks can reject the result.
    auto pngWithSize = [&](uint32_t w, uint32_t h) {
        Bytes b = png;
        put32(b, 16, w);
        put32(b, 20, h);
        fixCrc(b, 12);
        return b;
    };
    // Finds the first baseline (0xc0) or progressive (0xc2) frame header. The height is the two
    // bytes at +5 and the width the two bytes at +7, after the marker, the segment length and the
    // precision byte.
    auto jpegWithSize = [&](int w, int h) {
        Bytes b = jpeg;
        size_t sof = 2;
        while (sof + 1 < b.size() && !(b[sof] == 0xff && (b[sof + 1] == 0xc0 || b[sof + 1] == 0xc2)))
            ++sof;
        b[sof + 5] = uint8_t(h >> 8);
        b[sof + 6] = uint8_t(h);
        b[sof + 7] = uint8_t(w >> 8);
        b[sof + 8] = uint8_t(w);
        return b;
    };
    auto flipped = [](Bytes b, size_t at) {
        // XOR with a nonzero value always changes the byte, whatever it held.
        b[at] ^= 0x5a;
        return b;
    };
    auto truncated = [](const Bytes& b, size_t keep) { return Bytes(b.begin(), b.begin() + long(keep)); };
    Bytes gifHuge = gif;
    // Bytes 6 to 9 are the GIF logical screen width and height, set here to 65535 each.
    gifHuge[6] = gifHuge[7] = gifHuge[8] = gifHuge[9] = 0xff;
    // An ftyp box naming HEIC brands, followed by filler; the expected code is Damaged rather than
    // UnknownFormat.
    Bytes heicJunk = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c',
                      0, 0, 0, 0,  'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'};
    heicJunk.resize(200, 0x41);

    struct Case {
        const char* name;
        Bytes bytes;
        int code;
    } cases[] = {
        {"empty", {}, kDecodeErrorUnknownFormat},
        {"text", {'h', 'e', 'l', 'l', 'o'}, kDecodeErrorUnknownFormat},
        {"png signature only", truncated(png, 8), kDecodeErrorDamaged},
        {"png truncated", truncated(png, png.size() / 2), kDecodeErrorDamaged},
        {"png bad IDAT crc", flipped(png, find(png, "IDAT") + 6), kDecodeErrorDamaged},
        {"png bad IHDR crc", flipped(png, 30), kDecodeErrorDamaged},
        {"png huge dimensions", pngWithSize(100000, 100000), kDecodeErrorTooLarge},
        {"png too many pixels", pngWithSize(30000, 30000), kDecodeErrorTooLarge},
        {"png zero width", pngWithSize(0, 10), kDecodeErrorDamaged},
        {"jpeg header only", truncated(jpeg, 2), kDecodeErrorDamaged},
        {"jpeg truncated", truncated(jpeg, jpeg.size() / 2), kDecodeErrorDamaged},
        {"jpeg huge dimensions", jpegWithSize(65000, 65000), kDecodeErrorTooLarge},
        {"jpeg zero height", jpegWithSize(64, 0), kDecodeErrorDamaged},
        {"gif huge screen", gifHuge, kDecodeErrorTooLarge},
        {"gif truncated", truncated(gif, gif.size() - 8), kDecodeErrorDamaged},
        {"webp truncated", truncated(webp, 20), kDecodeErrorDamaged},
        {"webp corrupt", flipped(flipped(webp, webp.size() / 2), webp.size() / 2 + 1), kDecodeErrorDamaged},
        {"heic junk", heicJunk, kDecodeErrorDamaged},
    };
    // Each case must fail with its listed code and a non-empty description, and its name is
    // printed so a failing case is easy to identify.
    for (const Case& c : cases) {
        auto result = decodeImage(c.bytes);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().code, c.code) << c.name << ": " << result.error().description;
        EXPECT_FALSE(result.error().description.empty());
    }
    // Limits are the caller's: a small pixel budget rejects a valid image.
    EXPECT_EQ(decodeImage(png, {.limits = {.maxPixels = 100}}).error().code, kDecodeErrorTooLarge);
    // The 20 x 10 PNG has 200 pixels, so a 100-pixel budget rejects it. A 10-byte budget is
    // smaller than any PNG, which starts with an 8-byte signature and a 25-byte IHDR chunk.
    EXPECT_EQ(decodeImage(png, {.limits = {.maxBytes = 10}}).error().code, kDecodeErrorTooLarge);
}
