#include "platform/text/TextDrawing.h"

#include <cairo.h>

#include <algorithm>
#include <mutex>
#include <span>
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
        if (face) {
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
