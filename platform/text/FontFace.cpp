#include "platform/text/FontFace.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace txt {

namespace {

// The tables of a face, copied out of FreeType once. HarfBuzz cannot read compressed web fonts
// itself, and a face built on these copies never touches the FreeType face again, so shaping needs
// no lock while Cairo draws with the same FreeType face.
using TableMap = std::map<hb_tag_t, hb_blob_t*>;

hb_blob_t* referenceTable(hb_face_t*, hb_tag_t tag, void* userData) {
    auto* tables = static_cast<TableMap*>(userData);
    auto it = tables->find(tag);
    return it == tables->end() ? nullptr : hb_blob_reference(it->second);
}

void destroyTables(void* userData) {
    auto* tables = static_cast<TableMap*>(userData);
    for (auto& entry : *tables)
        hb_blob_destroy(entry.second);
    delete tables;
}

hb_face_t* copyTables(FT_Face face) {
    FT_ULong count = 0;
    if (FT_Sfnt_Table_Info(face, 0, nullptr, &count) != 0 || count == 0) return nullptr;
    auto* tables = new TableMap;
    for (FT_UInt i = 0; i < count; ++i) {
        FT_ULong tag = 0, length = 0;
        if (FT_Sfnt_Table_Info(face, i, &tag, &length) != 0 || length == 0) continue;
        FT_ULong loaded = length;
        auto* bytes = static_cast<FT_Byte*>(std::malloc(length));
        if (!bytes) continue;
        if (FT_Load_Sfnt_Table(face, tag, 0, bytes, &loaded) != 0) {
            std::free(bytes);
            continue;
        }
        (*tables)[hb_tag_t(tag)] = hb_blob_create(reinterpret_cast<const char*>(bytes), unsigned(loaded),
                                                  HB_MEMORY_MODE_WRITABLE, bytes, std::free);
    }
    hb_face_t* hbFace = hb_face_create_for_tables(referenceTable, tables, destroyTables);
    if (face->units_per_EM) hb_face_set_upem(hbFace, face->units_per_EM);
    hb_face_set_glyph_count(hbFace, unsigned(face->num_glyphs));
    return hbFace;
}

const cairo_user_data_key_t kFtFaceKey{};

void doneFace(void* face) {
    FT_Done_Face(static_cast<FT_Face>(face));
}

// Loads a glyph's outline in font units, as it is stored, ignoring any transform Cairo has set on
// the shared face (and putting that transform back afterwards). Called with the file's lock held.
EmBox outlineBox(FT_Face face, uint32_t glyph, double slant, double unitsPerEm) {
    FT_Matrix matrix;
    FT_Vector delta;
    FT_Get_Transform(face, &matrix, &delta);
    FT_Set_Transform(face, nullptr, nullptr);
    EmBox box;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points > 0) {
        FT_Outline* outline = &face->glyph->outline;
        if (slant != 0) {
            FT_Matrix shear{0x10000, FT_Fixed(std::lround(slant * 0x10000)), 0, 0x10000};
            FT_Outline_Transform(outline, &shear);
        }
        FT_BBox bbox;
        if (FT_Outline_Get_BBox(outline, &bbox) == 0) {
            box = {bbox.xMin / unitsPerEm, bbox.yMin / unitsPerEm, bbox.xMax / unitsPerEm,
                   bbox.yMax / unitsPerEm};
        }
    }
    FT_Set_Transform(face, &matrix, &delta);
    return box;
}

} // namespace

core::Result<std::shared_ptr<FaceFile>> FaceFile::open(FT_Library library, const std::filesystem::path& path,
                                                       long index) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), index, &face) != 0 || !face)
        return core::platformError(1, "Cannot open the font file " + path.string());
    // Colour emoji fonts keep their pictures as bitmaps of a few sizes, which Cairo scales.
    // FreeType gives such a font no units per em; its header has them.
    const bool colorBitmaps = FT_HAS_COLOR(face) && FT_HAS_FIXED_SIZES(face);
    FT_UShort unitsPerEm = face->units_per_EM;
    if (colorBitmaps && unitsPerEm == 0)
        if (auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD)))
            unitsPerEm = head->Units_Per_EM;
    if ((!FT_IS_SCALABLE(face) && !colorBitmaps) || unitsPerEm == 0) {
        FT_Done_Face(face);
        return core::platformError(2, "The font file " + path.string() + " has no outlines");
    }
    hb_face_t* hbFace = copyTables(face);
    if (!hbFace) {
        FT_Done_Face(face);
        return core::platformError(3, "The font file " + path.string() + " has no font tables");
    }
    std::shared_ptr<FaceFile> file(new FaceFile);
    file->m_ftFace = face;
    file->m_path = path;
    file->m_unitsPerEm = unitsPerEm;
    file->m_hasColorGlyphs = FT_HAS_COLOR(face);
    if (const char* name = FT_Get_Postscript_Name(face)) file->m_postScriptName = name;

    file->m_hbFont = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    hb_font_set_scale(file->m_hbFont, int(unitsPerEm), int(unitsPerEm));
    hb_ot_font_set_funcs(file->m_hbFont);
    hb_font_make_immutable(file->m_hbFont);

    // Cairo owns the FreeType face from here on: it closes it when its last reference to the font
    // face goes, which may be after this object (its font caches).
    file->m_cairoFace = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
    if (cairo_font_face_set_user_data(file->m_cairoFace, &kFtFaceKey, face, doneFace) !=
        CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(file->m_cairoFace);
        file->m_cairoFace = nullptr;
        FT_Done_Face(face);
        file->m_ftFace = nullptr;
        return core::platformError(4, "Cannot make a drawing face for " + path.string());
    }
    return file;
}

FaceFile::~FaceFile() {
    if (m_hbFont) hb_font_destroy(m_hbFont);
    if (m_cairoFace) cairo_font_face_destroy(m_cairoFace);
}

uint32_t FaceFile::glyphForCharacter(char32_t c) const {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(m_hbFont, c, &glyph) ? glyph : 0;
}

FontFace::FontFace(std::shared_ptr<FaceFile> file, double slant, const FontFace* extension, FaceLook look)
    : m_file(std::move(file))
    , m_slant(slant)
    , m_extension(extension)
    , m_look(look) {
    FT_Face face = m_file->ftFace();
    const double upem = m_file->unitsPerEm();
    double ascender = face->ascender, descender = face->descender, height = face->height;
    if (face->units_per_EM == 0) {
        // A colour bitmap font: FreeType leaves its outline metrics out; the header has them.
        if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
            ascender = hhea->Ascender;
            descender = hhea->Descender;
            height = hhea->Ascender - hhea->Descender + hhea->Line_Gap;
        }
    }
    m_metrics.ascender = ascender / upem;
    m_metrics.descender = descender / upem;
    m_metrics.leading = std::max(0.0, height / upem - (m_metrics.ascender - m_metrics.descender));

    std::lock_guard guard(m_file->lock());
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    auto heightOf = [&](char32_t c) {
        uint32_t glyph = m_file->glyphForCharacter(c);
        return glyph ? outlineBox(face, glyph, 0, upem).y1 : 0.0;
    };
    if (os2 && os2->version != 0xFFFF && os2->version >= 2 && os2->sCapHeight > 0)
        m_metrics.capHeight = os2->sCapHeight / upem;
    else
        m_metrics.capHeight = heightOf(U'H');
    if (os2 && os2->version != 0xFFFF && os2->version >= 2 && os2->sxHeight > 0)
        m_metrics.xHeight = os2->sxHeight / upem;
    else
        m_metrics.xHeight = heightOf(U'x');

    // The backing is sized from the capitals, and the line grows to hold it, so what is measured
    // still covers what is drawn.
    const double cap = m_metrics.capHeight > 0 ? m_metrics.capHeight : 0.7;
    if (m_look == FaceLook::Tiles) {
        // The letter sits a little above the middle, leaving room for the point value below it.
        m_backing = {-0.38 * cap, 1.28 * cap, 1.66 * cap, 0.1 * cap};
    } else if (m_look == FaceLook::Tape) {
        m_backing = {-0.32 * cap, 1.32 * cap, 0, 0.16 * cap};
    }
    if (m_look == FaceLook::Tiles || m_look == FaceLook::Tape) {
        m_metrics.ascender = std::max(m_metrics.ascender, m_backing.top);
        m_metrics.descender = std::min(m_metrics.descender, m_backing.bottom);
    }
}

char32_t FontFace::displayedCharacter(char32_t c) const {
    if (m_look == FaceLook::Plain) return c;
    const auto upper = static_cast<char32_t>(u_toupper(UChar32(c)));
    if (upper == c || (upper > 0xFFFF) != (c > 0xFFFF)) return c;
    const bool has = m_file->glyphForCharacter(upper) != 0 ||
                     (m_extension && m_extension->file().glyphForCharacter(upper) != 0);
    return has ? upper : c;
}

EmBox FontFace::glyphBox(uint32_t glyph) const {
    std::lock_guard guard(m_file->lock());
    auto it = m_boxes.find(glyph);
    if (it != m_boxes.end()) return it->second;
    EmBox box = outlineBox(m_file->ftFace(), glyph, m_slant, m_file->unitsPerEm());
    hb_glyph_extents_t extents;
    if (box.empty() && m_file->hasColorGlyphs() &&
        hb_font_get_glyph_extents(m_file->hbFont(), glyph, &extents)) {
        // A colour picture without an outline: its bitmap's box, which HarfBuzz reads from the
        // colour tables in font units (the font's scale).
        const double upem = m_file->unitsPerEm();
        box = {extents.x_bearing / upem, (extents.y_bearing + extents.height) / upem,
               (extents.x_bearing + extents.width) / upem, extents.y_bearing / upem};
    }
    m_boxes.emplace(glyph, box);
    return box;
}

bool FontFace::hasCharacter(char32_t c) const {
    return m_file->glyphForCharacter(c) != 0 || (m_extension && m_extension->hasCharacter(c));
}

} // namespace txt
