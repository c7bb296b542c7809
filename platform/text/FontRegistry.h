#pragma once
// The FontRegistry finds fonts by PostScript name. The names the application uses resolve through
// the font table (FontTable.h) to open font files; other names are looked up among the fonts
// installed on the system by their exact PostScript name; anything else gives nullptr and the
// caller falls back. Each file is opened once and its face shared by every name and size.
// Thread-safe; faces live until the program ends.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Error.h"
#include "platform/text/Font.h"
#include "platform/text/FontFace.h"

typedef struct FT_LibraryRec_* FT_Library;

namespace txt {

class FontRegistry {
public:
    static FontRegistry& shared();

    // nullptr when the name is unknown or its file cannot be opened (logged once).
    FontPtr fontWithName(std::string_view postScriptName, double pointSize);
    FontPtr systemFont(double pointSize);
    FontPtr boldSystemFont(double pointSize);

    // The face that draws a character a font lacks: an installed font whose character map has
    // it, found through fontconfig, a colour font first when `colour` asks for a picture (emoji);
    // nullptr when no font has it.
    const FontFace* fallbackFace(char32_t c, bool colour = false);

    // Opens a font file that is not in the table (tests, tools).
    [[nodiscard]] core::Result<const FontFace*>
    faceForFile(const std::filesystem::path& path, double slant = 0, FaceLook look = FaceLook::Plain);

private:
    FontRegistry();
    const FontFace* faceNamed(std::string_view name);
    core::Result<const FontFace*> openFace(const std::filesystem::path& path, long index, double slant,
                                           bool withExtension, FaceLook look = FaceLook::Plain);
    const FontFace* systemFace(std::string_view name);
    FontPtr fontForFile(std::string_view path, double pointSize);

    std::mutex m_lock;
    FT_Library m_library = nullptr;
    std::map<std::pair<std::string, long>, std::shared_ptr<FaceFile>> m_files;
    std::map<std::tuple<std::string, long, double, FaceLook>, std::unique_ptr<FontFace>> m_faces;
    std::unordered_map<std::string, const FontFace*> m_byName; // nullptr: known to be missing
    std::unordered_map<uint64_t, const FontFace*> m_fallbacks; // by character, bit 32: colour
};

} // namespace txt
