#pragma once
// Value is the loosely typed data that user defaults, property lists and JSON answers carry:
// null, boolean, integer, real, string, data, date, array or dictionary. Readers ask for the kind
// they expect and get nullptr (or a fallback) when the value is of another kind, so outside data is
// never trusted blindly.

#include "platform/core/Clock.h"
#include "platform/core/Error.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace core {

using Data = std::vector<std::uint8_t>;

class Value {
public:
    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value>;
    enum class Kind { Null, Boolean, Integer, Real, String, Data, Date, Array, Dictionary };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b)
        : m_storage(b) {}
    Value(int i)
        : m_storage(std::int64_t(i)) {}
    Value(std::int64_t i)
        : m_storage(i) {}
    Value(double d)
        : m_storage(d) {}
    Value(const char* s)
        : m_storage(std::string(s)) {}
    Value(std::string s)
        : m_storage(std::move(s)) {}
    Value(std::string_view s)
        : m_storage(std::string(s)) {}
    Value(core::Data d)
        : m_storage(std::move(d)) {}
    Value(Date d)
        : m_storage(d) {}
    Value(Array a)
        : m_storage(std::move(a)) {}
    Value(Dictionary d)
        : m_storage(std::move(d)) {}

    Kind kind() const { return static_cast<Kind>(m_storage.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNumber() const { return kind() == Kind::Integer || kind() == Kind::Real; }

    // Typed access: nullptr when the value is of another kind.
    const bool* boolean() const { return std::get_if<bool>(&m_storage); }
    const std::string* string() const { return std::get_if<std::string>(&m_storage); }
    const core::Data* data() const { return std::get_if<core::Data>(&m_storage); }
    const Date* date() const { return std::get_if<Date>(&m_storage); }
    const Array* array() const { return std::get_if<Array>(&m_storage); }
    const Dictionary* dictionary() const { return std::get_if<Dictionary>(&m_storage); }
    Array* array() { return std::get_if<Array>(&m_storage); }
    Dictionary* dictionary() { return std::get_if<Dictionary>(&m_storage); }

    // Numbers read across integer and real; booleans are not numbers here.
    std::optional<std::int64_t> integer() const;
    std::optional<double> real() const;

    // Convenience with fallbacks.
    bool boolOr(bool fallback) const;
    std::int64_t intOr(std::int64_t fallback) const;
    double doubleOr(double fallback) const;
    std::string stringOr(std::string fallback) const;

    // Dictionary member or array element; a shared null when absent or of another kind.
    const Value& operator[](std::string_view key) const;
    const Value& operator[](std::size_t index) const;
    bool contains(std::string_view key) const;

    bool operator==(const Value&) const = default;

    // JSON: integers stay integers; data and dates have no JSON form and are written as null.
    static Result<Value> fromJson(std::string_view text);
    std::string toJson(int indent = -1) const;

    static const Value& null();

private:
    std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, core::Data, Date, Array, Dictionary>
        m_storage;
};

} // namespace core
