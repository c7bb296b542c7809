/*
 * Implements Value's typed readers, its lookups that fall back to one shared null, and conversion
 * to and from JSON text through nlohmann::json. The integer and real readers convert between the
 * two numeric kinds, and the fallback getters are built on them. fromJson parses with a
 * nesting-depth guard, then fromJsonValue rebuilds the tree recursively; toJson goes the other way
 * through toJsonValue.
 */
#include "platform/core/Value.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace core {

using Json = nlohmann::json;

// A function-local static, so every failed lookup returns a reference to this same object.
const Value& Value::null() {
    static const Value value;
    return value;
}

std::optional<std::int64_t> Value::integer() const {
    if (auto* i = std::get_if<std::int64_t>(&m_storage)) return *i;
    if (auto* d = std::get_if<double>(&m_storage)) {
        // Doubles are truncated toward zero (2.9 gives 2, -2.9 gives -2). The ±9.2e18 bounds stay
        // inside the int64 range, so the cast cannot overflow. NaN and infinities give nullopt.
        if (std::isfinite(*d) && *d >= -9.2e18 && *d <= 9.2e18) return static_cast<std::int64_t>(*d);
    }
    return std::nullopt;
}

std::optional<double> Value::real() const {
    if (auto* d = std::get_if<double>(&m_storage)) return *d;
    // Integers above 2^53 in magnitude may lose precision as doubles.
    if (auto* i = std::get_if<std::int64_t>(&m_storage)) return static_cast<double>(*i);
    return std::nullopt;
}

bool Value::boolOr(bool fallback) const {
    if (auto* b = boolean()) return *b;
    return fallback;
}

std::int64_t Value::intOr(std::int64_t fallback) const {
    return integer().value_or(fallback);
}

double Value::doubleOr(double fallback) const {
    return real().value_or(fallback);
}

std::string Value::stringOr(std::string fallback) const {
    if (auto* s = string()) return *s;
    return fallback;
}

const Value& Value::operator[](std::string_view key) const {
    if (auto* dict = dictionary()) {
        // The map's key type is std::string, so find needs a std::string built from the view.
        auto it = dict->find(std::string(key));
        if (it != dict->end()) return it->second;
    }
    return null();
}

const Value& Value::operator[](std::size_t index) const {
    // An index past the end, or a value that is not an array, yields the shared null instead of
    // throwing.
    if (auto* list = array(); list && index < list->size()) return (*list)[index];
    return null();
}

bool Value::contains(std::string_view key) const {
    auto* dict = dictionary();
    return dict && dict->count(std::string(key));
}

namespace {

Value fromJsonValue(const Json& json) {
    switch (json.type()) {
    case Json::value_t::boolean:
        return Value(json.get<bool>());
    case Json::value_t::number_integer:
        return Value(json.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
        auto u = json.get<std::uint64_t>();
        // Unsigned values above INT64_MAX become reals. For example, 2^63 reads back as the double
        // 9.223372036854776e18.
        if (u <= static_cast<std::uint64_t>(INT64_MAX)) return Value(static_cast<std::int64_t>(u));
        return Value(static_cast<double>(u));
    }
    case Json::value_t::number_float:
        return Value(json.get<double>());
    case Json::value_t::string:
        return Value(json.get<std::string>());
    case Json::value_t::array: {
        Value::Array list;
        list.reserve(json.size());
        for (const auto& item : json)
            list.push_back(fromJsonValue(item));
        return Value(std::move(list));
    }
    case Json::value_t::object: {
        Value::Dictionary dict;
        for (const auto& [key, item] : json.items())
            dict.emplace(key, fromJsonValue(item));
        return Value(std::move(dict));
    }
    // JSON null, and anything else not listed, becomes a null Value.
    default:
        return Value();
    }
}

Json toJsonValue(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Boolean:
        return *value.boolean();
    case Value::Kind::Integer:
        return *value.integer();
    case Value::Kind::Real:
        return *value.real();
    case Value::Kind::String:
        return *value.string();
    case Value::Kind::Array: {
        Json list = Json::array();
        for (const auto& item : *value.array())
            list.push_back(toJsonValue(item));
        return list;
    }
    case Value::Kind::Dictionary: {
        Json dict = Json::object();
        for (const auto& [key, item] : *value.dictionary())
            dict[key] = toJsonValue(item);
        return dict;
    }
    // Null, Data and Date kinds all become JSON null.
    default:
        return nullptr;
    }
}

} // namespace

Result<Value> Value::fromJson(std::string_view text) {
    // Nesting deeper than this is refused so hostile answers cannot exhaust the stack.
    constexpr int kMaximumDepth = 256;
    bool tooDeep = false;
    // Returning false discards the element. Once tooDeep is set, every later event is rejected as
    // well.
    Json::parser_callback_t guard = [&](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth > kMaximumDepth)
            tooDeep = true;
        return !tooDeep;
    };
    Json json = Json::parse(text.begin(), text.end(), guard, /*allow_exceptions=*/false);
    // Checked before is_discarded because an over-deep document is also discarded; this order
    // reports the more specific error.
    if (tooDeep) return platformError(1, "JSON nested too deeply");
    if (json.is_discarded()) return platformError(1, "Malformed JSON");
    return fromJsonValue(json);
}

std::string Value::toJson(int indent) const {
    // An indent of -1 gives compact output. Invalid UTF-8 in strings is replaced rather than
    // making dump throw.
    return toJsonValue(*this).dump(indent, ' ', false, Json::error_handler_t::replace);
}

} // namespace core
