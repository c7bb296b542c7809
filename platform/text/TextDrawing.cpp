#include "platform/text/TextDrawing.h"

#include <cairo.h>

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
void emit(cairo_t* cr, double size, std::span<const Glyph> glyphs, Point baseline, Mode mode) {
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

} // namespace

void drawGlyphRun(cairo_t* cr, const Font& font, const GlyphRun& run, Point baseline, const Color& color) {
    if (run.glyphs.empty())
        return;
    cairo_save(cr);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    emit(cr, font.pointSize(), run.glyphs, baseline, Mode::Fill);
    cairo_restore(cr);
}

void drawText(cairo_t* cr, const Font& font, std::u16string_view text, Point baseline, const Color& color,
              double kern) {
    drawGlyphRun(cr, font, layoutGlyphs(font, text, kern), baseline, color);
}

void drawGlyph(cairo_t* cr, const Font& font, const Glyph& glyph, Point origin, const Color& color) {
    Glyph placed = glyph;
    placed.x = 0;
    cairo_save(cr);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    emit(cr, font.pointSize(), std::span<const Glyph>(&placed, 1), origin, Mode::Fill);
    cairo_restore(cr);
}

void appendGlyphPath(cairo_t* cr, const Font& font, const Glyph& glyph, Point origin) {
    Glyph placed = glyph;
    placed.x = 0;
    cairo_save(cr);
    emit(cr, font.pointSize(), std::span<const Glyph>(&placed, 1), origin, Mode::Path);
    cairo_restore(cr);
}

} // namespace txt
