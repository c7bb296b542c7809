#pragma once
// A FontFace is one opened font file, plus the style it is used in (an optional oblique slant):
// the FreeType face, a HarfBuzz font working in font units, and the Cairo face that draws it.
// Faces belong to the FontRegistry and live as long as the program; a Font points at one face and
// adds a size. Shaping reads only the HarfBuzz font, which is immutable and safe on any thread;
// everything that touches the FreeType face (outlines, Cairo drawing) holds lock().

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/core/Error.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_font_t hb_font_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace txt {

// A box in em units (font units divided by units-per-em), y up.
struct EmBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return !(x1 > x0 && y1 > y0); }
};

// The file part of a face, shared by every style made from one file.
class FaceFile {
public:
    [[nodiscard]] static core::Result<std::shared_ptr<FaceFile>>
    open(FT_Library library, const std::filesystem::path& path, long index);
    ~FaceFile();
    FaceFile(const FaceFile&) = delete;
    FaceFile& operator=(const FaceFile&) = delete;

    FT_Face ftFace() const { return m_ftFace; }
    hb_font_t* hbFont() const { return m_hbFont; }
    cairo_font_face_t* cairoFace() const { return m_cairoFace; }
    std::mutex& lock() const { return m_lock; }

    const std::filesystem::path& path() const { return m_path; }
    // The PostScript name stored in the file (not the name the application asks for).
    const std::string& postScriptName() const { return m_postScriptName; }
    double unitsPerEm() const { return m_unitsPerEm; }
    // Colour (bitmap or layered) glyphs, which Cairo draws from its glyph cache, not as paths.
    bool hasColorGlyphs() const { return m_hasColorGlyphs; }

    // Glyph of a character in this file's cmap, 0 when it has none.
    uint32_t glyphForCharacter(char32_t c) const;

private:
    FaceFile() = default;

    FT_Face m_ftFace = nullptr;
    hb_font_t* m_hbFont = nullptr;
    cairo_font_face_t* m_cairoFace = nullptr;
    mutable std::mutex m_lock;
    std::filesystem::path m_path;
    std::string m_postScriptName;
    double m_unitsPerEm = 1000;
    bool m_hasColorGlyphs = false;
};

// How a face sets its letters beyond what the file draws. Every look but Plain sets lower case as
// capitals; Tiles and Tape also draw a shape behind each letter, with the letter cut out of it.
enum class FaceLook {
    Plain,
    Capitals, // a capitals-only design: lower case is set with the capitals
    Tiles,    // each letter on its own square tile with its point value, like word-game tiles
    Tape,     // the letters cut out of one continuous band, like embossed label tape
};

// The shape behind the letters of a Tiles or Tape face, in em units relative to the baseline.
struct FaceBacking {
    double bottom = 0, top = 0; // y up
    double side = 0;            // a tile's width (Tiles)
    double gap = 0;             // between two tiles, or the extra spacing of the tape
};

// Vertical metrics in em units; ascender > 0, descender < 0.
struct EmMetrics {
    double ascender = 0;
    double descender = 0;
    double leading = 0;
    double capHeight = 0;
    double xHeight = 0;
};

class FontFace {
public:
    FontFace(std::shared_ptr<FaceFile> file, double slant, const FontFace* extension,
             FaceLook look = FaceLook::Plain);
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FaceFile& file() const { return *m_file; }
    double slant() const { return m_slant; }
    // A second face read under the same name for characters the first lacks (Latin Extended).
    const FontFace* extension() const { return m_extension; }
    const EmMetrics& metrics() const { return m_metrics; }
    FaceLook look() const { return m_look; }
    const FaceBacking& backing() const { return m_backing; }

    // The character this face sets for c: its capital when the look asks for capitals and the face
    // (or its extension) has one of the same UTF-16 length, else c itself.
    char32_t displayedCharacter(char32_t c) const;

    // The exact bounding box of a glyph's outline (unhinted, slanted as drawn) in em units; empty
    // for glyphs without an outline (spaces).
    EmBox glyphBox(uint32_t glyph) const;

    // True when this face or its extension has a glyph for the character.
    bool hasCharacter(char32_t c) const;

private:
    EmBox loadGlyphBox(uint32_t glyph) const;

    std::shared_ptr<FaceFile> m_file;
    double m_slant = 0;
    const FontFace* m_extension = nullptr;
    FaceLook m_look = FaceLook::Plain;
    FaceBacking m_backing;
    EmMetrics m_metrics;
    mutable std::unordered_map<uint32_t, EmBox> m_boxes; // guarded by file().lock()
};

} // namespace txt
