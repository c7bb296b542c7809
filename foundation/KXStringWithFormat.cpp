/*
 * Renders a format by copying plain characters and sending each '%' to parseSpecifier, which
 * either fills a Specifier or rejects the text so that the '%' is copied literally. The argument
 * is picked by the specifier's n$ position or by a running counter. formatArgument then either
 * passes a rebuilt C format and a value of the matching C type to snprintf or, when kind and
 * conversion disagree, writes the padded description. An argument the format asks for but does not
 * get writes nothing, and the shortfall is logged once per call.
 */
#include "foundation/KXStringWithFormat.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

// Gives the shortest text that reads back as the same double: 0.1 gives "0.1" and 1e21 gives
// "1e+21". 64 bytes hold any such form.
std::string shortestReal(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// A position of 0 means the argument is taken in order; flags never hold the apostrophe.
struct Specifier {
    std::size_t position = 0; // 1-based when given as "n$"
    std::string flags;
    std::optional<int> width;
    std::optional<int> precision;
    std::string length;
    char conversion = 0;
};

// printf with a format we built ourselves from checked parts and an argument of the matching C type.
template <typename T> std::string cFormat(const Specifier& spec, const char* lengthAndConversion, T value) {
    std::string format = "%" + spec.flags;
    if (spec.width) format += std::to_string(*spec.width);
    if (spec.precision) format += "." + std::to_string(*spec.precision);
    format += lengthAndConversion;
    // The first call only measures. The buffer leaves room for snprintf's terminating null, which
    // resize then drops. Flags "-", width 5 and "lld" give "%-5lld".
    const int size = std::snprintf(nullptr, 0, format.c_str(), value);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), format.c_str(), value);
    out.resize(static_cast<std::size_t>(size));
    return out;
}

std::string padded(const Specifier& spec, std::string text) {
    // Applies width and the '-' flag to text that printf does not produce: "ab" at width 5 gives "
    // ab", or "ab   " with '-'. Other flags are ignored here.
    if (!spec.width || static_cast<std::size_t>(*spec.width) <= text.size()) return text;
    const std::string fill(static_cast<std::size_t>(*spec.width) - text.size(), ' ');
    return spec.flags.find('-') != std::string::npos ? text + fill : fill + text;
}

bool isSixtyFourBit(const Specifier& spec) {
    // Any of these lengths lets an unsigned, hex or octal conversion keep all 64 bits.
    return spec.length == "l" || spec.length == "ll" || spec.length == "q" || spec.length == "z" ||
           spec.length == "j" || spec.length == "t";
}

std::string formatArgument(const Specifier& spec, const KXFormatArgument& argument) {
    using Kind = KXFormatArgument::Kind;
    const Kind kind = argument.kind();
    const bool number = kind != Kind::Text;
    switch (spec.conversion) {
    case 'd':
    case 'i':
        if (kind == Kind::Signed) return cFormat(spec, "lld", static_cast<long long>(argument.signedValue()));
        if (kind == Kind::Unsigned)
            return cFormat(spec, "llu", static_cast<unsigned long long>(argument.unsignedValue()));
        // A real is truncated toward zero, so 3.9 gives "3". The bound keeps it inside long long;
        // NaN and larger values fall back to the description.
        if (kind == Kind::Real && std::isfinite(argument.realValue()) &&
            std::fabs(argument.realValue()) < 9.2e18)
            return cFormat(spec, "lld", static_cast<long long>(argument.realValue()));
        break;
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        if (kind == Kind::Signed || kind == Kind::Unsigned) {
            // -1 prints ffffffff under "%x" and ffffffffffffffff under "%lx". The conversion array
            // always builds an "ll" form such as "llx".
            std::uint64_t bits = kind == Kind::Signed ? static_cast<std::uint64_t>(argument.signedValue())
                                                      : argument.unsignedValue();
            // Without a 64-bit length the conversion reads a 32-bit value, as a C format does.
            if (!isSixtyFourBit(spec)) bits &= 0xFFFFFFFFu;
            const char conversion[] = {'l', 'l', spec.conversion, '\0'};
            return cFormat(spec, conversion, static_cast<unsigned long long>(bits));
        }
        break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        if (number) {
            // Integers convert to double, so "%.2f" with 3 gives "3.00".
            const double value = kind == Kind::Real     ? argument.realValue()
                                 : kind == Kind::Signed ? static_cast<double>(argument.signedValue())
                                                        : static_cast<double>(argument.unsignedValue());
            const char conversion[] = {spec.conversion, '\0'};
            return cFormat(spec, conversion, value);
        }
        break;
    case 'c': {
        // An unsigned value is capped at 128 before the signed cast, so a huge one cannot wrap to
        // a small code. A value of 233 is written "233", and a text is written as itself.
        const std::int64_t code =
            kind == Kind::Signed ? argument.signedValue()
            : kind == Kind::Unsigned
                ? static_cast<std::int64_t>(std::min<std::uint64_t>(argument.unsignedValue(), 128))
                : -1;
        // A character code outside ASCII (or no number at all) is written by its description.
        if (code == 0) return {};
        if (code > 0 && code < 128) return padded(spec, std::string(1, static_cast<char>(code)));
        break;
    }
    case 's':
        if (kind == Kind::Text) {
            std::string text = argument.textValue();
            if (spec.precision && static_cast<std::size_t>(*spec.precision) < text.size()) {
                // Precision counts bytes, and the cut backs off continuation bytes (10xxxxxx). So
                // "aé" with "%.2s" gives "a", not half of "é".
                std::size_t cut = static_cast<std::size_t>(*spec.precision);
                // Never split a UTF-8 sequence.
                while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
                    --cut;
                text.resize(cut);
            }
            return padded(spec, std::move(text));
        }
        break;
    default:
        break;
    }
    // "%@", "%p", and every conversion that does not fit the argument: its description.
    return padded(spec, argument.description());
}

// Parses the specifier that starts after the '%' at format[i]; returns false when the text there is
// not one (it is then copied as it is).
bool parseSpecifier(std::string_view format, std::size_t& i, Specifier& spec) {
    std::size_t j = i;
    // Gives up past 100000 with j left inside the digits. The digit there is not a conversion, so
    // an over-large width turns the whole specifier into literal text.
    auto readNumber = [&](int& out) {
        const std::size_t start = j;
        long long value = 0;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
            value = value * 10 + (format[j] - '0');
            if (value > 100000) return false;
            ++j;
        }
        out = static_cast<int>(value);
        return j > start;
    };
    int number = 0;
    const std::size_t save = j;
    // "%2$@" sets position 2, and "%0$d" is rejected. Digits without a '$' are read again below as
    // the width, so "%5d" rewinds and takes width 5.
    if (readNumber(number) && j < format.size() && format[j] == '$') {
        if (number == 0) return false;
        spec.position = static_cast<std::size_t>(number);
        ++j;
    } else {
        j = save;
    }
    while (j < format.size() && std::string_view("-+ #0'").find(format[j]) != std::string_view::npos) {
        // The grouping apostrophe is accepted but not passed on to snprintf.
        if (format[j] != '\'') spec.flags += format[j];
        ++j;
    }
    if (readNumber(number)) spec.width = number;
    // A '.' without digits gives precision 0, as in C.
    if (j < format.size() && format[j] == '.') {
        ++j;
        int precision = 0;
        readNumber(precision);
        spec.precision = precision;
    }
    while (j < format.size() && std::string_view("hlqLzjt").find(format[j]) != std::string_view::npos) {
        spec.length += format[j];
        ++j;
    }
    if (j >= format.size()) return false;
    const char conversion = format[j];
    if (std::string_view("@diuxXofFeEgGaAcsSCp%").find(conversion) == std::string_view::npos) return false;
    // 'S' and 'C' behave as 's' and 'c'. i moves only on success, so after a rejection the caller
    // is still at the '%'.
    spec.conversion = conversion == 'S' ? 's' : conversion == 'C' ? 'c' : conversion;
    i = j + 1;
    return true;
}

} // namespace

std::string KXFormatArgument::description() const {
    switch (m_kind) {
    case Kind::Signed:
        return std::to_string(m_signed);
    case Kind::Unsigned:
        return std::to_string(m_unsigned);
    case Kind::Real:
        // 2.5 is described as "2.5", not with printf's default six decimals.
        return shortestReal(m_real);
    case Kind::Text:
        return m_text;
    }
    return {};
}

std::string KXStringWithFormatArguments(std::string_view format,
                                        std::span<const KXFormatArgument> arguments) {
    std::string out;
    out.reserve(format.size() + 16 * arguments.size());
    std::size_t next = 0;
    bool missing = false;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        std::size_t after = i + 1;
        Specifier spec;
        // On failure only the '%' is copied and scanning resumes just after it, so "50%!" comes
        // out unchanged.
        if (!parseSpecifier(format, after, spec)) {
            out += c;
            ++i;
            continue;
        }
        i = after;
        // "%%" writes one percent sign and takes no argument.
        if (spec.conversion == '%') {
            out += '%';
            continue;
        }
        // The counter moves only for unpositioned specifiers: in "%2$@ %@" the second specifier
        // takes the first argument.
        const std::size_t index = spec.position > 0 ? spec.position - 1 : next++;
        if (index >= arguments.size()) {
            missing = true;
            continue;
        }
        out += formatArgument(spec, arguments[index]);
    }
    if (missing)
        core::log("KXStringWithFormat: \"", format, "\" asks for more arguments than the ", arguments.size(),
                  " given");
    return out;
}
