#pragma once
// User-visible texts are looked up by their English wording. The table for the user's language is
// the resource "Localizable.json" in "<language>.lproj"; a text missing from it is shown as is.
// Locale gives the user's language and region from the environment (LC_ALL, LC_MESSAGES, LANG).

#include <string>
#include <string_view>

namespace core {

std::string localizedString(std::string_view key);

struct Locale {
    std::string languageCode; // "en"
    std::string countryCode;  // "US", or empty

    static Locale current();
    // Parses "en_US.UTF-8", "pt_BR", "de"; "C" and "POSIX" are English without a region.
    static Locale fromPosix(std::string_view name);
};

// Drops the cached table so the next lookup reads it again (tests).
void reloadLocalization();

} // namespace core
