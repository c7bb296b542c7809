/*
 * Turns the two resource property lists into pictures: readLooks and readRatios parse the
 * top-level array of a plist through readArray, stringOf and numberOf, and the two writers draw
 * one file per entry. writeFilterPreview paints a fixed landscape with paintScene, folds the
 * look's numbers once into LookParameters, then runs every pixel through applyLook before an
 * optional blur and a JPEG write. writeRatioThumbnail draws a centred frame of the entry's
 * proportions on a transparent square and writes a PNG. Colours from the list travel as numbers:
 * hexValue packs a six-digit string into one value and the preview unpacks it again into channels.
 */
#include "Previews.h"

#include "Canvas.h"

#include <plist/plist.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

namespace resgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
// kPreviewSide is the side of a filter preview and kRatioSide the side of a ratio thumbnail, both
// in pixels.
constexpr int kPreviewSide = 240;
constexpr int kRatioSide = 120;

// Lets a unique_ptr own a libplist node, so every early return releases the parsed tree.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistDeleter>;

// The property list's top-level array, or none.
Plist readArray(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return nullptr;
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    plist_t root = nullptr;
    // Input that does not parse leaves root at nullptr, which the check below turns into no
    // result.
    plist_from_memory(bytes.data(), uint32_t(bytes.size()), &root);
    // The tree is owned before its type is checked, so a root that parses but is not an array is
    // freed when nullptr is returned.
    Plist owned(root);
    if (!root || plist_get_node_type(root) != PLIST_ARRAY) return nullptr;
    return owned;
}

// A missing node or one that is not a string reads as the empty string, which the readers treat as
// absent.
std::string stringOf(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING) return {};
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    return std::string(text, length);
}

// Reals, unsigned integers and booleans all become doubles, true as 1 and false as 0; any other
// node type, or no node, gives no value, which sends readLooks down its string path.
std::optional<double> numberOf(plist_t node) {
    if (!node) return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return double(int64_t(value)); // negative integers are kept as two's complement
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return value ? 1.0 : 0.0;
    }
    default:
        return std::nullopt;
    }
}

struct Pixel {
    double r, g, b;
};

// A six-digit hexadecimal colour as a number; white when it is not one.
double hexValue(const std::string& text) {
    unsigned long value = 0xFFFFFF;
    // Only exactly six hex digits reach std::stoul, so it cannot throw; "FF8000" gives 16744448,
    // while "#FF8000" or "fff" keep 16777215, white.
    if (text.size() == 6 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
        value = std::stoul(text, nullptr, 16);
    return double(value);
}

// Weighted sum with the Rec. 709 luma coefficients, which add up to 1, so a grey (0.5, 0.5, 0.5)
// gives 0.5.
double luma(const Pixel& p) {
    return 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b;
}

// Moves each channel away from or toward the pixel's luma: amount 1 leaves it, 0 turns it grey,
// above 1 strengthens colour. Red (1, 0, 0) at 0.5 has luma 0.2126 and becomes (0.6063, 0.1063,
// 0.1063).
Pixel saturate(const Pixel& p, double amount) {
    const double l = luma(p);
    return {l + (p.r - l) * amount, l + (p.g - l) * amount, l + (p.b - l) * amount};
}

// The numbers of a look, read once (a preview reads them for every pixel).
struct LookParameters {
    // Every key the look lacks reads as 0. Exposure is kept as the factor 2^value, so 0 stops
    // gives 1 and 1 stop doubles; the hue goes from degrees to radians. Each channel's level is
    // the x, y, z triple that applyLook uses as constant, linear and square coefficients, and the
    // tone curve is five x, y points. Each flag is true for any non-zero value.
    explicit LookParameters(const Look& look) {
        brightness = look.value("Brightness", 0);
        contrast = look.value("Contrast", 0);
        saturation = look.value("Saturation", 0);
        exposure = std::exp2(look.value("Exposure", 0));
        vibrancy = look.value("Vibrancy", 0);
        hue = look.value("Hue", 0) * kPi / 180;
        const char* channels[] = {"Red", "Green", "Blue"};
        for (int c = 0; c < 3; ++c) {
            const std::string key = std::string(channels[c]) + "ColorLevel";
            levels[c] = {look.value(key + "x", 0), look.value(key + "y", 0), look.value(key + "z", 0)};
        }
        for (int i = 0; i < 5; ++i) {
            const std::string key = "ToneCurvePoint" + std::to_string(i);
            curve[i] = {look.value(key + "x", 0), look.value(key + "y", 0)};
        }
        gradientOpacity = look.value("GradientOpacity", 0);
        highlights = look.value("HighlightAmount", 0);
        shadows = look.value("ShadowAmount", 0);
        noir = look.value("HasNoirEffect", 0) != 0;
        transfer = look.value("HasTransferEffect", 0) != 0;
        fade = look.value("HasFadeEffect", 0) != 0;
        chrome = look.value("HasChromeEffect", 0) != 0;
        instant = look.value("HasInstantEffect", 0) != 0;
    }
    double brightness, contrast, saturation, exposure, vibrancy, hue;
    std::array<std::array<double, 3>, 3> levels;
    std::array<std::array<double, 2>, 5> curve;
    double gradientOpacity, highlights, shadows;
    bool noir, transfer, fade, chrome, instant;
};

// The look applied in the order of the application's filter chain, in a simplified form that is
// close enough for a 240-pixel preview.
Pixel applyLook(const LookParameters& look, Pixel p, double u, double v,
                const std::array<Pixel, 2>& gradient) {
    // Brightness is added, then contrast scales the distance from mid-grey 0.5: with contrast 1.2
    // a channel of 0.7 becomes 0.74.
    p = {p.r + look.brightness, p.g + look.brightness, p.b + look.brightness};
    p = {(p.r - 0.5) * look.contrast + 0.5, (p.g - 0.5) * look.contrast + 0.5,
         (p.b - 0.5) * look.contrast + 0.5};
    p = saturate(p, look.saturation);
    p = {p.r * look.exposure, p.g * look.exposure, p.b * look.exposure};
    // Vibrancy saturates dull pixels more than vivid ones: the factor is 1 + vibrancy × (1 −
    // spread), so a grey (spread 0) gets the whole vibrancy and a pixel spanning 0 to 1 gets none.
    if (look.vibrancy != 0) {
        const double mx = std::max({p.r, p.g, p.b}), mn = std::min({p.r, p.g, p.b});
        p = saturate(p, 1 + look.vibrancy * (1 - (mx - mn)));
    }
    if (const double hue = look.hue; hue != 0) {
        // Rotation about the grey axis.
        const double c = std::cos(hue), s = std::sin(hue), k = (1 - c) / 3, q = std::sqrt(1.0 / 3) * s;
        // The matrix rotates colour about the (1, 1, 1) axis by the hue angle; each row's
        // coefficients add up to 1, so greys lie on the axis and stay unchanged.
        p = {p.r * (c + k) + p.g * (k - q) + p.b * (k + q), p.r * (k + q) + p.g * (c + k) + p.b * (k - q),
             p.r * (k - q) + p.g * (k + q) + p.b * (c + k)};
    }
    // Each channel goes through its own quadratic l0 + l1·c + l2·c²; levels (0, 1, 0) leave it
    // unchanged.
    auto polynomial = [&](int channel, double c) {
        const auto& l = look.levels[channel];
        return l[0] + l[1] * c + l[2] * c * c;
    };
    p = {polynomial(0, p.r), polynomial(1, p.g), polynomial(2, p.b)};
    // Piecewise-linear tone curve through the five points, input clamped to 0..1 first; a segment
    // whose x does not increase returns its right y. With points (0,0), (0.25,0.2), (0.5,0.5),
    // (0.75,0.8), (1,1), c 0.6 falls in the third segment and gives 0.5 + 0.3 × 0.1 / 0.25 = 0.62.
    auto curve = [&](double c) {
        c = std::clamp(c, 0.0, 1.0);
        for (int i = 0; i < 4; ++i) {
            const double x0 = look.curve[i][0], y0 = look.curve[i][1];
            const double x1 = look.curve[i + 1][0], y1 = look.curve[i + 1][1];
            // The first segment whose right end reaches c is used; the last segment also takes any
            // c beyond the points, extending its line.
            if (c <= x1 || i == 3) return x1 > x0 ? y0 + (y1 - y0) * (c - x0) / (x1 - x0) : y1;
        }
        return c;
    };
    p = {curve(p.r), curve(p.g), curve(p.b)};
    if (const double opacity = look.gradientOpacity; opacity != 0) {
        // The gradient runs along the diagonal: t is 0 at the top-left pixel, where gradient[0]
        // applies, and comes close to 1 at the bottom-right.
        const double t = std::clamp((u + v) / 2, 0.0, 1.0);
        const Pixel g{gradient[0].r + (gradient[1].r - gradient[0].r) * t,
                      gradient[0].g + (gradient[1].g - gradient[0].g) * t,
                      gradient[0].b + (gradient[1].b - gradient[0].b) * t};
        // A screen blend weighted by the opacity: a channel of 0.5 under 0.5 becomes 0.75 at
        // opacity 1 and 0.625 at opacity 0.5.
        auto screen = [&](double c, double s) { return c + s * opacity - c * s * opacity; };
        p = {screen(p.r, g.r), screen(p.g, g.g), screen(p.b, g.b)};
    }
    if (look.highlights != 0 || look.shadows != 0) {
        const double l = std::clamp(luma(p), 0.0, 1.0);
        // The shadow term lifts dark pixels and the highlight term lowers bright ones unless
        // highlights is 1: for luma 0.5, shadows 0.3 and highlights 1 the lift is 0.3 × 0.25 × 0.4
        // = 0.03.
        const double lift = look.shadows * (1 - l) * (1 - l) * 0.4 - (1 - look.highlights) * l * l * 0.4;
        p = {p.r + lift, p.g + lift, p.b + lift};
    }
    if (look.noir) {
        const double l = std::clamp(luma(p), 0.0, 1.0);
        // Noir replaces colour by the smoothstep of clamped luma, which darkens tones below 0.5
        // and brightens those above; luma 0.25 gives 0.15625.
        const double s = l * l * (3 - 2 * l);
        p = {s, s, s};
    }
    // The remaining effects are fixed per-channel scales and offsets applied after noir, so a look
    // with both noir and transfer ends in a tinted grey.
    if (look.transfer) p = {p.r * 0.95 + 0.06, p.g * 0.92 + 0.04, p.b * 0.8 + 0.02};
    if (look.fade) {
        p = saturate(p, 0.7);
        p = {0.12 + p.r * 0.8, 0.12 + p.g * 0.8, 0.12 + p.b * 0.8};
    }
    if (look.chrome) {
        p = saturate(p, 1.25);
        p = {(p.r - 0.5) * 1.1 + 0.5, (p.g - 0.5) * 1.1 + 0.5, (p.b - 0.5) * 1.1 + 0.5};
    }
    if (look.instant) {
        p = saturate(p, 0.8);
        p = {0.08 + p.r * 0.9, 0.07 + p.g * 0.87, 0.04 + p.b * 0.78};
    }
    return p;
}

// A small landscape with every kind of colour a look changes: sky, sun, hills, meadow, water, flowers.
void paintScene(Canvas& canvas) {
    // The scene is square with its side taken from the canvas width; the sky paint covers the
    // whole canvas opaquely, so the colour reading in writeFilterPreview never meets transparent
    // pixels.
    cairo_t* cr = canvas.cr();
    const double s = canvas.width();
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, s * 0.6);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.2, 0.45, 0.85);
    cairo_pattern_add_color_stop_rgb(sky, 0.7, 0.6, 0.78, 0.95);
    cairo_pattern_add_color_stop_rgb(sky, 1, 1.0, 0.82, 0.6);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    cairo_pattern_t* sun = cairo_pattern_create_radial(s * 0.7, s * 0.38, 0, s * 0.7, s * 0.38, s * 0.22);
    cairo_pattern_add_color_stop_rgba(sun, 0, 1, 0.97, 0.8, 1);
    cairo_pattern_add_color_stop_rgba(sun, 0.25, 1, 0.85, 0.45, 0.9);
    cairo_pattern_add_color_stop_rgba(sun, 1, 1, 0.7, 0.4, 0);
    cairo_set_source(cr, sun);
    cairo_paint(cr);
    cairo_pattern_destroy(sun);
    // Each ridge is a filled polygon through 49 points from the bottom-left to the bottom-right
    // corner; the wave factor stays in 0..1, so its top edge lies between (base − height) and base
    // times the side, 0.38 to 0.58 for the first ridge.
    auto ridge = [&](double base, double height, double phase, double r, double g, double b) {
        cairo_move_to(cr, 0, s);
        for (int x = 0; x <= 48; ++x) {
            const double u = x / 48.0;
            cairo_line_to(cr, u * s,
                          s * (base - height * (0.5 + 0.5 * std::sin(u * 7 + phase) * std::cos(u * 3))));
        }
        cairo_line_to(cr, s, s);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, r, g, b);
        cairo_fill(cr);
    };
    ridge(0.58, 0.2, 0.5, 0.42, 0.4, 0.62);
    ridge(0.64, 0.12, 2.0, 0.25, 0.42, 0.35);
    // Water fills the band from 0.66 to 0.78 of the side, and the meadow below it takes the rest.
    cairo_pattern_t* water = cairo_pattern_create_linear(0, s * 0.66, 0, s * 0.78);
    cairo_pattern_add_color_stop_rgb(water, 0, 0.55, 0.7, 0.88);
    cairo_pattern_add_color_stop_rgb(water, 1, 0.15, 0.35, 0.55);
    cairo_set_source(cr, water);
    cairo_rectangle(cr, 0, s * 0.66, s, s * 0.12);
    cairo_fill(cr);
    cairo_pattern_destroy(water);
    cairo_set_source_rgb(cr, 0.32, 0.6, 0.22);
    cairo_rectangle(cr, 0, s * 0.78, s, s * 0.22);
    cairo_fill(cr);
    // The 90 flowers, red or pale yellow, sit between 0.8 and 1.0 of the side, inside the meadow.
    Random random("filter preview scene");
    for (int i = 0; i < 90; ++i) {
        const bool red = random.chance(0.6);
        cairo_set_source_rgb(cr, red ? 0.9 : 1.0, red ? 0.15 : 0.85, red ? 0.2 : 0.2);
        cairo_arc(cr, random.uniform(0, s), random.uniform(0.8, 1.0) * s, random.uniform(1.2, 3.0), 0,
                  2 * kPi);
        cairo_fill(cr);
    }
}

} // namespace

// A missing key gives the fallback without inserting anything, so the look stays const.
double Look::value(const std::string& key, double fallback) const {
    const auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

// Gives no result only when the file cannot be read or its root is not an array; entries that are
// not dictionaries or lack a non-empty ImageName string are skipped, so an array without usable
// entries yields an empty list.
std::optional<std::vector<Look>> readLooks(const std::filesystem::path& path) {
    Plist root = readArray(path);
    if (!root) return std::nullopt;
    std::vector<Look> looks;
    for (uint32_t i = 0; i < plist_array_get_size(root.get()); ++i) {
        plist_t entry = plist_array_get_item(root.get(), i);
        if (plist_get_node_type(entry) != PLIST_DICT) continue;
        Look look;
        look.imageName = stringOf(plist_dict_get_item(entry, "ImageName"));
        if (look.imageName.empty()) continue;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(entry, &iterator);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(entry, iterator, &key, &item);
            if (!key) break;
            // Numbers and booleans are stored as they are; strings are kept only under keys ending
            // in "color", as the packed value from hexValue, and every other value is dropped.
            if (auto number = numberOf(item))
                look.values[key] = *number;
            else if (std::string_view(key).ends_with("color"))
                look.values[key] = hexValue(stringOf(item));
            // Each key is released before the next call fills key again; the loop ends when no key
            // comes back.
            std::free(key);
        }
        std::free(iterator);
        looks.push_back(std::move(look));
    }
    return looks;
}

// Accepts only dictionaries with a non-empty ThumbnailImageName and a two-element Ratio array; an
// element of the pair that is not a number becomes 1.
std::optional<std::vector<RatioThumbnail>> readRatios(const std::filesystem::path& path) {
    Plist root = readArray(path);
    if (!root) return std::nullopt;
    std::vector<RatioThumbnail> ratios;
    for (uint32_t i = 0; i < plist_array_get_size(root.get()); ++i) {
        plist_t entry = plist_array_get_item(root.get(), i);
        if (plist_get_node_type(entry) != PLIST_DICT) continue;
        RatioThumbnail ratio;
        ratio.imageName = stringOf(plist_dict_get_item(entry, "ThumbnailImageName"));
        plist_t pair = plist_dict_get_item(entry, "Ratio");
        if (ratio.imageName.empty() || !pair || plist_get_node_type(pair) != PLIST_ARRAY ||
            plist_array_get_size(pair) != 2)
            continue;
        ratio.width = numberOf(plist_array_get_item(pair, 0)).value_or(1);
        ratio.height = numberOf(plist_array_get_item(pair, 1)).value_or(1);
        // Only the first accepted entry keeps the picture; entries skipped before it do not count.
        ratio.keepsPicture = ratios.empty();
        ratios.push_back(ratio);
    }
    return ratios;
}

// The steps run in order: paint the scene, rewrite every pixel through the look, mark the surface
// dirty, blur, then write at JPEG quality 90; the result is writeJpeg's.
bool writeFilterPreview(const Look& look, const std::filesystem::path& path) {
    Canvas canvas(kPreviewSide, kPreviewSide);
    paintScene(canvas);
    // colourOf reverses hexValue: 16744448 unpacks to bytes 255, 128, 0 and so to (1, 0.502, 0); a
    // missing key gives white.
    auto colourOf = [&](const char* key) {
        const auto it = look.values.find(key);
        if (it == look.values.end()) return Pixel{1, 1, 1};
        const auto v = static_cast<unsigned long>(it->second);
        return Pixel{((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
    };
    const std::array<Pixel, 2> gradient = {colourOf("GradientVector1color"),
                                           colourOf("GradientVector2color")};
    const LookParameters parameters(look);
    std::uint32_t* pixels = canvas.pixels();
    for (int y = 0; y < kPreviewSide; ++y) {
        for (int x = 0; x < kPreviewSide; ++x) {
            std::uint32_t& px = pixels[y * canvas.stride() + x];
            // Each pixel is packed in 32 bits with red in bits 16 to 23, green in 8 to 15 and blue
            // in 0 to 7; x and y over the side give u and v from 0 to 239/240.
            Pixel p{((px >> 16) & 0xFF) / 255.0, ((px >> 8) & 0xFF) / 255.0, (px & 0xFF) / 255.0};
            p = applyLook(parameters, p, double(x) / kPreviewSide, double(y) / kPreviewSide, gradient);
            // Channels are clamped to 0..1 and rounded to bytes, and alpha is written fully
            // opaque.
            auto byte = [](double c) { return std::uint32_t(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
            px = 0xFF000000u | (byte(p.r) << 16) | (byte(p.g) << 8) | byte(p.b);
        }
    }
    // The pixels were changed directly in memory, so cairo must be told before the blur and the
    // write read the surface.
    cairo_surface_mark_dirty(canvas.surface());
    const double blur = look.value("Blur", 0);
    // The radius scales with the preview side plus 0.6 once there is any blur: Blur 5 gives 5 ×
    // 240 / 1000 + 0.6 = 1.8.
    if (blur > 0) canvas.blur(blur * kPreviewSide / 1000.0 + 0.6);
    return writeJpeg(canvas, path, 90);
}

bool writeRatioThumbnail(const RatioThumbnail& ratio, const std::filesystem::path& path) {
    Canvas canvas(kRatioSide, kRatioSide);
    // The canvas starts fully transparent, so only the frame and its marks show in the PNG.
    canvas.fill(0, 0, 0, 0);
    cairo_t* cr = canvas.cr();
    const double box = kRatioSide * 0.78;
    // A non-positive width or height falls back to a square frame.
    const double w = ratio.width > 0 && ratio.height > 0 ? ratio.width : 1;
    const double h = ratio.width > 0 && ratio.height > 0 ? ratio.height : 1;
    // The longer side fills 78 percent of the thumbnail, 93.6 pixels: 16 by 9 gives scale 5.85 and
    // a frame of 93.6 by 52.65 at (13.2, 33.675).
    const double scale = box / std::max(w, h);
    const double rw = w * scale, rh = h * scale;
    const double x = (kRatioSide - rw) / 2, y = (kRatioSide - rh) / 2;
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
    cairo_rectangle(cr, x, y, rw, rh);
    // fill_preserve keeps the rectangle path, so the near-opaque outline is stroked on the same
    // path after the translucent fill.
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_stroke(cr);
    // Both marks are drawn in the 0.95 white left by the outline.
    if (ratio.keepsPicture) {
        // A small picture inside the frame: the picture stays as it is.
        cairo_move_to(cr, x + rw * 0.12, y + rh * 0.82);
        cairo_line_to(cr, x + rw * 0.4, y + rh * 0.45);
        cairo_line_to(cr, x + rw * 0.58, y + rh * 0.65);
        cairo_line_to(cr, x + rw * 0.7, y + rh * 0.52);
        cairo_line_to(cr, x + rw * 0.88, y + rh * 0.82);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_arc(cr, x + rw * 0.72, y + rh * 0.28, rw * 0.08, 0, 2 * kPi);
        cairo_fill(cr);
    } else {
        // Corner marks of a crop frame.
        const double m = std::min(rw, rh) * 0.22;
        cairo_set_line_width(cr, 5);
        // Bit 0 of corner picks the right edge and bit 1 the bottom, and dx, dy point back into
        // the frame, so each mark is an L of length m along both edges from its corner.
        for (int corner = 0; corner < 4; ++corner) {
            const double cx = corner % 2 ? x + rw : x, cy = corner / 2 ? y + rh : y;
            const double dx = corner % 2 ? -m : m, dy = corner / 2 ? -m : m;
            cairo_move_to(cr, cx + dx, cy);
            cairo_line_to(cr, cx, cy);
            cairo_line_to(cr, cx, cy + dy);
            cairo_stroke(cr);
        }
    }
    return writePng(canvas, path);
}

} // namespace resgen
