#include "platform/core/Config.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Folder.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace core {

namespace {

// Far more than any configuration holds; a larger file is not one.
constexpr std::size_t kMaximumFileSize = 1 << 20;

// Reads a JSON object from a regular file, opened without blocking (a pipe or device in its place
// never holds up the start); nullopt, with a log line, when it is anything else. A missing file
// is logged only when `logMissing`.
std::optional<Value::Dictionary> readObject(const std::filesystem::path& path, bool logMissing) {
    auto data = readFileData(path, kMaximumFileSize);
    if (!data) {
        if (logMissing || data.error().code != kFolderErrorNotFound)
            log("Configuration: cannot read ", path.string(), " (", data.error().description,
                "); using the defaults");
        return std::nullopt;
    }
    auto parsed =
        Value::fromJson(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    if (!parsed || !parsed->dictionary()) {
        log("Configuration: ", path.string(), " is not a JSON object; using the defaults");
        return std::nullopt;
    }
    return *parsed->dictionary();
}

// Turns an environment text into the kind of the default it replaces.
Value parseLike(const Value& model, const std::string& text) {
    switch (model.kind()) {
    case Value::Kind::Boolean:
        return Value(text == "1" || text == "true" || text == "yes" || text == "YES");
    case Value::Kind::Integer:
    case Value::Kind::Real: {
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        if (end && *end == '\0' && end != text.c_str()) {
            // A whole number an integer holds stays one; any other (a fraction, 1e308, nan) stays
            // a real, for the reader to bound.
            const bool whole =
                std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 9.2e18;
            return model.kind() == Value::Kind::Integer && whole ? Value(static_cast<std::int64_t>(number))
                                                                 : Value(number);
        }
        return model;
    }
    default:
        return Value(text);
    }
}

} // namespace

Config& Config::shared() {
    static Config* config = new Config();
    return *config;
}

Config::Config() {
    reload();
}

std::string Config::environmentName(std::string_view key) {
    std::string name = "SCRIBLO_";
    for (char c : key)
        name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? std::toupper(c) : '_');
    return name;
}

void Config::reload() {
    Value::Dictionary values;
    if (auto path = Resources::pathForResource("config.default", "json")) {
        if (auto defaults = readObject(*path, true)) values = std::move(*defaults);
    } else {
        log("Configuration: the resource config.default.json is missing");
    }
    if (auto user = readObject(paths::configFile(), false))
        for (auto& [key, value] : *user)
            values[key] = std::move(value);
    for (auto& [key, value] : values) {
        if (const char* env = std::getenv(environmentName(key).c_str())) value = parseLike(value, env);
    }
    std::lock_guard lock(m_mutex);
    m_values = std::move(values);
}

void Config::set(std::string key, Value value) {
    std::lock_guard lock(m_mutex);
    m_values[std::move(key)] = std::move(value);
}

Value Config::value(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(std::string(key));
    return it == m_values.end() ? Value() : it->second;
}

std::string Config::string(std::string_view key, std::string fallback) const {
    return value(key).stringOr(std::move(fallback));
}

double Config::number(std::string_view key, double fallback) const {
    return value(key).doubleOr(fallback);
}

double Config::numberWithin(std::string_view key, double fallback, double lowest, double highest) const {
    const Value given = value(key);
    const auto show = [](double number) {
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << number;
        return text.str();
    };
    if (given.isNull()) return fallback;
    if (!given.isNumber() || std::isnan(given.doubleOr(0))) {
        log("Configuration: ", key, " is not a number; using ", show(fallback));
        return fallback;
    }
    const double number = given.doubleOr(fallback);
    const double used = std::clamp(number, lowest, highest);
    if (used != number)
        log("Configuration: ", key, " ", show(number), " is outside ", show(lowest), " to ", show(highest),
            "; using ", show(used));
    return used;
}

bool Config::boolean(std::string_view key, bool fallback) const {
    return value(key).boolOr(fallback);
}

} // namespace core
