#pragma once
// A short text set glyph by glyph along the top of a circle, like a rainbow: the line's typographic
// length is mapped linearly onto an arc, and each glyph stands upright on the circle, centred on its
// own share of the arc, with its baseline at `radius` from the centre. The circle's centre lies half
// a radius below the view's centre (moved by shiftH and shiftV, which stay 0).
//
// Every glyph is drawn in the face its run was shaped with (a fallback face for a character the
// font lacks), at the font's size, in the view's colour.

#include "foundation/SCBBaseView.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Color.h"
#include "platform/text/Forward.h"
#include "platform/text/TextMeasure.h"

#include <string>
#include <vector>

class SCBCurvedTextView : public SCBBaseView {
public:
    // `arcSize` in degrees.
    SCBCurvedTextView(const gfx::Rect& frame, txt::FontPtr font, std::string text, float radius,
                      float arcSize, const gfx::Color& color);

    // Setting the font, radius, arc or shifts only stores them; the text and the colour redraw.
    const txt::FontPtr& font() const { return m_font; }
    void setFont(txt::FontPtr font) { m_font = std::move(font); }
    const std::string& text() const { return m_text; }
    void setText(std::string text);
    double radius() const { return m_radius; }
    void setRadius(double radius) { m_radius = radius; }
    const gfx::Color& color() const { return m_color; }
    void setColor(const gfx::Color& color);
    // Degrees; kept in radians.
    double arcSize() const;
    void setArcSize(double degrees);
    double shiftH() const { return m_shiftH; }
    void setShiftH(double shift) { m_shiftH = shift; }
    // Positive moves the circle up.
    double shiftV() const { return m_shiftV; }
    void setShiftV(double shift) { m_shiftV = shift; }

    // The step of each cluster from the one before, in radians, for cluster advances `widths` on an arc
    // of `arc` radians: half the first glyph's share, then the centre-to-centre share of each pair.
    // Empty when the line has no length.
    static std::vector<double> glyphAngles(const std::vector<double>& widths, double arc);

    // Where each cluster of the line is drawn (a letter with its marks, a joined form, an emoji
    // sequence: the glyphs shaping made for one character or more, kept together in their shaped
    // form): the map from the cluster's own upright space (its baseline centre at the origin, y
    // down) to the view's bounds coordinates. Glyph x positions are from the cluster's left end.
    struct PlacedCluster {
        std::vector<txt::Glyph> glyphs;
        double width = 0;
        gfx::AffineTransform transform;
    };
    std::vector<PlacedCluster> placedClusters() const;

    // With a recorded frame (frameBeforeAutoResize of positive width), sets the font again at its
    // size times the square root of the view's growth in area since the font was last set, makes
    // the radius half the width, and redraws.
    void layoutSubviews() override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

private:
    txt::FontPtr m_font;
    std::string m_text;
    std::u16string m_utf16;
    double m_radius = 0;
    gfx::Color m_color;
    double m_arcSize = 0; // radians
    double m_shiftH = 0;
    double m_shiftV = 0;
    gfx::Size m_fontBoundsSize;
};

using SCBCurvedTextViewPtr = std::shared_ptr<SCBCurvedTextView>;
