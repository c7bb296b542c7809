#pragma once
// KXStringWithFormat formats like printf with the object conversion "%@" and positional arguments
// ("%2$@ %1$d"), but every argument is passed with its type. Formats come from the localisation
// table, so a translated format may name a conversion that does not match the argument given: the
// argument is then written by its description (a number as a number, a text as the text), never
// read as something it is not. A conversion without an argument writes nothing.
//
// Arguments: integers, booleans (1 or 0), floating-point numbers, texts (std::string, string_view,
// C strings), anything with a description() member (records), and shared pointers or optionals of
// these ("(null)" when empty).

#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

class KXFormatArgument {
public:
    enum class Kind { Signed, Unsigned, Real, Text };

    static KXFormatArgument signedInteger(std::int64_t v) {
        return KXFormatArgument(Kind::Signed, v, 0, 0, {});
    }
    static KXFormatArgument unsignedInteger(std::uint64_t v) {
        return KXFormatArgument(Kind::Unsigned, 0, v, 0, {});
    }
    static KXFormatArgument real(double v) { return KXFormatArgument(Kind::Real, 0, 0, v, {}); }
    static KXFormatArgument text(std::string v) {
        return KXFormatArgument(Kind::Text, 0, 0, 0, std::move(v));
    }

    Kind kind() const { return m_kind; }
    std::int64_t signedValue() const { return m_signed; }
    std::uint64_t unsignedValue() const { return m_unsigned; }
    double realValue() const { return m_real; }
    const std::string& textValue() const { return m_text; }
    // What "%@" writes for this argument.
    std::string description() const;

private:
    KXFormatArgument(Kind kind, std::int64_t s, std::uint64_t u, double r, std::string t)
        : m_kind(kind)
        , m_signed(s)
        , m_unsigned(u)
        , m_real(r)
        , m_text(std::move(t)) {}

    Kind m_kind;
    std::int64_t m_signed;
    std::uint64_t m_unsigned;
    double m_real;
    std::string m_text;
};

namespace kx_detail {

template <typename T>
concept Describable = requires(const T& value) {
    { value.description() } -> std::convertible_to<std::string>;
};

template <typename T> KXFormatArgument makeArgument(const T& value);

inline KXFormatArgument makeArgument(const char* value) {
    return KXFormatArgument::text(value ? std::string(value) : std::string("(null)"));
}

template <typename T> KXFormatArgument makeArgument(const std::shared_ptr<T>& value) {
    return value ? makeArgument(*value) : KXFormatArgument::text("(null)");
}

template <typename T> KXFormatArgument makeArgument(const std::optional<T>& value) {
    return value ? makeArgument(*value) : KXFormatArgument::text("(null)");
}

template <typename T> KXFormatArgument makeArgument(const T& value) {
    if constexpr (std::is_same_v<T, KXFormatArgument>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return KXFormatArgument::signedInteger(value ? 1 : 0);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        return KXFormatArgument::signedInteger(value);
    } else if constexpr (std::is_integral_v<T>) {
        return KXFormatArgument::unsignedInteger(value);
    } else if constexpr (std::is_enum_v<T>) {
        return KXFormatArgument::signedInteger(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        return KXFormatArgument::real(static_cast<double>(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return KXFormatArgument::text(std::string(std::string_view(value)));
    } else if constexpr (Describable<T>) {
        return KXFormatArgument::text(std::string(value.description()));
    } else {
        static_assert(sizeof(T) == 0, "KXStringWithFormat: this argument type has no description()");
    }
}

} // namespace kx_detail

std::string KXStringWithFormatArguments(std::string_view format, std::span<const KXFormatArgument> arguments);

template <typename... Args> std::string KXStringWithFormat(std::string_view format, const Args&... args) {
    const std::array<KXFormatArgument, sizeof...(Args)> arguments{kx_detail::makeArgument(args)...};
    return KXStringWithFormatArguments(format, arguments);
}
