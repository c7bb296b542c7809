/*
 * Resolves the theme: the font by name from the shared font registry, and the colours from fixed
 * hex strings or platform greys and black and white.
 */
#include "foundation/SCBUIManager.h"

#include "platform/text/FontRegistry.h"

txt::FontPtr SCBUIManager::fontWithSize(double pointSize) {
    return txt::FontRegistry::shared().fontWithName(kSCBApplicationFontName, pointSize);
}

gfx::Color SCBUIManager::colorWithType(SCBColorType type) {
    switch (type) {
    case SCBColorType::NearBlack:
        // The hex strings are constant, so the parsed colour is taken directly.
        return *gfx::Color::fromHex("#080705");
    case SCBColorType::DarkSlate:
        return *gfx::Color::fromHex("#40434E");
    case SCBColorType::OffWhite:
        return *gfx::Color::fromHex("#EDF2F3");
    case SCBColorType::LightGrey:
        return gfx::Color::white(2.0 / 3);
    case SCBColorType::Red:
        return *gfx::Color::fromHex("#EB2541");
    case SCBColorType::White:
        return gfx::Color::white();
    case SCBColorType::Black:
        return gfx::Color::black();
    }
    return gfx::Color::black(); // no other value is made
}

std::optional<gfx::Color> SCBUIManager::colorWithType(std::int32_t type) {
    // The range is checked before the cast, so 7 or -1 gives none rather than an enum value no
    // case handles; 3 gives the light grey, which is white at 2/3.
    if (type < std::int32_t(SCBColorType::NearBlack) || type > std::int32_t(SCBColorType::Black))
        return std::nullopt;
    return colorWithType(SCBColorType(type));
}
