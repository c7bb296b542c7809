#include "platform/text/TextDrawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <span>
#include <string>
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

// Glyphs are positioned relative to `baseline`; consecutive glyphs of one face go to Cairo at once.
// In Path mode the outlines are added to the current path.
void emit(cairo_t* cr, double size, std::span<const Glyph> glyphs, gfx::Point baseline, Mode mode) {
    std::vector<cairo_glyph_t> batch;
    for (size_t start = 0; start < glyphs.size();) {
        const FontFace* face = glyphs[start].face;
        size_t end = start;
        batch.clear();
        while (end < glyphs.size() && glyphs[end].face == face) {
            const Glyph& g = glyphs[end];
            batch.push_back({g.glyph, baseline.x + g.x + g.xOffset, baseline.y - g.yOffset});
            ++end;
        }
        const bool backed = face && (face->look() == FaceLook::Tiles || face->look() == FaceLook::Tape);
        if (backed) {
            // The letters are cut out of their backing: drawn in a group so that what lies under
            // the text shows through them. As a path, the backing comes first and the letters
            // after it, to be filled with the even-odd rule.
            const std::span<const Glyph> run = glyphs.subspan(start, end - start);
            const auto values = face->look() == FaceLook::Tiles ? tileValueGlyphs(*face, size, run, batch)
                                                                : std::vector<cairo_glyph_t>();
            std::lock_guard guard(face->file().lock());
            if (mode == Mode::Path) {
                addBackings(cr, *face, run, batch);
                addGlyphs(cr, *face, size, batch);
                addGlyphs(cr, *face, size * kTileValueScale, values);
            } else {
                cairo_save(cr);
                cairo_push_group(cr);
                cairo_new_path(cr);
                addBackings(cr, *face, run, batch);
                cairo_fill(cr);
                cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
                addGlyphs(cr, *face, size, batch);
                addGlyphs(cr, *face, size * kTileValueScale, values);
                cairo_fill(cr);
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
                // Filled as paths: Cairo's glyph cache puts glyphs at whole pixels, which would
                // move the drawn ink up to half a pixel away from the measured ink.
                cairo_new_path(cr);
                cairo_glyph_path(cr, batch.data(), int(batch.size()));
                cairo_fill(cr);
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
              const gfx::Color& color, double kern) {
    drawGlyphRun(context, font, layoutGlyphs(font, text, kern), baseline, color);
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
