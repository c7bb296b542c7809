// Pictures made to hurt: decompression bombs, pictures larger than memory allows, files that are
// not files.

#include "GfxTestSupport.h"

#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/ImageEncoder.h"
#include "tests/support/StreamedPng.h"
#include "tests/support/TestSupport.h"

#include <webp/encode.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <future>
#include <sys/stat.h>
#include <thread>

using namespace gfx;
using namespace gfx_test;

namespace {

using Bytes = std::vector<uint8_t>;

// Left half red, right half blue; the bottom quarter green.
uint32_t quarters(int x, int y, int w, int h) {
    if (y >= h * 3 / 4) return 0x00ff00;
    return x < w / 2 ? 0xff0000 : 0x0000ff;
}

Bytes webpOf(const Image& image) {
    uint8_t* out = nullptr;
    std::vector<uint8_t> bgra(size_t(image.pixelWidth()) * image.pixelHeight() * 4);
    for (int y = 0; y < image.pixelHeight(); ++y)
        std::memcpy(bgra.data() + size_t(y) * image.pixelWidth() * 4, image.row(y),
                    size_t(image.pixelWidth()) * 4);
    size_t size = WebPEncodeLosslessBGRA(bgra.data(), image.pixelWidth(), image.pixelHeight(),
                                         image.pixelWidth() * 4, &out);
    Bytes bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

// Restores the shared budget's capacity when a test that shrank it ends.
struct BudgetScope {
    uint64_t saved = DecodeBudget::shared().capacity();
    ~BudgetScope() { DecodeBudget::shared().setCapacity(saved); }
};

} // namespace

// A picture scaled while it is decoded keeps what it shows: each format, interlaced PNG included,
// comes out at the size asked for with its regions where they were.
TEST(HostilePictures, ScaledDecodesKeepThePictureInEveryFormat) {
    const int w = 640, h = 480;
    auto pixel = [&](uint32_t x, uint32_t y) { return quarters(int(x), int(y), w, h); };
    ImagePtr source =
        makeImage(w, h, [&](int x, int y) { return 0xff000000u | pixel(uint32_t(x), uint32_t(y)); });
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"png", testing_support::streamedPng(w, h, false, pixel)},
        {"interlaced png", testing_support::streamedPng(w, h, true, pixel)},
        {"jpeg", *encodeJPEG(*source)},
        {"webp", webpOf(*source)},
    };
    for (const Case& c : cases) {
        auto image = decodeImage(c.bytes, {.maxPixelSize = 64});
        ASSERT_TRUE(image) << c.name << ": " << image.error().description;
        EXPECT_EQ((*image)->pixelWidth(), 64) << c.name;
        EXPECT_EQ((*image)->pixelHeight(), 48) << c.name;
        auto near = [](uint32_t a, uint32_t b) {
            for (int shift : {0, 8, 16, 24})
                if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 24) return false;
            return true;
        };
        EXPECT_TRUE(near((*image)->pixel(8, 8), 0xffff0000u)) << c.name << std::hex << (*image)->pixel(8, 8);
        EXPECT_TRUE(near((*image)->pixel(56, 8), 0xff0000ffu))
            << c.name << std::hex << (*image)->pixel(56, 8);
        EXPECT_TRUE(near((*image)->pixel(32, 44), 0xff00ff00u))
            << c.name << std::hex << (*image)->pixel(32, 44);
        // The whole picture, decoded, is the same as before.
        auto whole = decodeImage(c.bytes);
        ASSERT_TRUE(whole) << c.name;
        EXPECT_EQ((*whole)->pixelWidth(), w);
        EXPECT_TRUE(near((*whole)->pixel(w - 1, 0), 0xff0000ffu)) << c.name;
    }
}

// A bomb of 13,000 x 1,900 pixels (about 100 MB decoded, 70 kilobytes stored) becomes a
// thumbnail while holding little more than the thumbnail, and decodes running at once never hold
// more than the budget together.
TEST(HostilePictures, BombsShrinkWithinTheSharedBudget) {
    const Bytes bomb = testing_support::streamedPng(13000, 1900);
    EXPECT_LT(bomb.size(), 1u << 20);
    auto& budget = DecodeBudget::shared();
    budget.resetPeak();
    auto thumbnail = decodeImage(bomb, {.maxPixelSize = 256});
    ASSERT_TRUE(thumbnail) << thumbnail.error().description;
    EXPECT_EQ((*thumbnail)->pixelWidth(), 256);
    EXPECT_LT(budget.peak(), 2u << 20); // the thumbnail and two rows, not 100 MB

    // Full decodes of eight at once, with room for two: each waits for its share.
    BudgetScope scope;
    const Bytes medium = testing_support::streamedPng(1000, 1000);
    budget.setCapacity(2 * 1000 * 1000 * 4 + (1 << 20));
    budget.resetPeak();
    std::vector<std::future<bool>> decodes;
    for (int i = 0; i < 8; ++i)
        decodes.push_back(std::async(std::launch::async, [&] { return decodeImage(medium).ok(); }));
    for (auto& decode : decodes)
        EXPECT_TRUE(decode.get());
    EXPECT_LE(budget.peak(), budget.capacity());
    EXPECT_EQ(budget.inUse(), 0u);

    // One that needs more than the whole budget is that picture's error, and the next one decodes.
    budget.setCapacity(1 << 20);
    auto refused = decodeImage(medium);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, kDecodeErrorOutOfMemory);
    EXPECT_NE(refused.error().description.find("1000 x 1000"), std::string::npos);
    EXPECT_TRUE(decodeImage(medium, {.maxPixelSize = 100}));
}

// A valid picture whose text before its pixels is past what the decoder takes (a chunk that
// inflates to a gigabyte, as zTXt or as compressed iTXt, or 200,000 of them) is refused as too large, the
// text not inflated past the limits, and so is its header alone. Before, each was "damaged: non-recoverable
// state", and the header passed.
TEST(HostilePictures, TextChunksPastTheLimitsAreTooLargeNotDamage) {
    const Bytes plain = testing_support::streamedPng(8, 8);
    // The picture with `chunks` put after its header, or after its pixels.
    auto withChunks = [&](const Bytes& chunks, bool afterPixels = false) {
        const size_t at = afterPixels ? plain.size() - 12 : 8 + 4 + 4 + 13 + 4;
        Bytes out(plain.begin(), plain.begin() + long(at));
        out.insert(out.end(), chunks.begin(), chunks.end());
        out.insert(out.end(), plain.begin() + long(at), plain.end());
        return out;
    };
    auto chunk = [](const char* type, const Bytes& body) {
        Bytes out;
        const uint32_t length = uint32_t(body.size());
        for (int shift : {24, 16, 8, 0})
            out.push_back(uint8_t(length >> shift));
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), body.begin(), body.end());
        const uint32_t crc = uint32_t(crc32(0, out.data() + 4, uInt(body.size() + 4)));
        for (int shift : {24, 16, 8, 0})
            out.push_back(uint8_t(crc >> shift));
        return out;
    };
    // A gigabyte of spaces, deflated (about a megabyte).
    Bytes gigabyte;
    {
        z_stream z{};
        deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 8, Z_RLE);
        const Bytes spaces(1 << 20, ' ');
        Bytes buffer(1 << 16);
        for (int block = 0; block < 1024; ++block) {
            z.next_in = const_cast<uint8_t*>(spaces.data());
            z.avail_in = uInt(spaces.size());
            const int flush = block == 1023 ? Z_FINISH : Z_NO_FLUSH;
            do {
                z.next_out = buffer.data();
                z.avail_out = uInt(buffer.size());
                deflate(&z, flush);
                gigabyte.insert(gigabyte.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
    }
    ASSERT_LT(gigabyte.size(), 2u << 20);
    Bytes zText = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    zText.insert(zText.end(), gigabyte.begin(), gigabyte.end());
    Bytes iText = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 1, 0, 0, 0};
    iText.insert(iText.end(), gigabyte.begin(), gigabyte.end());
    Bytes many;
    for (int i = 0; i < 200000; ++i) {
        const Bytes entry = chunk("tEXt", {'k', 0, 'v'});
        many.insert(many.end(), entry.begin(), entry.end());
    }
    struct Case {
        const char* name;
        Bytes picture;
    };
    const Case cases[] = {
        {"zTXt inflating to 1 GiB", withChunks(chunk("zTXt", zText))},
        {"iTXt inflating to 1 GiB", withChunks(chunk("iTXt", iText))},
        {"200,000 tEXt", withChunks(many)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = decodeImage(c.picture);
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().code, kDecodeErrorTooLarge);
        EXPECT_EQ(decoded.error().description.rfind("The image is too large", 0), 0u);
        auto header = readImageInfo(c.picture);
        ASSERT_FALSE(header);
        EXPECT_EQ(header.error().code, kDecodeErrorTooLarge);
    }
    // A text chunk of a few words takes nothing from the picture, and text after the pixels is
    // never read.
    EXPECT_TRUE(decodeImage(withChunks(chunk("tEXt", {'T', 'i', 't', 'l', 'e', 0, 'a'}))));
    EXPECT_TRUE(decodeImage(withChunks(chunk("zTXt", zText), true)));
}

// A pipe or a device named like a picture answers at once with an error that says what it is.
TEST(HostilePictures, FilesThatAreNotFilesAnswerAtOnce) {
    testing_support::TempDir dir;
    const auto fifo = dir.path() / "pipe.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto answered = std::async(std::launch::async, [&] { return decodeImageFile(fifo); });
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "reading a pipe blocked";
    auto pipe = answered.get();
    ASSERT_FALSE(pipe);
    EXPECT_EQ(pipe.error().code, kDecodeErrorIO);
    EXPECT_NE(pipe.error().description.find("a pipe"), std::string::npos) << pipe.error().description;

    auto device = decodeImageFile("/dev/zero");
    ASSERT_FALSE(device);
    EXPECT_NE(device.error().description.find("a device"), std::string::npos) << device.error().description;
    auto folder = decodeImageFile(dir.path());
    ASSERT_FALSE(folder);
    EXPECT_NE(folder.error().description.find("a folder"), std::string::npos) << folder.error().description;
}
