/*
 * Builds a sized font by scaling the face's em-unit metrics by the point size. Glyph-coverage
 * questions go to the face, which also checks its extension.
 */
#include "platform/text/Font.h"

#include "platform/text/FontFace.h"
#include "platform/text/TextUtilities.h"

namespace txt {

Font::Font(std::string name, const FontFace& face, double pointSize)
    : m_name(std::move(name))
    , m_face(&face)
    , m_pointSize(pointSize) {
    const EmMetrics& em = face.metrics();
    m_metrics.pointSize = pointSize;
    m_metrics.ascender = em.ascender * pointSize;
    m_metrics.descender = em.descender * pointSize;
    m_metrics.leading = em.leading * pointSize;
    // The descender is negative, so subtracting it adds the depth below the baseline. For example,
    // ascender 0.8, descender -0.2 and leading 0.1 at 10 pt give 8 + 2 + 1 = 11.
    m_metrics.lineHeight = m_metrics.ascender - m_metrics.descender + m_metrics.leading;
    m_metrics.capHeight = em.capHeight * pointSize;
    m_metrics.xHeight = em.xHeight * pointSize;
}

FontPtr Font::withSize(double pointSize) const {
    return std::make_shared<const Font>(m_name, *m_face, pointSize);
}

bool Font::hasCharacter(char32_t c) const {
    return m_face->hasCharacter(c);
}

bool Font::canDisplay(std::u16string_view text) const {
    bool all = true;
    // The callback cannot stop the walk, so the flag only records the first miss.
    forEachCodePoint(text, [&](char32_t c, size_t, size_t) {
        if (all && !m_face->hasCharacter(c)) all = false;
    });
    return all;
}

} // namespace txt
