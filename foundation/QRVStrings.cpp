/*
 * Text helpers: percent-encoding against a fixed set of allowed characters, taking a file-like
 * name after the last separator, building random alphanumeric strings from the shared random
 * source, and reading a string member out of a core::Value.
 */
#include "foundation/QRVStrings.h"

#include "platform/core/Random.h"

std::string qrv_urlEncode(std::string_view text) {
    // RFC 3986 query characters: unreserved, sub-delims, ":", "@", "/" and "?".
    static constexpr std::string_view allowed =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
        "-._~!$&'()*+,;=:@/?";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (allowed.find(c) != std::string_view::npos) {
            out += c;
        } else {
            // The unsigned cast keeps bytes of 128 and above from becoming negative indices. Each
            // byte of a multi-byte UTF-8 character is encoded on its own, so a space (32, 0x20)
            // becomes %20 and a byte 0xC3 becomes %C3.
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

std::optional<std::string> qrv_getRestFromLastSeperatorWithoutExtension(std::string_view text,
                                                                        char separator) {
    const std::size_t at = text.rfind(separator);
    if (at == std::string_view::npos) return std::nullopt;
    // The extension is cut only after the split at the separator. With '/', "a.b/c" gives "c",
    // "folder/photo.png" gives "photo", and "dir/" or "dir/.hidden" give an empty string.
    std::string_view rest = text.substr(at + 1);
    if (const std::size_t dot = rest.rfind('.'); dot != std::string_view::npos) rest = rest.substr(0, dot);
    return std::string(rest);
}

std::string qrv_generateRandomStringWithLength(std::size_t length) {
    static constexpr std::string_view letters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    auto& random = core::RandomSource::shared();
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        out += letters[random.uniform(static_cast<std::uint32_t>(letters.size()))];
    return out;
}

std::optional<std::string> stringForKey(const core::Value& dictionary, std::string_view key) {
    if (const std::string* text = dictionary[key].string()) return *text;
    return std::nullopt;
}
