#pragma once
// The table of font names the application uses and the open font file each one is read from. The
// names stay the identity of a font everywhere (records, archives); the file is a detail of this
// machine. The registry (FontRegistry) is the only reader of this table.

#include <filesystem>
#include <span>
#include <string_view>

#include "platform/text/FontFace.h"

namespace txt {

enum class FontSource {
    System, // an absolute path installed by a Debian font package
    Npm,    // a path under <fonts prefix>/node_modules/@fontsource/
};

struct FontTableEntry {
    std::string_view postScriptName;
    FontSource source;
    std::string_view file;
    // Horizontal shear of an oblique style made from an upright file: x' = x + slant * y.
    double slant;
    // Capitals for a capitals-only design; tiles or tape where the original draws them itself.
    FaceLook look = FaceLook::Plain;
};

// About 12 degrees, the usual slant of an oblique style.
inline constexpr double kObliqueSlant = 0.2126;

std::span<const FontTableEntry> fontTable();

// The regular and bold faces of the interface ("system") font.
inline constexpr std::string_view kSystemFontFile =
    "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
inline constexpr std::string_view kBoldSystemFontFile =
    "/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf";

// The folder holding node_modules/@fontsource: $SCRIBLO_FONTS_PREFIX when set, else the prefix the
// build was configured with.
std::filesystem::path fontsPrefix();

// The file of an entry on this machine.
std::filesystem::path fontFilePath(const FontTableEntry& entry);

// The file with the Latin Extended characters that sits beside an npm "-latin-" subset file, when
// there is one; empty otherwise.
std::filesystem::path latinExtensionPath(const std::filesystem::path& latinFile);

} // namespace txt
