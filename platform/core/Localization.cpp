/*
 * Translates user-visible texts through a JSON table that is loaded on the first lookup and cached
 * behind one mutex. The table comes from the user's language folder, or else the English one. Any
 * key not found, or not mapped to a string, is returned unchanged. reloadLocalization clears the
 * cache so the next lookup loads the table again, and Locale derives the language from POSIX
 * locale variables.
 */
#include "platform/core/Localization.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Value.h"

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace core {

namespace {

std::mutex g_mutex;
// Empty means not loaded yet; a loaded empty dictionary (no usable file) stays cached, so lookups
// don't retry the disk.
std::optional<Value::Dictionary> g_table;
// Far more than a table of the application's texts holds.
constexpr std::size_t kMaximumTableSize = 16 << 20;

Value::Dictionary loadTable() {
    const Locale locale = Locale::current();
    // The user's language is tried first; for "en" the same folder is simply tried twice.
    for (const std::string& folder : {locale.languageCode + ".lproj", std::string("en.lproj")}) {
        auto path = Resources::pathForResource("Localizable", "json", folder);
        if (!path) continue;
        auto data = readFileData(*path, kMaximumTableSize);
        if (!data) {
            log("Localization: cannot read ", path->string(), " (", data.error().description, ")");
            continue;
        }
        auto parsed =
            Value::fromJson(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
        // A file that parses but isn't an object falls through to the next folder.
        if (parsed && parsed->dictionary()) return *parsed->dictionary();
        log("Localization: ", path->string(), " is not a JSON object");
    }
    return {};
}

} // namespace

std::string localizedString(std::string_view key) {
    std::lock_guard lock(g_mutex);
    // Loading under the lock makes concurrent first callers wait instead of loading twice.
    if (!g_table) g_table = loadTable();
    auto it = g_table->find(std::string(key));
    if (it != g_table->end())
        if (auto* text = it->second.string()) return *text;
    return std::string(key);
}

void reloadLocalization() {
    std::lock_guard lock(g_mutex);
    g_table.reset();
}

Locale Locale::fromPosix(std::string_view name) {
    Locale locale{"en", ""};
    // Drops codeset and modifier: "pt_BR.UTF-8@euro" becomes "pt_BR".
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return locale;
    const auto separator = name.find_first_of("_-");
    std::string language(name.substr(0, separator));
    for (auto& c : language)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "_US" keeps the default "en" but still sets country "US".
    if (!language.empty()) locale.languageCode = language;
    if (separator != std::string_view::npos) {
        std::string country(name.substr(separator + 1));
        for (auto& c : country)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        locale.countryCode = country;
    }
    return locale;
}

Locale Locale::current() {
    // The first non-empty variable wins, so LC_ALL overrides the others.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return fromPosix(value);
    }
    return fromPosix("C");
}

} // namespace core
