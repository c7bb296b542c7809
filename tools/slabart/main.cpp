// Draws every decoration picture of the text styles into the folder given as the only argument,
// one PNG per name, on all cores.

#include "Pictures.h"
#include "tools/support/ToolSupport.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Template pictures are black with an alpha shape, so the pixels are written as straight RGBA with
// fast compression: most of the time of the generator goes into compressing large badges.
bool writePng(cairo_surface_t* surface, const std::filesystem::path& path) {
    // Makes sure all pending drawing has reached the surface's memory before the pixels are read
    // straight from it.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4);
    bool ok = png && info;
    // On any libpng error, control jumps back here and the picture counts as not written. Both the
    // destroy and the fclose below still run.
    if (ok && setjmp(png_jmpbuf(png)))
        ok = false;
    else if (ok) {
        png_init_io(png, file);
        png_set_compression_level(png, 1);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            const auto* pixels = reinterpret_cast<const std::uint32_t*>(data + y * stride);
            for (int x = 0; x < width; ++x) {
                // A Cairo ARGB32 pixel is a native 32-bit word: alpha in the top byte, then red,
                // green and blue. The colour bytes are premultiplied by alpha.
                const std::uint32_t p = pixels[x];
                const unsigned a = p >> 24;
                auto channel = [&](int shift) {
                    const unsigned c = (p >> shift) & 0xFF;
                    // Undoes the premultiplication with rounding, for example a = 128 and c = 64
                    // gives (16320 + 64) / 128 = 128. The min keeps a colour above its alpha
                    // within a byte, and fully clear pixels become 0.
                    return static_cast<unsigned char>(a ? std::min(255u, (c * 255 + a / 2) / a) : 0);
                };
                row[x * 4 + 0] = channel(16);
                row[x * 4 + 1] = channel(8);
                row[x * 4 + 2] = channel(0);
                row[x * 4 + 3] = static_cast<unsigned char>(a);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    // Passes null for a struct that was never created, so a failed create is cleaned up the same
    // way as a finished write.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // The file is always closed. The result is true only if both the close and the write
    // succeeded.
    return std::fclose(file) == 0 && ok;
}

bool drawPicture(const slabart::Picture& picture, const std::filesystem::path& folder) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
    cairo_t* cr = cairo_create(surface);
    // Pictures are drawn in units of one hundredth of their height, so a 300-pixel-high picture is
    // scaled by 3 and draw code stays the same at every size.
    const double scale = picture.height / 100.0;
    cairo_scale(cr, scale, scale);
    // The same generator is used by draw and then by chalkify, so the chalk grain depends on how
    // many numbers draw has used. Reordering the two changes the output.
    slabart::Random random(picture.name);
    picture.draw(cr, random);
    cairo_destroy(cr);
    // Runs after the context is destroyed, on the finished pixels only.
    if (picture.chalk) slabart::chalkify(surface, random, 0.7);
    std::string file = picture.name;
    if (!file.ends_with(".png")) file += ".png";
    const bool written = writePng(surface, folder / file);
    cairo_surface_destroy(surface);
    if (!written) std::fprintf(stderr, "slabart: cannot write %s\n", file.c_str());
    return written;
}

} // namespace

int main(int argc, char** argv) {
    const auto output = toolsupport::outputFolder(argc, argv);
    if (!output) return 2;
    const std::filesystem::path& folder = *output;
    const auto pictures = slabart::allPictures();
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> workers;
    // hardware_concurrency may report 0, so at least one worker is always started.
    const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < count; ++t)
        workers.emplace_back([&] {
            // The atomic counter hands out each index to exactly one worker. A worker stops once
            // its index passes the end, and any failed picture makes the whole run fail.
            for (std::size_t i = next++; i < pictures.size(); i = next++)
                if (!drawPicture(pictures[i], folder)) ok = false;
        });
    for (auto& worker : workers)
        worker.join();
    // A bad argument exits with 2 above, and any unwritten picture exits with 1.
    return ok ? 0 : 1;
}
