#include "foundation/SCBUIManager.h"

#include "platform/text/FontRegistry.h"

txt::FontPtr SCBUIManager::fontWithSize(double pointSize) {
    return txt::FontRegistry::shared().fontWithName(kSCBApplicationFontName, pointSize);
}

std::optional<gfx::Color> SCBUIManager::colorWithType(int type) {
    switch (type) {
    case SCBColorTypeNearBlack:
        return gfx::Color::fromHex("#080705");
    case SCBColorTypeDarkSlate:
        return gfx::Color::fromHex("#40434E");
    case SCBColorTypeOffWhite:
        return gfx::Color::fromHex("#EDF2F3");
    case SCBColorTypeLightGrey:
        return gfx::Color::white(2.0 / 3);
    case SCBColorTypeRed:
        return gfx::Color::fromHex("#EB2541");
    case SCBColorTypeWhite:
        return gfx::Color::white();
    case SCBColorTypeBlack:
        return gfx::Color::black();
    default:
        return std::nullopt;
    }
}
