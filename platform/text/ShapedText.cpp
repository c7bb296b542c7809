#include "platform/text/ShapedText.h"

#include <hb.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/text/FontRegistry.h"
#include "platform/text/TextUtilities.h"

namespace txt {

namespace {

struct CacheKey {
    const FontFace* face;
    std::u16string_view text;
};

struct StoredKey {
    const FontFace* face;
    std::u16string text;
};

struct KeyHash {
    using is_transparent = void;
    size_t operator()(const CacheKey& key) const {
        return std::hash<std::u16string_view>()(key.text) ^ (std::hash<const void*>()(key.face) * 31);
    }
    size_t operator()(const StoredKey& key) const { return (*this)(CacheKey{key.face, key.text}); }
};

struct KeyEqual {
    using is_transparent = void;
    static CacheKey view(const CacheKey& key) { return key; }
    static CacheKey view(const StoredKey& key) { return {key.face, key.text}; }
    template <typename A, typename B> bool operator()(const A& a, const B& b) const {
        CacheKey x = view(a), y = view(b);
        return x.face == y.face && x.text == y.text;
    }
};

// Bounded by dropping everything when full: a fit measures a handful of lines many times, so the
// working set is small and a rare refill costs little.
constexpr size_t kCacheLimit = 4096;

std::mutex gCacheLock;
std::unordered_map<StoredKey, std::shared_ptr<const ShapedText>, KeyHash, KeyEqual> gCache;

// Characters that belong to the character before them and stay in its face.
bool joinsPrevious(char32_t c) {
    if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
        (c >= 0x1F3FB && c <= 0x1F3FF))
        return true;
    auto type = u_charType(UChar32(c));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

const FontFace* faceForCharacter(const FontFace& primary, char32_t c) {
    if (c < 0x20 || primary.file().glyphForCharacter(c)) return &primary;
    if (const FontFace* extension = primary.extension(); extension && extension->file().glyphForCharacter(c))
        return extension;
    if (const FontFace* fallback = FontRegistry::shared().fallbackFace(c)) return fallback;
    return &primary;
}

// Puts a glyph of a Tiles or Tape face on its backing: the pen moves by the backing's width, the
// letter is centred on it and the glyph's box becomes the backing, which is what is drawn. Glyphs
// without an advance (marks) keep their place.
void placeOnBacking(ShapedGlyph& glyph, const FontFace& face) {
    const FaceBacking& backing = face.backing();
    if (glyph.advance <= 0) return;
    if (face.look() == FaceLook::Tiles) {
        if (glyph.box.empty()) return; // a space between tiles stays a space
        const double inkWidth = glyph.box.x1 - glyph.box.x0;
        const double left = backing.gap / 2; // the tile's left edge from the pen
        glyph.xOffset = left + (backing.side - inkWidth) / 2 - glyph.box.x0;
        glyph.advance = backing.side + backing.gap;
        glyph.box = {left - glyph.xOffset, backing.bottom, left + backing.side - glyph.xOffset, backing.top};
    } else if (face.look() == FaceLook::Tape) {
        // The band runs under every character, spaces too; the line's outer spaces lose it again.
        glyph.advance += backing.gap;
        glyph.xOffset += backing.gap / 2;
        glyph.box = {-glyph.xOffset, backing.bottom, glyph.advance - glyph.xOffset, backing.top};
    }
}

void shapeRun(ShapedText& shaped, const FontFace& face, std::u16string_view text, size_t start,
              size_t length) {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), int(text.size()),
                        unsigned(start), int(length));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face.file().hbFont(), buffer, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
    const double upem = face.file().unitsPerEm();
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph glyph;
        glyph.face = &face;
        glyph.glyph = infos[i].codepoint;
        glyph.cluster = infos[i].cluster;
        glyph.advance = positions[i].x_advance / upem;
        glyph.xOffset = positions[i].x_offset / upem;
        glyph.yOffset = positions[i].y_offset / upem;
        glyph.box = face.glyphBox(glyph.glyph);
        if (face.look() == FaceLook::Tiles || face.look() == FaceLook::Tape) placeOnBacking(glyph, face);
        glyph.endsCluster = i + 1 == count || infos[i + 1].cluster != infos[i].cluster;
        shaped.advance += glyph.advance;
        shaped.clusterCount += glyph.endsCluster ? 1 : 0;
        shaped.glyphs.push_back(glyph);
    }
    hb_buffer_destroy(buffer);

    const EmMetrics& metrics = face.metrics();
    shaped.ascender = std::max(shaped.ascender, metrics.ascender);
    shaped.descender = std::min(shaped.descender, metrics.descender);
    shaped.leading = std::max(shaped.leading, metrics.leading);
}

std::shared_ptr<const ShapedText> shapeUncached(const FontFace& primary, std::u16string_view text) {
    auto shaped = std::make_shared<ShapedText>();
    const EmMetrics& metrics = primary.metrics();
    shaped->ascender = metrics.ascender;
    shaped->descender = metrics.descender;
    shaped->leading = metrics.leading;

    // A face that sets capitals shapes the text with its lower case replaced; every replacement
    // keeps the length in code units, so clusters still index the caller's text.
    std::u16string displayed;
    if (primary.look() != FaceLook::Plain) {
        displayed.assign(text);
        forEachCodePoint(text, [&](char32_t c, size_t index, size_t length) {
            const char32_t shown = primary.displayedCharacter(c);
            if (shown == c) return;
            if (length == 1) {
                displayed[index] = char16_t(shown);
            } else {
                displayed[index] = char16_t(0xD800 + ((shown - 0x10000) >> 10));
                displayed[index + 1] = char16_t(0xDC00 + ((shown - 0x10000) & 0x3FF));
            }
        });
        text = displayed;
    }

    const FontFace* runFace = nullptr;
    size_t runStart = 0;
    forEachCodePoint(text, [&](char32_t c, size_t index, size_t) {
        const FontFace* face = runFace && joinsPrevious(c) ? runFace : faceForCharacter(primary, c);
        if (face != runFace) {
            if (runFace) shapeRun(*shaped, *runFace, text, runStart, index - runStart);
            runFace = face;
            runStart = index;
        }
    });
    if (runFace) shapeRun(*shaped, *runFace, text, runStart, text.size() - runStart);

    if (primary.look() == FaceLook::Tape) {
        // Spaces before the first and after the last letter carry no tape.
        auto isSpace = [&](const ShapedGlyph& g) {
            return g.face->look() == FaceLook::Tape && g.cluster < text.size() &&
                   u_isUWhiteSpace(text[g.cluster]);
        };
        auto& glyphs = shaped->glyphs;
        for (auto it = glyphs.begin(); it != glyphs.end() && isSpace(*it); ++it)
            it->box = {};
        for (auto it = glyphs.rbegin(); it != glyphs.rend() && isSpace(*it); ++it)
            it->box = {};
    }
    return shaped;
}

} // namespace

std::shared_ptr<const ShapedText> shapeText(const FontFace& face, std::u16string_view text) {
    {
        std::lock_guard guard(gCacheLock);
        if (auto it = gCache.find(CacheKey{&face, text}); it != gCache.end()) return it->second;
    }
    auto shaped = shapeUncached(face, text);
    std::lock_guard guard(gCacheLock);
    if (gCache.size() >= kCacheLimit) gCache.clear();
    gCache.emplace(StoredKey{&face, std::u16string(text)}, shaped);
    return shaped;
}

void clearShapingCache() {
    std::lock_guard guard(gCacheLock);
    gCache.clear();
}

} // namespace txt
