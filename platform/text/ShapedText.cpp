#include "platform/text/ShapedText.h"

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <atomic>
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
    TextDirection direction;
};

struct StoredKey {
    const FontFace* face;
    std::u16string text;
    TextDirection direction;
};

struct KeyHash {
    using is_transparent = void;
    size_t operator()(const CacheKey& key) const {
        return std::hash<std::u16string_view>()(key.text) ^ (std::hash<const void*>()(key.face) * 31) ^
               size_t(key.direction);
    }
    size_t operator()(const StoredKey& key) const {
        return (*this)(CacheKey{key.face, key.text, key.direction});
    }
};

struct KeyEqual {
    using is_transparent = void;
    static CacheKey view(const CacheKey& key) { return key; }
    static CacheKey view(const StoredKey& key) { return {key.face, key.text, key.direction}; }
    template <typename A, typename B> bool operator()(const A& a, const B& b) const {
        CacheKey x = view(a), y = view(b);
        return x.face == y.face && x.text == y.text && x.direction == y.direction;
    }
};

// Bounded by dropping everything when full: a fit measures a handful of lines many times, so the
// working set is small and a rare refill costs little. The bound counts the entries and the UTF-16
// units they hold (each about a glyph of some 90 bytes and its key): some 25 MB at most. A
// text longer than any line a fit measures is shaped and not kept, so the shaping of a long text
// goes with what holds it.
constexpr size_t kCacheLimit = 4096;
constexpr size_t kCacheUnitLimit = 1 << 18;
constexpr size_t kLongestCached = 512;

std::mutex gCacheLock;
std::unordered_map<StoredKey, std::shared_ptr<const ShapedText>, KeyHash, KeyEqual> gCache;
size_t gCacheUnits = 0;
std::atomic<size_t> gShapedUnits{0};

// Characters that belong to the character before them and stay in its face: joiners, variation
// selectors, emoji modifiers and tags, combining marks.
bool joinsPrevious(char32_t c) {
    if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
        (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F))
        return true;
    auto type = u_charType(UChar32(c));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

// A character that starts an emoji shown as a picture: one of emoji presentation, one followed by
// the emoji variation selector, or a regional indicator (half of a flag).
bool startsEmoji(std::u16string_view text, size_t index, size_t length, char32_t c) {
    if (c >= 0x1F1E6 && c <= 0x1F1FF) return true;
    if (!u_hasBinaryProperty(UChar32(c), UCHAR_EXTENDED_PICTOGRAPHIC)) return false;
    if (u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI_PRESENTATION)) return true;
    return index + length < text.size() && text[index + length] == 0xFE0F;
}

// Script runs get their own kind for emoji, which are set in the emoji face whatever surrounds them.
constexpr int kEmojiScript = -2;
constexpr int kNoScript = -1;

// A piece of a line in one direction, one script and one face, in logical order.
struct Run {
    size_t start = 0, end = 0;
    const FontFace* face = nullptr;
};

struct ScriptRun {
    size_t start = 0, end = 0;
    int script = kNoScript; // a UScriptCode, kEmojiScript, or kNoScript for neutral characters only
};

// Splits [start, end) into runs of one script. Common and inherited characters (spaces,
// punctuation, digits, marks) take the script of the run before them, or of the one after them
// at the start; an emoji sequence (with its joiners, selectors and modifiers) is a run of its own.
std::vector<ScriptRun> scriptRuns(std::u16string_view text, size_t start, size_t end) {
    std::vector<ScriptRun> runs;
    bool inEmoji = false;
    forEachCodePoint(text.substr(0, end), [&](char32_t c, size_t index, size_t length) {
        if (index < start) return;
        int script = kNoScript;
        if (inEmoji && (joinsPrevious(c) || (index > 0 && text[index - 1] == 0x200D))) {
            script = kEmojiScript;
        } else if (startsEmoji(text, index, length, c)) {
            script = kEmojiScript;
        } else {
            UErrorCode status = U_ZERO_ERROR;
            const UScriptCode code = uscript_getScript(UChar32(c), &status);
            if (U_SUCCESS(status) && code != USCRIPT_COMMON && code != USCRIPT_INHERITED &&
                code != USCRIPT_UNKNOWN)
                script = code;
        }
        inEmoji = script == kEmojiScript;
        if (runs.empty()) {
            runs.push_back({index, index + length, script});
        } else if (ScriptRun& last = runs.back(); script == kNoScript || script == last.script) {
            last.end = index + length;
        } else if (last.script == kNoScript) {
            // Neutral characters at the start join the first run with a script.
            last.end = index + length;
            last.script = script;
        } else {
            runs.push_back({index, index + length, script});
        }
    });
    return runs;
}

// Characters no face needs to have: controls, and the invisible joiners and selectors HarfBuzz
// hides.
bool needsNoGlyph(char32_t c) {
    return c < 0x20 || c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xE0100 && c <= 0xE01EF) ||
           u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool covers(const FontFace& face, std::u16string_view text, const ScriptRun& run) {
    bool all = true;
    forEachCodePoint(text.substr(run.start, run.end - run.start), [&](char32_t c, size_t, size_t) {
        if (all && !needsNoGlyph(c) && !face.hasCharacter(c)) all = false;
    });
    return all;
}

// The style's font sets a character in its own face or its Latin extension.
const FontFace* ownFace(const FontFace& primary, char32_t c) {
    if (c < 0x20 || primary.file().glyphForCharacter(c)) return &primary;
    if (const FontFace* extension = primary.extension(); extension && extension->file().glyphForCharacter(c))
        return extension;
    return nullptr;
}

// Adds the runs of one script run: the style's font when it has every character; else, when it
// lacks a letter of the run's script (or the run is an emoji sequence), one fallback face for the
// whole run, spaces and punctuation included, so that words keep their spaces; characters neither
// has, and characters the style's font lacks among letters it has, each in a face that has them.
void addFaceRuns(std::vector<Run>& runs, const FontFace& primary, std::u16string_view text,
                 const ScriptRun& scriptRun) {
    const FontFace* whole = nullptr;
    if (!covers(primary, text, scriptRun)) {
        const FontFace* candidate = nullptr;
        forEachCodePoint(
            text.substr(scriptRun.start, scriptRun.end - scriptRun.start), [&](char32_t c, size_t, size_t) {
                if (candidate || needsNoGlyph(c) || primary.hasCharacter(c)) return;
                UErrorCode status = U_ZERO_ERROR;
                const UScriptCode code = uscript_getScript(UChar32(c), &status);
                const bool ofScript =
                    scriptRun.script == kEmojiScript || (U_SUCCESS(status) && int(code) == scriptRun.script);
                if (ofScript)
                    candidate = FontRegistry::shared().fallbackFace(c, scriptRun.script == kEmojiScript);
            });
        if (candidate && covers(*candidate, text, scriptRun)) whole = candidate;
    }
    auto add = [&](const FontFace* face, size_t start, size_t end) {
        if (!runs.empty() && runs.back().face == face && runs.back().end == start)
            runs.back().end = end;
        else
            runs.push_back({start, end, face});
    };
    if (whole) {
        add(whole, scriptRun.start, scriptRun.end);
        return;
    }
    const FontFace* previous = nullptr;
    forEachCodePoint(text.substr(0, scriptRun.end), [&](char32_t c, size_t index, size_t length) {
        if (index < scriptRun.start) return;
        const FontFace* face = previous && joinsPrevious(c) ? previous : ownFace(primary, c);
        if (!face) face = FontRegistry::shared().fallbackFace(c, scriptRun.script == kEmojiScript);
        if (!face) face = &primary;
        add(face, index, index + length);
        previous = face;
    });
}

// Puts a glyph on the backing of a Tiles or Tape face: the pen moves by the backing's width, the
// letter is centred on it and the glyph's box becomes the backing, which is what is drawn. Glyphs
// without an advance (marks) keep their place. The glyph may come from another face that stands
// in for a character the backed face lacks: the backing runs on under it.
void placeOnBacking(ShapedGlyph& glyph, const FontFace& backed) {
    const FaceBacking& backing = backed.backing();
    if (glyph.advance <= 0) return;
    glyph.backing = &backed;
    const EmBox picture = glyph.face->file().hasColorGlyphs() ? glyph.box : EmBox{};
    if (backed.look() == FaceLook::Tiles) {
        if (glyph.box.empty()) return; // a space between tiles stays a space
        const double inkWidth = glyph.box.x1 - glyph.box.x0;
        const double left = backing.gap / 2; // the tile's left edge from the pen
        glyph.xOffset = left + (backing.side - inkWidth) / 2 - glyph.box.x0;
        glyph.advance = backing.side + backing.gap;
        glyph.box = {left - glyph.xOffset, backing.bottom, left + backing.side - glyph.xOffset, backing.top};
    } else if (backed.look() == FaceLook::Tape) {
        // The band runs under every character, spaces too; the line's outer spaces lose it again.
        glyph.advance += backing.gap;
        glyph.xOffset += backing.gap / 2;
        glyph.box = {-glyph.xOffset, backing.bottom, glyph.advance - glyph.xOffset, backing.top};
    }
    // A colour picture is drawn over its backing, not cut out of it, and may stand beyond it.
    if (!picture.empty() && !glyph.box.empty())
        glyph.box = {std::min(glyph.box.x0, picture.x0), std::min(glyph.box.y0, picture.y0),
                     std::max(glyph.box.x1, picture.x1), std::max(glyph.box.y1, picture.y1)};
}

void shapeRun(ShapedText& shaped, const FontFace& primary, const Run& run, std::u16string_view text,
              bool rtl) {
    const FontFace& face = *run.face;
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), int(text.size()),
                        unsigned(run.start), int(run.end - run.start));
    hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face.file().hbFont(), buffer, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
    const double upem = face.file().unitsPerEm();
    const bool backed = primary.look() == FaceLook::Tiles || primary.look() == FaceLook::Tape;
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph glyph;
        glyph.face = &face;
        glyph.glyph = infos[i].codepoint;
        glyph.cluster = infos[i].cluster;
        glyph.advance = positions[i].x_advance / upem;
        glyph.xOffset = positions[i].x_offset / upem;
        glyph.yOffset = positions[i].y_offset / upem;
        glyph.box = face.glyphBox(glyph.glyph);
        if (backed) placeOnBacking(glyph, primary);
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

// The line's directional runs in visual order, from the bidirectional algorithm with the
// paragraph's direction (Natural: that of the line's first strong character).
struct DirectionalRun {
    size_t start = 0, end = 0;
    bool rtl = false;
};

std::vector<DirectionalRun> visualRuns(std::u16string_view text, TextDirection direction) {
    std::vector<DirectionalRun> runs;
    if (text.empty()) return runs;
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(int32_t(text.size()), 0, &status);
    if (U_SUCCESS(status))
        ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()),
                      direction == TextDirection::LeftToRight   ? UBiDiLevel(UBIDI_LTR)
                      : direction == TextDirection::RightToLeft ? UBiDiLevel(UBIDI_RTL)
                                                                : UBiDiLevel(UBIDI_DEFAULT_LTR),
                      nullptr, &status);
    const int32_t count = U_SUCCESS(status) ? ubidi_countRuns(bidi, &status) : 0;
    for (int32_t i = 0; U_SUCCESS(status) && i < count; ++i) {
        int32_t start = 0, length = 0;
        const UBiDiDirection direction = ubidi_getVisualRun(bidi, i, &start, &length);
        runs.push_back({size_t(start), size_t(start + length), direction == UBIDI_RTL});
    }
    if (bidi) ubidi_close(bidi);
    if (U_FAILURE(status) || runs.empty()) runs = {{0, text.size(), false}};
    return runs;
}

std::shared_ptr<const ShapedText> shapeUncached(const FontFace& primary, std::u16string_view text,
                                                TextDirection direction) {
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

    // Each directional run is split by script and face in logical order; a right-to-left run's
    // pieces are shaped right to left and placed last to first, so the glyphs come out in visual
    // order.
    for (const DirectionalRun& directional : visualRuns(text, direction)) {
        std::vector<Run> runs;
        for (const ScriptRun& scriptRun : scriptRuns(text, directional.start, directional.end))
            addFaceRuns(runs, primary, text, scriptRun);
        if (directional.rtl) std::reverse(runs.begin(), runs.end());
        for (const Run& run : runs)
            shapeRun(*shaped, primary, run, text, directional.rtl);
    }

    if (primary.look() == FaceLook::Tape) {
        // Spaces before the first and after the last letter carry no tape.
        auto isSpace = [&](const ShapedGlyph& g) {
            return g.backing && g.cluster < text.size() && u_isUWhiteSpace(text[g.cluster]);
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

std::shared_ptr<const ShapedText> shapeText(const FontFace& face, std::u16string_view text,
                                            TextDirection direction) {
    {
        std::lock_guard guard(gCacheLock);
        if (auto it = gCache.find(CacheKey{&face, text, direction}); it != gCache.end()) return it->second;
    }
    auto shaped = shapeUncached(face, text, direction);
    gShapedUnits += text.size();
    if (text.size() > kLongestCached) return shaped;
    std::lock_guard guard(gCacheLock);
    if (gCache.size() >= kCacheLimit || gCacheUnits + text.size() > kCacheUnitLimit) {
        gCache.clear();
        gCacheUnits = 0;
    }
    if (gCache.emplace(StoredKey{&face, std::u16string(text), direction}, shaped).second)
        gCacheUnits += text.size();
    return shaped;
}

void clearShapingCache() {
    std::lock_guard guard(gCacheLock);
    gCache.clear();
    gCacheUnits = 0;
}

size_t shapedTextUnits() {
    return gShapedUnits;
}

} // namespace txt
