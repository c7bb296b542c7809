#pragma once
// Small drawing helpers of the resource generator: a Cairo image surface that owns its context,
// a deterministic random source per picture, a separable box blur, noise, and JPEG/PNG output.
// The generator is a build tool, not part of the application's layers, so it draws with Cairo
// directly.

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace resgen {

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    cairo_t* cr() const { return m_cr; }
    cairo_surface_t* surface() const { return m_surface; }
    std::uint32_t* pixels() const;
    int stride() const; // in pixels

    void fill(double r, double g, double b, double a = 1.0);
    // Draws other scaled to this canvas's size with the given operator (bilinear when enlarging,
    // box-filtered when shrinking).
    void drawScaled(const Canvas& other, cairo_operator_t op = CAIRO_OPERATOR_OVER, double alpha = 1.0);
    // Three box passes in each direction: close to a Gaussian of the given radius.
    void blur(double radius);

private:
    int m_width;
    int m_height;
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

// One random source per picture, seeded by its name, so every build draws the same pictures.
class Random {
public:
    explicit Random(std::string_view seed);
    double uniform(double lo = 0.0, double hi = 1.0);
    int integer(int lo, int hi); // inclusive
    double gaussian(double mean, double deviation);
    bool chance(double p) { return uniform() < p; }

private:
    std::mt19937_64 m_engine;
};

// Smooth value noise in [0, 1] and its fractal sum, for smoke, blotches and light leaks.
double noise2(double x, double y, std::uint32_t seed);
double fractalNoise(double x, double y, int octaves, std::uint32_t seed);

// Writers. JPEG drops alpha (the pictures are opaque); PNG keeps it.
bool writeJpeg(const Canvas& canvas, const std::filesystem::path& path, int quality);
bool writePng(const Canvas& canvas, const std::filesystem::path& path);

} // namespace resgen
