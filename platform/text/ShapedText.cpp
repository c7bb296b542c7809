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
