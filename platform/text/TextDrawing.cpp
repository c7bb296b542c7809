#include "platform/text/TextDrawing.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/text/FontFace.h"

namespace txt {

namespace {

const cairo_font_options_t* unhintedOptions() {
    static cairo_font_options_t* options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        return o;
    }();
    return options;
}

void selectFace(cairo_t* cr, const FontFace& face, double size) {
    cairo_set_font_face(cr, face.file().cairoFace());
    // Font space is y down here, so the shear x' = x + slant * y(up) has a negative xy term.
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, size, 0, -face.slant() * size, size, 0, 0);
    cairo_set_font_matrix(cr, &matrix);
    cairo_set_font_options(cr, unhintedOptions());
}

enum class Mode { Fill, Path };

// The point value of a letter tile, 0 for a glyph that is not one of the letters A to Z.
int tileValue(const FontFace& face, uint32_t glyph) {
    static constexpr int kValues[26] = {1, 3, 3, 2,  1, 4, 2, 4, 1, 8, 5, 1, 3,
                                        1, 1, 3, 10, 1, 1, 1, 1, 4, 4, 8, 4, 10};
    for (int letter = 0; letter < 26; ++letter)
        if (face.file().glyphForCharacter(U'A' + char32_t(letter)) == glyph) return kValues[letter];
    return 0;
}

// Adds the backings of a Tiles or Tape face's glyphs to the path: a rounded square per tile, a
// plain band piece per character of tape.
void addBackings(cairo_t* cr, const FontFace& face, std::span<const Glyph> glyphs,
                 std::span<const cairo_glyph_t> placed) {
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const gfx::Rect& ink = glyphs[i].ink;
        if (!(ink.size.width > 0 && ink.size.height > 0)) continue;
        const double x = placed[i].x + ink.origin.x;
        const double y = placed[i].y - ink.origin.y - ink.size.height;
        const double w = ink.size.width, h = ink.size.height;
        if (face.look() == FaceLook::Tiles) {
            const double r = std::min(w, h) * 0.12;
            cairo_new_sub_path(cr);
            cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
            cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
            cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
            cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
            cairo_close_path(cr);
        } else {
            // Tape runs on to the next character's piece, across any extra kern between them.
            const bool joined = i + 1 < glyphs.size() && glyphs[i + 1].ink.size.width > 0;
            const double right = joined ? placed[i + 1].x + glyphs[i + 1].ink.origin.x : x + w;
            cairo_rectangle(cr, x, y, std::max(w, right - x), h);
        }
    }
}

constexpr double kTileValueScale = 0.26;

// The digits of the tiles' point values, small in each tile's lower right corner, to be drawn at
// kTileValueScale times the size. Reads glyph boxes, so it is called without the face's lock.
std::vector<cairo_glyph_t> tileValueGlyphs(const FontFace& face, double size, std::span<const Glyph> glyphs,
                                           std::span<const cairo_glyph_t> placed) {
    const double valueSize = size * kTileValueScale;
    const double cap = face.metrics().capHeight * size;
    std::vector<cairo_glyph_t> digits;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const gfx::Rect& ink = glyphs[i].ink;
        const int value = ink.size.width > 0 ? tileValue(face, glyphs[i].glyph) : 0;
        if (value == 0) continue;
        const std::string text = std::to_string(value);
        double width = 0;
        std::vector<std::pair<uint32_t, double>> run;
        for (char digit : text) {
            const uint32_t glyph = face.file().glyphForCharacter(char32_t(digit));
            if (!glyph) break;
            const EmBox box = face.glyphBox(glyph);
            run.emplace_back(glyph, width - box.x0 * valueSize);
            width += (box.x1 - box.x0 + 0.04) * valueSize;
        }
        if (run.size() != text.size()) continue;
        const double right = placed[i].x + ink.origin.x + ink.size.width - cap * 0.12;
        const double baseline = placed[i].y + cap * 0.3;
        for (auto [glyph, x] : run)
            digits.push_back({glyph, right - width + x, baseline});
    }
    return digits;
}

void addGlyphs(cairo_t* cr, const FontFace& face, double size, std::span<const cairo_glyph_t> glyphs) {
    if (glyphs.empty()) return;
    selectFace(cr, face, size);
    cairo_glyph_path(cr, glyphs.data(), int(glyphs.size()));
}

// A device coordinate in FreeType's 1/64 pixel. Layouts place glyphs at short binary fractions
// (sizes, kerning and places kept at single precision), so outline points often lie exactly
// halfway between two steps, where the last bit of the translation, which depends on the order
// the place was added up in, would decide which way a whole glyph rounds: 1/64 pixel, a few levels
// along every upright edge, between two drawings of the same design. The value is first snapped
// to 2^-32 pixel, far below any step a layout makes and far above that noise, and a half always
// rounds up.
FT_Pos toSubpixels(double pixels) {
    constexpr double kFine = 4294967296.0, kFinePerStep = kFine / 64;
    const double fine = std::nearbyint(pixels * kFine);
    return FT_Pos(std::floor((fine + kFinePerStep / 2) / kFinePerStep));
}

// Outlines farther than this beyond the clip (in device pixels) are left to Cairo.
constexpr double kRasterReach = 4096;

// Fills the glyphs' outlines with the current source and operator, as filling their Cairo path
// would, but with the coverage computed by FreeType's rasteriser (several times quicker than
// Cairo's for curved outlines) into one mask over the glyphs' box in device space. Each glyph is
// rasterised on its own (FreeType works in bands, and one outline as wide as a line would be
// walked once per band) and the coverages add up to full at most: letters that abut show no seam,
// and a translucent colour does not darken where script letters overlap. Returns false, having
// drawn nothing, where Cairo must fill the path instead: a target that is not a bitmap, aliased
// drawing, outlines too far out. Called with the face's lock held.
bool rasterizeGlyphs(cairo_t* cr, const FontFace& face, double size, std::span<const cairo_glyph_t> glyphs) {
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    if (cairo_get_antialias(cr) == CAIRO_ANTIALIAS_NONE) return false;
    // Font units (y up) to device pixels: the font matrix selectFace sets, then the user space's.
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    const double s = size / face.file().unitsPerEm(), shear = face.slant() * s;
    const double a = ctm.xx * s, c = ctm.xx * shear - ctm.xy * s;
    const double b = ctm.yx * s, d = ctm.yx * shear - ctm.yy * s;
    const double determinant = a * d - b * c;
    if (!std::isfinite(determinant)) return false;
    if (determinant == 0) return true; // nothing shows
    double cx0, cy0, cx1, cy1;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    cairo_restore(cr);
    if (!(cx1 > cx0 && cy1 > cy0)) return true;

    // Every outline in device pixels, one after the other.
    FT_Face ft = face.file().ftFace();
    std::vector<gfx::Point> device;
    std::vector<char> tags;
    // The last point of each contour, within its glyph.
    std::vector<std::remove_pointer_t<decltype(FT_Outline::contours)>> contours;
    std::vector<std::pair<size_t, size_t>> ends; // per glyph: end of its points and of its contours
    FT_Matrix savedMatrix;
    FT_Vector savedDelta;
    FT_Get_Transform(ft, &savedMatrix, &savedDelta);
    FT_Set_Transform(ft, nullptr, nullptr);
    for (const cairo_glyph_t& glyph : glyphs) {
        if (FT_Load_Glyph(ft, FT_UInt(glyph.index),
                          FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            continue;
        const FT_Outline& outline = ft->glyph->outline;
        if (outline.n_points <= 0 || outline.n_contours <= 0) continue;
        const double tx = ctm.xx * glyph.x + ctm.xy * glyph.y + ctm.x0;
        const double ty = ctm.yx * glyph.x + ctm.yy * glyph.y + ctm.y0;
        for (int i = 0; i < outline.n_points; ++i) {
            const double x = double(outline.points[i].x), y = double(outline.points[i].y);
            device.push_back({a * x + c * y + tx, b * x + d * y + ty});
            tags.push_back(outline.tags[i]);
        }
        contours.insert(contours.end(), outline.contours, outline.contours + outline.n_contours);
        ends.emplace_back(device.size(), contours.size());
    }
    FT_Set_Transform(ft, &savedMatrix, &savedDelta);
    if (device.empty()) return true;

    double x0 = device[0].x, x1 = x0, y0 = device[0].y, y1 = y0;
    for (const gfx::Point& p : device) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    if (!(x0 > cx0 - kRasterReach && x1 < cx1 + kRasterReach && y0 > cy0 - kRasterReach &&
          y1 < cy1 + kRasterReach))
        return false;
    const int left = int(std::floor(std::max(x0, cx0))), top = int(std::floor(std::max(y0, cy0)));
    const int right = int(std::ceil(std::min(x1, cx1))), bottom = int(std::ceil(std::min(y1, cy1)));
    if (right <= left || bottom <= top) return true;

    // FreeType's pixel rows count up from the bottom of the mask, in 1/64 pixel.
    std::vector<FT_Vector> points(device.size());
    for (size_t i = 0; i < device.size(); ++i)
        points[i] = {toSubpixels(device[i].x - left), toSubpixels(bottom - device[i].y)};
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, right - left, bottom - top);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return false;
    }
    cairo_surface_flush(mask);
    struct Coverage {
        unsigned char* data;
        ptrdiff_t stride;
        int rows;
    } coverage{cairo_image_surface_get_data(mask), cairo_image_surface_get_stride(mask), bottom - top};
    FT_Raster_Params params{};
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.clip_box = {0, 0, right - left, bottom - top};
    params.user = &coverage;
    params.gray_spans = [](int y, int count, const FT_Span* spans, void* user) {
        auto* to = static_cast<Coverage*>(user);
        unsigned char* row = to->data + (to->rows - 1 - y) * to->stride;
        for (int i = 0; i < count; ++i) {
            unsigned char* p = row + spans[i].x;
            for (int k = 0; k < spans[i].len; ++k)
                p[k] = static_cast<unsigned char>(std::min(255, p[k] + spans[i].coverage));
        }
    };
    bool drawn = true;
    size_t firstPoint = 0, firstContour = 0;
    for (auto [pointsEnd, contoursEnd] : ends) {
        FT_Outline outline{};
        outline.n_points = decltype(outline.n_points)(pointsEnd - firstPoint);
        outline.n_contours = decltype(outline.n_contours)(contoursEnd - firstContour);
        outline.points = points.data() + firstPoint;
        outline.tags = tags.data() + firstPoint;
        outline.contours = contours.data() + firstContour;
        params.source = &outline;
        drawn = drawn && FT_Outline_Render(ft->glyph->library, &outline, &params) == 0;
        firstPoint = pointsEnd;
        firstContour = contoursEnd;
    }
    cairo_surface_mark_dirty(mask);
    if (drawn) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_mask_surface(cr, mask, left, top);
        cairo_restore(cr);
    }
    cairo_surface_destroy(mask);
    return drawn;
}

// Fills the glyphs' outlines with the current source and operator; the current path is dropped.
void fillGlyphs(cairo_t* cr, const FontFace& face, double size, std::span<const cairo_glyph_t> glyphs) {
    cairo_new_path(cr);
    if (glyphs.empty() || rasterizeGlyphs(cr, face, size, glyphs)) return;
    addGlyphs(cr, face, size, glyphs);
    cairo_fill(cr);
}

// Glyphs are positioned relative to `baseline`; consecutive glyphs of one face go to Cairo at once.
// In Path mode the outlines are added to the current path.
void emit(cairo_t* cr, double size, std::span<const Glyph> glyphs, gfx::Point baseline, Mode mode) {
    std::vector<cairo_glyph_t> batch;
    for (size_t start = 0; start < glyphs.size();) {
        const FontFace* face = glyphs[start].face;
        const FontFace* backing = glyphs[start].backing;
        size_t end = start;
        batch.clear();
        while (end < glyphs.size() && glyphs[end].face == face && glyphs[end].backing == backing) {
            const Glyph& g = glyphs[end];
            batch.push_back({g.glyph, baseline.x + g.x + g.xOffset, baseline.y - g.yOffset});
            ++end;
        }
        if (face && backing) {
            // The letters are cut out of their backing: drawn in a group so that what lies under
            // the text shows through them. As a path, the backing comes first and the letters
            // after it, to be filled with the even-odd rule.
            const std::span<const Glyph> run = glyphs.subspan(start, end - start);
            // A letter from a face that stands in for the backed face has no point value.
            const auto values = backing->look() == FaceLook::Tiles && face == backing
                                    ? tileValueGlyphs(*face, size, run, batch)
                                    : std::vector<cairo_glyph_t>();
            std::lock_guard guard(face->file().lock());
            if (mode == Mode::Path) {
                addBackings(cr, *backing, run, batch);
                addGlyphs(cr, *face, size, batch);
                addGlyphs(cr, *face, size * kTileValueScale, values);
            } else {
                cairo_save(cr);
                cairo_push_group(cr);
                cairo_new_path(cr);
                addBackings(cr, *backing, run, batch);
                cairo_fill(cr);
                if (face->file().hasColorGlyphs()) {
                    // A colour picture has no outline to cut out: it sits on the backing.
                    selectFace(cr, *face, size);
                    cairo_show_glyphs(cr, batch.data(), int(batch.size()));
                } else {
                    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
                    fillGlyphs(cr, *face, size, batch);
                    fillGlyphs(cr, *face, size * kTileValueScale, values);
                }
                cairo_pop_group_to_source(cr);
                cairo_paint(cr);
                cairo_restore(cr);
            }
        } else if (face) {
            selectFace(cr, *face, size);
            std::lock_guard guard(face->file().lock());
            if (mode == Mode::Path) {
                cairo_glyph_path(cr, batch.data(), int(batch.size()));
            } else if (face->file().hasColorGlyphs()) {
                cairo_show_glyphs(cr, batch.data(), int(batch.size()));
            } else {
                // Filled as outlines: Cairo's glyph cache puts glyphs at whole pixels, which would
                // move the drawn ink up to half a pixel away from the measured ink.
                fillGlyphs(cr, *face, size, batch);
            }
        }
        start = end;
    }
}

void fill(cairo_t* cr, const Font& font, std::span<const Glyph> glyphs, gfx::Point baseline,
          const gfx::Color& color, double alpha) {
    if (glyphs.empty()) return;
    cairo_save(cr);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, std::clamp(color.alpha, 0.0, 1.0) * alpha);
    emit(cr, font.pointSize(), glyphs, baseline, Mode::Fill);
    cairo_restore(cr);
}

Glyph atOrigin(const Glyph& glyph) {
    Glyph placed = glyph;
    placed.x = 0;
    return placed;
}

} // namespace

void drawGlyphRun(cairo_t* cr, const Font& font, const GlyphRun& run, gfx::Point baseline,
                  const gfx::Color& color) {
    fill(cr, font, run.glyphs, baseline, color, 1);
}

void drawGlyphRun(gfx::Context& context, const Font& font, const GlyphRun& run, gfx::Point baseline,
                  const gfx::Color& color) {
    fill(context.cairo(), font, run.glyphs, baseline, color, context.alpha());
}

void drawText(gfx::Context& context, const Font& font, std::u16string_view text, gfx::Point baseline,
              const gfx::Color& color, double kern, TextDirection direction) {
    drawGlyphRun(context, font, layoutGlyphs(font, text, kern, direction), baseline, color);
}

void drawGlyph(gfx::Context& context, const Font& font, const Glyph& glyph, gfx::Point origin,
               const gfx::Color& color) {
    Glyph placed = atOrigin(glyph);
    fill(context.cairo(), font, std::span<const Glyph>(&placed, 1), origin, color, context.alpha());
}

gfx::Path glyphPath(const Font& font, const Glyph& glyph, gfx::Point origin) {
    // A scratch context only to let Cairo flatten nothing and hand back the outline.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    Glyph placed = atOrigin(glyph);
    emit(cr, font.pointSize(), std::span<const Glyph>(&placed, 1), origin, Mode::Path);
    gfx::Path path;
    cairo_path_t* outline = cairo_copy_path(cr);
    for (int i = 0; outline->status == CAIRO_STATUS_SUCCESS && i < outline->num_data;
         i += outline->data[i].header.length) {
        const cairo_path_data_t* d = &outline->data[i];
        switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO:
            path.moveTo({d[1].point.x, d[1].point.y});
            break;
        case CAIRO_PATH_LINE_TO:
            path.lineTo({d[1].point.x, d[1].point.y});
            break;
        case CAIRO_PATH_CURVE_TO:
            path.curveTo({d[1].point.x, d[1].point.y}, {d[2].point.x, d[2].point.y},
                         {d[3].point.x, d[3].point.y});
            break;
        case CAIRO_PATH_CLOSE_PATH:
            path.close();
            break;
        }
    }
    cairo_path_destroy(outline);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return path;
}

} // namespace txt
