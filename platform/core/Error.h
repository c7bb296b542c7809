#pragma once
// Error is the one failure type of the whole code base: a domain, a numeric code and a text meant
// for a person. Result<T> carries either a value or an Error; functions that can fail return it
// (and are [[nodiscard]]) instead of throwing across layers.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace core {

struct Error {
    std::string domain;
    int code = 0;
    std::string description;

    Error() = default;
    Error(std::string domain, int code, std::string description)
        : domain(std::move(domain))
        , code(code)
        , description(std::move(description)) {}

    bool operator==(const Error&) const = default;
};

// The domain of errors made by the platform layer itself (decoding, I/O, parsing).
inline constexpr const char* kPlatformErrorDomain = "platform";

template <typename T> class [[nodiscard]] Result {
public:
    Result(T value)
        : m_storage(std::in_place_index<0>, std::move(value)) {}
    Result(Error error)
        : m_storage(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_storage.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_storage); }
    const T& value() const& { return std::get<0>(m_storage); }
    T&& value() && { return std::get<0>(std::move(m_storage)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<1>(m_storage); }

    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, Error> m_storage;
};

// A Result for operations that give nothing back but may fail.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error)
        : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

inline Error platformError(int code, std::string description) {
    return Error(kPlatformErrorDomain, code, std::move(description));
}

} // namespace core
