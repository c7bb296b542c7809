/*
 * Resolves font names to shared faces. faceNamed tries the font table first, then installed fonts
 * through fontconfig, and caches every answer, misses included. openFace is the only place faces
 * are made: it keys files by path and index, and faces by path, index, slant and look, so each
 * file is opened once. Every public lookup takes m_lock and then calls the private helpers, which
 * assume it is held. The registry is never destroyed, so its faces are never freed.
 */
#include "platform/text/FontRegistry.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/text/FontFace.h"
#include "platform/text/FontTable.h"

#ifndef SCRIBLO_FONTS_PREFIX
#define SCRIBLO_FONTS_PREFIX ""
#endif

namespace txt {

std::filesystem::path fontsPrefix() {
    // The environment variable wins when set and non-empty. Otherwise the compile-time prefix is
    // used, which defaults to empty and then gives a relative path.
    if (const char* prefix = std::getenv("SCRIBLO_FONTS_PREFIX"); prefix && *prefix) return prefix;
    return SCRIBLO_FONTS_PREFIX;
}

// Npm entries are relative to the @fontsource directory under the prefix; system entries are
// absolute and used as given.
std::filesystem::path fontFilePath(const FontTableEntry& entry) {
    if (entry.source == FontSource::Npm)
        return fontsPrefix() / "node_modules" / "@fontsource" / std::filesystem::path(entry.file);
    return std::filesystem::path(entry.file);
}

// For example, "x-latin-400-normal.woff2" becomes "x-latin-ext-400-normal.woff2" in the same
// directory. Only the first "-latin-" is replaced. The result is empty when the name has none or
// the candidate is not a regular file; errors go into error_code rather than throwing.
std::filesystem::path latinExtensionPath(const std::filesystem::path& latinFile) {
    std::string name = latinFile.filename().string();
    auto at = name.find("-latin-");
    if (at == std::string::npos) return {};
    // 7 is the length of "-latin-".
    name.replace(at, 7, "-latin-ext-");
    auto candidate = latinFile.parent_path() / name;
    std::error_code error;
    return std::filesystem::is_regular_file(candidate, error) ? candidate : std::filesystem::path();
}

FontRegistry& FontRegistry::shared() {
    // Never destroyed: Cairo's font caches may hold the faces until the very end of the program.
    static FontRegistry* registry = new FontRegistry;
    return *registry;
}

FontRegistry::FontRegistry() {
    // With m_library null, openFace fails every request that is not already cached.
    if (FT_Init_FreeType(&m_library) != 0) {
        core::log("FreeType cannot start");
        m_library = nullptr;
    }
}

core::Result<const FontFace*> FontRegistry::openFace(const std::filesystem::path& path, long index,
                                                     double slant, bool withExtension, FaceLook look) {
    // Slant and look are in the key, so an upright and an oblique style of one file get separate
    // FontFaces sharing one FaceFile.
    auto key = std::make_tuple(path.string(), index, slant, look);
    if (auto it = m_faces.find(key); it != m_faces.end())
        return static_cast<const FontFace*>(it->second.get());
    if (!m_library) return core::platformError(1, "FreeType is not available");

    // operator[] inserts an empty slot first, so a failed open erases it to leave no empty entry
    // behind.
    auto& file = m_files[{path.string(), index}];
    if (!file) {
        auto opened = FaceFile::open(m_library, path, index);
        if (!opened) {
            m_files.erase({path.string(), index});
            return opened.error();
        }
        file = std::move(opened).value();
    }
    const FontFace* extension = nullptr;
    // The extension is opened recursively with withExtension false, so it never has an extension
    // of its own. A missing or failing extension file is ignored, and the face works alone.
    if (withExtension) {
        if (auto extensionPath = latinExtensionPath(path); !extensionPath.empty()) {
            auto opened = openFace(extensionPath, 0, slant, false, look);
            if (opened) extension = *opened;
        }
    }
    auto face = std::make_unique<FontFace>(file, slant, extension, look);
    const FontFace* result = face.get();
    m_faces.emplace(key, std::move(face));
    return result;
}

core::Result<const FontFace*> FontRegistry::faceForFile(const std::filesystem::path& path, double slant,
                                                        FaceLook look) {
    std::lock_guard guard(m_lock);
    return openFace(path, 0, slant, false, look);
}

// Runs under m_lock, taken by the caller. Each listed font's PostScript name is compared with the
// request again, and the first one whose file opens wins. The fontconfig objects are freed whether
// or not a face was found.
const FontFace* FontRegistry::systemFace(std::string_view name) {
    // Exact PostScript-name match among installed fonts; the name is set as a value, never parsed.
    FcPattern* pattern = FcPatternCreate();
    std::string owned(name);
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(owned.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_POSTSCRIPT_NAME, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    const FontFace* face = nullptr;
    for (int i = 0; set && i < set->nfont && !face; ++i) {
        FcChar8* file = nullptr;
        FcChar8* found = nullptr;
        int index = 0;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetString(set->fonts[i], FC_POSTSCRIPT_NAME, 0, &found) != FcResultMatch ||
            owned != reinterpret_cast<const char*>(found))
            continue;
        // A missing FC_INDEX leaves index 0, the first face in the file.
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        auto opened = openFace(reinterpret_cast<const char*>(file), index, 0, false);
        if (opened) face = *opened;
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return face;
}

const FontFace* FontRegistry::faceNamed(std::string_view name) {
    std::string key(name);
    // Cached nullptr entries return at once, so an unknown or unopenable name is searched for and
    // logged only once.
    if (auto it = m_byName.find(key); it != m_byName.end()) return it->second;

    const FontFace* face = nullptr;
    auto table = fontTable();
    auto entry = std::find_if(table.begin(), table.end(),
                              [&](const FontTableEntry& e) { return e.postScriptName == name; });
    if (entry != table.end() && entry->postScriptName == name) {
        // Only Npm entries look for a latin-ext companion file.
        auto opened =
            openFace(fontFilePath(*entry), 0, entry->slant, entry->source == FontSource::Npm, entry->look);
        if (opened)
            face = *opened;
        else
            core::log("Font ", key, ": ", opened.error().description);
    } else if (!name.empty()) {
        // An empty name the table lacks skips fontconfig and is cached as missing.
        face = systemFace(name);
    }
    m_byName.emplace(std::move(key), face);
    return face;
}

FontPtr FontRegistry::fontWithName(std::string_view postScriptName, double pointSize) {
    const FontFace* face;
    {
        std::lock_guard guard(m_lock);
        // The lock covers only the lookup; building the Font needs no shared state, since faces
        // are never freed.
        face = faceNamed(postScriptName);
    }
    if (!face) return nullptr;
    // The Font keeps the requested name, not the file's own.
    return std::make_shared<const Font>(std::string(postScriptName), *face, pointSize);
}

FontPtr FontRegistry::fontForFile(std::string_view path, double pointSize) {
    const FontFace* face;
    {
        std::lock_guard guard(m_lock);
        auto opened = openFace(std::filesystem::path(path), 0, 0, false);
        face = opened ? *opened : nullptr;
    }
    // A file opened directly has no requested name, so the Font takes the file's PostScript name,
    // which is empty when FreeType reports none.
    return face ? std::make_shared<const Font>(face->file().postScriptName(), *face, pointSize) : nullptr;
}

FontPtr FontRegistry::systemFont(double pointSize) {
    return fontForFile(kSystemFontFile, pointSize);
}

FontPtr FontRegistry::boldSystemFont(double pointSize) {
    return fontForFile(kBoldSystemFontFile, pointSize);
}

const FontFace* FontRegistry::fallbackFace(char32_t c, bool colour) {
    std::lock_guard guard(m_lock);
    // Code points fit in 21 bits, so bit 32 never collides with a character. For example, U+1F600
    // with colour gives 0x10001F600.
    const uint64_t key = uint64_t(c) | (colour ? uint64_t(1) << 32 : 0);
    if (auto it = m_fallbacks.find(key); it != m_fallbacks.end()) return it->second;

    const FontFace* face = nullptr;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (colour) FcPatternAddBool(pattern, FC_COLOR, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    // With trim false, FcFontSort returns every font in preference order, best match first.
    FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    for (int i = 0; set && i < set->nfont && !face; ++i) {
        FcCharSet* charset = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        // Sort order does not guarantee coverage, so each candidate's charset is checked. The
        // opened face, with its extension, is asked again before it is accepted.
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
            !FcCharSetHasChar(charset, c) ||
            FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        auto opened = openFace(reinterpret_cast<const char*>(file), index, 0, false);
        if (opened && (*opened)->hasCharacter(c)) face = *opened;
    }
    if (set) FcFontSetDestroy(set);
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
    // Misses are cached too, so a character no font covers is searched for once per colour flag.
    m_fallbacks.emplace(key, face);
    return face;
}

} // namespace txt
