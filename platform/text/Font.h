#pragma once
// A Font is a face at a size, under the name it was asked for. Fonts are immutable and shared
// (FontPtr); make them with FontRegistry.

#include <memory>
#include <string>
#include <string_view>

#include "platform/text/Forward.h"

namespace txt {

class FontFace;

struct FontMetrics {
    double pointSize = 0;
    double ascender = 0;   // above the baseline, > 0
    double descender = 0;  // below the baseline, < 0
    double leading = 0;    // the font's line gap, >= 0
    double lineHeight = 0; // ascender - descender + leading
    double capHeight = 0;
    double xHeight = 0;
};

class Font {
public:
    Font(std::string name, const FontFace& face, double pointSize);

    const std::string& postScriptName() const { return m_name; }
    double pointSize() const { return m_pointSize; }
    const FontFace& face() const { return *m_face; }
    const FontMetrics& metrics() const { return m_metrics; }

    // The same face at another size.
    FontPtr withSize(double pointSize) const;

    // Whether the font itself (without fallback fonts) has a glyph for every character of a text.
    bool canDisplay(std::u16string_view text) const;
    bool hasCharacter(char32_t c) const;

private:
    std::string m_name;
    const FontFace* m_face;
    double m_pointSize;
    FontMetrics m_metrics;
};

} // namespace txt
