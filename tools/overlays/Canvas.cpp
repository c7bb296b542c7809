/*
 * Implements the generator's canvas, random source, noise and writers on Cairo and libjpeg. A
 * Canvas owns one ARGB32 image surface and the context that draws on it. Pixel work such as blur
 * reads the memory through pixels(), which flushes pending drawing first, and must call mark_dirty
 * afterwards so Cairo sees the change. Noise hashes integer lattice points and interpolates
 * between them, and the writers read the finished surface.
 */
#include "Canvas.h"

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace resgen {

Canvas::Canvas(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))
    , m_cr(cairo_create(m_surface)) {}

Canvas::~Canvas() {
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

// Flushing lands any queued drawing in memory before direct access; each word is a premultiplied
// ARGB pixel in native byte order, alpha in the top byte.
std::uint32_t* Canvas::pixels() const {
    cairo_surface_flush(m_surface);
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(m_surface));
}

int Canvas::stride() const {
    // Cairo reports the stride in bytes, so dividing by 4 gives pixels per row, which may exceed
    // the width.
    return cairo_image_surface_get_stride(m_surface) / 4;
}

void Canvas::fill(double r, double g, double b, double a) {
    cairo_save(m_cr);
    // SOURCE replaces every pixel, alpha included, instead of blending, so fill(0, 0, 0, 0) clears
    // the canvas; save/restore keeps the operator from leaking into later drawing.
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(m_cr, r, g, b, a);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
}

void Canvas::drawScaled(const Canvas& other, cairo_operator_t op, double alpha) {
    cairo_save(m_cr);
    cairo_set_operator(m_cr, op);
    // Maps the other canvas onto this one, e.g. 100 x 50 onto 400 x 200 scales by 4 both ways.
    cairo_scale(m_cr, double(m_width) / other.width(), double(m_height) / other.height());
    cairo_set_source_surface(m_cr, other.surface(), 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(m_cr);
    // PAD repeats the edge pixels so filtering doesn't fade the borders towards transparent.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    const bool enlarging = other.width() < m_width;
    cairo_pattern_set_filter(pattern, enlarging ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(m_cr, alpha);
    cairo_restore(m_cr);
}

namespace {

// One box pass over a line of n pixels spaced by step, four channels, edges clamped.
void boxLine(std::uint32_t* line, int n, int step, int radius, std::vector<std::uint32_t>& scratch) {
    // The line is overwritten in place while the window still needs the old values, so it is
    // copied first.
    scratch.resize(n);
    for (int i = 0; i < n; ++i)
        scratch[i] = line[i * step];
    const int window = 2 * radius + 1;
    std::uint32_t sum[4] = {0, 0, 0, 0};
    // Indices are clamped, so the edges repeat: with radius 2 the first window holds pixel 0 three
    // times plus pixels 1 and 2.
    auto at = [&](int i) { return scratch[std::clamp(i, 0, n - 1)]; };
    for (int i = -radius; i <= radius; ++i)
        for (int c = 0; c < 4; ++c)
            sum[c] += (at(i) >> (8 * c)) & 0xFF;
    for (int i = 0; i < n; ++i) {
        std::uint32_t out = 0;
        for (int c = 0; c < 4; ++c)
            out |= ((sum[c] + window / 2) / window) << (8 * c);
        line[i * step] = out;
        const std::uint32_t add = at(i + radius + 1), sub = at(i - radius);
        for (int c = 0; c < 4; ++c)
            sum[c] += ((add >> (8 * c)) & 0xFF) - ((sub >> (8 * c)) & 0xFF);
    }
}

} // namespace

void Canvas::blur(double radius) {
    if (radius < 0.5) return;
    // Three box passes of width w approximate a Gaussian with sigma^2 = (w^2 - 1) / 4.
    const int box = std::max(1, int(std::lround(radius * 0.85)));
    std::uint32_t* data = pixels();
    const int rowStride = stride();
    std::vector<std::uint32_t> scratch;
    // Each pass blurs all rows then all columns; channels are premultiplied, so colour and alpha
    // spread together.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < m_height; ++y)
            boxLine(data + y * rowStride, m_width, 1, box, scratch);
        for (int x = 0; x < m_width; ++x)
            boxLine(data + x, m_height, rowStride, box, scratch);
    }
    cairo_surface_mark_dirty(m_surface);
}

Random::Random(std::string_view seed)
    : m_engine(std::hash<std::string_view>{}(seed)) {}

double Random::uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(m_engine);
}

int Random::integer(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(m_engine);
}

double Random::gaussian(double mean, double deviation) {
    return std::normal_distribution<double>(mean, deviation)(m_engine);
}

namespace {

double lattice(int x, int y, std::uint32_t seed) {
    // Mixes the coordinates and seed into a hash whose low 24 bits give a value in [0, 1].
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / double(0xFFFFFF);
}

double smooth(double t) {
    return t * t * (3 - 2 * t);
}

} // namespace

double noise2(double x, double y, std::uint32_t seed) {
    const int xi = int(std::floor(x)), yi = int(std::floor(y));
    // The smoothstep fade flattens the slope at lattice points, hiding the grid; x = 2.5 gives xi
    // = 2 and tx = 0.5.
    const double tx = smooth(x - xi), ty = smooth(y - yi);
    const double a = lattice(xi, yi, seed), b = lattice(xi + 1, yi, seed);
    const double c = lattice(xi, yi + 1, seed), d = lattice(xi + 1, yi + 1, seed);
    // Bilinear blend of the four corners: along x on both rows, then along y.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

double fractalNoise(double x, double y, int octaves, std::uint32_t seed) {
    double sum = 0, amplitude = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave shifts the seed by 101, doubles the frequency (2.03) and halves the
        // amplitude; dividing by the amplitude total keeps the sum in [0, 1].
        sum += amplitude * noise2(x, y, seed + i * 101);
        total += amplitude;
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum / total;
}

bool writeJpeg(const Canvas& canvas, const std::filesystem::path& path, int quality) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = canvas.width();
    info.image_height = canvas.height();
    // Three components per pixel: alpha is dropped.
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(canvas.width() * 3);
    const std::uint32_t* data = canvas.pixels();
    for (int y = 0; y < canvas.height(); ++y) {
        const std::uint32_t* source = data + y * canvas.stride();
        for (int x = 0; x < canvas.width(); ++x) {
            // Premultiplied pixels laid over black are the colour channels themselves.
            row[x * 3 + 0] = (source[x] >> 16) & 0xFF;
            row[x * 3 + 1] = (source[x] >> 8) & 0xFF;
            row[x * 3 + 2] = source[x] & 0xFF;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // A failed close is reported as a failed write.
    return std::fclose(file) == 0;
}

bool writePng(const Canvas& canvas, const std::filesystem::path& path) {
    return cairo_surface_write_to_png(canvas.surface(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace resgen
