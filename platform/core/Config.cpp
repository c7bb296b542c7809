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

// The length of the JSON number at the start of `text` (-?digits[.digits][(e|E)[+-]digits]).
std::size_t numberLength(std::string_view text) {
    std::size_t at = 0;
    auto digits = [&] {
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at > start;
    };
    if (at < text.size() && text[at] == '-') ++at;
    if (!digits()) return 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        digits();
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        digits();
    }
    return at;
}

// Whether the JSON number is too large for a double (1e400); one too small for it (1e-400) reads
// as zero and is left alone. Read in the C conventions every thread of ours keeps (ThreadLocale.h).
bool overflows(std::string_view number) {
    return std::isinf(std::strtod(std::string(number).c_str(), nullptr));
}

// A number too large for a double (1e400) makes the JSON reader refuse the whole document; each
// is written as the largest double of its sign instead, with a log line naming its key, so the
// range check of the setting takes it as the nearer bound like any other number out of range.
void clampHugeNumbers(std::string& json, const std::filesystem::path& path) {
    std::string key, lastString;
    for (std::size_t at = 0; at < json.size(); ++at) {
        const char c = json[at];
        if (c == '"') {
            const std::size_t start = ++at;
            while (at < json.size() && json[at] != '"')
                at += json[at] == '\\' ? 2 : 1;
            lastString = json.substr(start, std::min(at, json.size()) - start);
        } else if (c == ':') {
            key = lastString;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const std::size_t length = numberLength(std::string_view(json).substr(at));
            if (length == 0) continue;
            if (overflows(std::string_view(json).substr(at, length))) {
                const std::string largest = c == '-' ? "-1.7976931348623157e308" : "1.7976931348623157e308";
                log("Configuration: the number given for ", key, " in ", path.string(),
                    " is beyond the range of numbers; taken as ", c == '-' ? "the lowest" : "the highest",
                    " number");
                json.replace(at, length, largest);
                at += largest.size() - 1;
            } else {
                at += length - 1;
            }
        }
    }
}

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
    std::string json(reinterpret_cast<const char*>(data->data()), data->size());
    // The JSON reader would take a NUL byte for the end of the text and drop what follows.
    if (const std::size_t nul = json.find('\0'); nul != std::string::npos) {
        log("Configuration: ", path.string(), " holds a NUL byte (at byte ", nul,
            "), which JSON does not allow; none of its settings is used");
        return std::nullopt;
    }
    clampHugeNumbers(json, path);
    auto parsed = Value::fromJson(json);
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
