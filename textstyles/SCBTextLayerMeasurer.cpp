#include "textstyles/SCBTextMeasuring.h"

#include "platform/text/FontRegistry.h"
#include "platform/text/TextMeasure.h"
#include "platform/text/TextUtilities.h"

#include <mutex>
#include <unordered_map>

namespace {

// Measures on the text layer. Outlines are unhinted, so the ink of a text at size s with kerning k
// is s times its ink at 1 point with kerning k / s: every measurement uses the 1-point font of its
// name, made once, and the size searches (dozens of measurements of one text) convert the text to
// UTF-16 once.
class TextLayerMeasurer final : public SCBTextMeasurer {
public:
    SCBInkRect inkBounds(std::string_view text, const std::string& postScriptName, double size,
                         double kerning) override {
        if (size <= 0) return {};
        const txt::FontPtr font = unitFont(postScriptName);
        if (!font) return {};
        const std::u16string& utf16 = converted(text);
        const gfx::Rect ink = txt::inkBounds(*font, utf16, kerning / size);
        return {ink.origin.x * size, ink.origin.y * size, ink.size.width * size, ink.size.height * size};
    }

    bool fontHasGlyph(const std::string& postScriptName, char32_t character) override {
        const txt::FontPtr font = unitFont(postScriptName);
        return font && font->hasCharacter(character);
    }

private:
    txt::FontPtr unitFont(const std::string& name) {
        std::lock_guard lock(m_mutex);
        auto it = m_fonts.find(name);
        if (it != m_fonts.end()) return it->second;
        txt::FontPtr font = fontForPostScriptName(name, 1);
        m_fonts.emplace(name, font);
        return font;
    }

    static const std::u16string& converted(std::string_view text) {
        thread_local std::string lastText;
        thread_local std::u16string lastUtf16;
        if (text != lastText) {
            lastText.assign(text);
            lastUtf16 = txt::toUtf16(text);
        }
        return lastUtf16;
    }

    std::mutex m_mutex;
    std::unordered_map<std::string, txt::FontPtr> m_fonts;
};

} // namespace

txt::FontPtr fontForPostScriptName(const std::string& postScriptName, double pointSize) {
    auto& registry = txt::FontRegistry::shared();
    txt::FontPtr font = registry.fontWithName(postScriptName, pointSize);
    return font ? font : registry.systemFont(pointSize);
}

std::shared_ptr<SCBTextMeasurer> makeTextLayerMeasurer() {
    return std::make_shared<TextLayerMeasurer>();
}
