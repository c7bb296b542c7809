/*
 * Lays a short line of text along an arc. The UTF-8 text keeps a UTF-16 copy for shaping. On every
 * draw, placedClusters shapes the text in the current font and groups the glyphs into clusters. It
 * then spreads the cluster centres over the arc in proportion to their advances through
 * glyphAngles, and gives each cluster a transform onto the circle, which drawRect applies before
 * drawing that cluster's glyphs. Once a frame has been recorded, layoutSubviews rescales the font
 * with the view's area and makes the radius half the width.
 */
#include "Views/ImageEditorView/Elements/SlabText/SCBCurvedTextView.h"

#include "platform/gfx/Context.h"
#include "platform/text/Font.h"
#include "platform/text/TextDrawing.h"
#include "platform/text/TextUtilities.h"

#include <cmath>
#include <numbers>

SCBCurvedTextView::SCBCurvedTextView(const gfx::Rect& frame, txt::FontPtr font, std::string text,
                                     float radius, float arcSize, const gfx::Color& color)
    : SCBBaseView(frame)
    , m_font(std::move(font))
    , m_text(std::move(text))
    , m_utf16(txt::toUtf16(m_text))
    , m_radius(radius)
    , m_color(color) {
    setArcSize(arcSize);
    // The area the font's current size belongs to; layoutSubviews measures growth from this size.
    m_fontBoundsSize = bounds().size;
}

void SCBCurvedTextView::setText(std::string text) {
    m_text = std::move(text);
    m_utf16 = txt::toUtf16(m_text);
    setNeedsDisplay();
}

void SCBCurvedTextView::setColor(const gfx::Color& color) {
    m_color = color;
    setNeedsDisplay();
}

double SCBCurvedTextView::arcSize() const {
    return m_arcSize * 180 / std::numbers::pi;
}

void SCBCurvedTextView::setArcSize(double degrees) {
    m_arcSize = degrees * std::numbers::pi / 180;
}

std::vector<double> SCBCurvedTextView::glyphAngles(const std::vector<double>& widths, double arc) {
    double length = 0;
    for (double width : widths)
        length += width;
    // A zero or NaN total advance leaves no angles, and then placedClusters returns nothing and
    // nothing is drawn.
    if (!(length > 0)) return {};
    std::vector<double> angles;
    angles.reserve(widths.size());
    for (size_t i = 0; i < widths.size(); ++i) {
        // Widths 10, 20, 10 over an arc of 1 radian (length 40) give steps 0.125, 0.375 and 0.375.
        // Starting from −0.5, the centres fall at −0.375, 0 and 0.375, symmetric about the top.
        const double distance = i == 0 ? widths[0] / 2 : widths[i - 1] / 2 + widths[i] / 2;
        angles.push_back(arc * distance / length);
    }
    return angles;
}

std::vector<SCBCurvedTextView::PlacedCluster> SCBCurvedTextView::placedClusters() const {
    if (!m_font || m_text.empty()) return {};
    const txt::GlyphRun run = txt::layoutGlyphs(*m_font, m_utf16);
    // Glyphs of one cluster follow each other in the shaped line and share its first character.
    std::vector<PlacedCluster> clusters;
    for (size_t i = 0; i < run.glyphs.size(); ++i) {
        const txt::Glyph& glyph = run.glyphs[i];
        if (i == 0 || glyph.cluster != run.glyphs[i - 1].cluster) clusters.push_back({{}, 0, {}});
        PlacedCluster& cluster = clusters.back();
        txt::Glyph local = glyph;
        // x restarts at the cluster's left end, so drawRect can centre the whole cluster on its
        // point of the arc.
        local.x = cluster.width;
        cluster.glyphs.push_back(local);
        cluster.width += glyph.advance;
    }
    std::vector<double> widths;
    widths.reserve(clusters.size());
    for (const PlacedCluster& cluster : clusters)
        widths.push_back(cluster.width);
    const std::vector<double> angles = glyphAngles(widths, m_arcSize);
    if (angles.empty()) return {};

    // y down: the circle's centre is half a radius below the view's centre, the line's left end
    // lies α/2 anticlockwise from the top, and each glyph turns clockwise by its step.
    const gfx::Rect& b = bounds();
    const gfx::AffineTransform centre =
        gfx::AffineTransform::translation(b.midX() + m_shiftH, b.midY() - m_shiftV + m_radius * 0.5);
    const gfx::AffineTransform onCircle = gfx::AffineTransform::translation(0, -m_radius);
    double angle = -m_arcSize / 2;
    for (size_t i = 0; i < angles.size(); ++i) {
        angle += angles[i];
        // A cluster point is lifted by the radius to the circle's top, turned by the running angle
        // about the circle's centre, then moved to that centre in view space.
        clusters[i].transform =
            onCircle.concatenating(gfx::AffineTransform::rotation(angle)).concatenating(centre);
    }
    return clusters;
}

void SCBCurvedTextView::layoutSubviews() {
    SCBBaseView::layoutSubviews();
    if (!(frameBeforeAutoResize.width() > 0)) return;
    // As a line view does: the growth since the font was last set, so another layout pass after
    // the same resize leaves the size alone.
    const gfx::Size size = bounds().size;
    const double before = m_fontBoundsSize.width * m_fontBoundsSize.height;
    if (before > 0 && size != m_fontBoundsSize && m_font)
        m_font = m_font->withSize(m_font->pointSize() * std::sqrt(size.width * size.height / before));
    m_fontBoundsSize = size;
    m_radius = size.width * 0.5;
    setNeedsDisplay();
}

void SCBCurvedTextView::drawRect(gfx::Context& context, const gfx::Rect&) {
    for (const PlacedCluster& placed : placedClusters()) {
        context.save();
        context.concat(placed.transform);
        // Offsetting each glyph by half the cluster width puts the cluster's baseline centre on
        // the transform's origin.
        for (const txt::Glyph& glyph : placed.glyphs)
            txt::drawGlyph(context, *m_font, glyph, {glyph.x - placed.width / 2, 0}, m_color);
        context.restore();
    }
}
