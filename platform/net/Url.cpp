/*
 * Parses addresses with uriparser, percent-encodes and decodes them byte by byte, recognises
 * loopback hosts and applies the fetch rule. Url::parse escapes non-ASCII bytes, lets uriparser
 * parse the text and normalise its path, then copies the scheme, host, port, path and query into a
 * Url. checkFetchableURL combines parse and isLoopbackHost with a process-wide switch for loopback
 * http; the switch is atomic, so any thread may flip it or read it.
 */
#include "platform/net/Url.h"

#include "platform/net/NetError.h"

#include <arpa/inet.h>
#include <uriparser/Uri.h>

#include <atomic>
#include <cctype>

namespace net {

namespace {

std::atomic<bool> g_allowsLoopbackHttp{false};

constexpr char kHex[] = "0123456789ABCDEF";

bool isAlphanumeric(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Each byte is tested as unsigned, so a byte such as 0xC3 is escaped as "%C3" (high nibble first)
// rather than sign-extended. Reserving three bytes per input byte covers text in which every byte
// is escaped.
template <typename Keep> std::string percentEncode(std::string_view text, Keep keep) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (keep(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Owns the parsed URI, so uriparser's allocated members are freed on every return path of parse.
struct ParsedUri {
    UriUriA uri{};
    ~ParsedUri() { uriFreeUriMembersA(&uri); }
};

// A missing start or end pointer means the component is absent, and it comes back as an empty
// string.
std::string text(const UriTextRangeA& range) {
    return range.first && range.afterLast ? std::string(range.first, range.afterLast) : std::string();
}

} // namespace

std::string percentEncodeAlphanumeric(std::string_view text) {
    return percentEncode(text, isAlphanumeric);
}

std::string percentEncodeUnreserved(std::string_view text) {
    return percentEncode(text, [](unsigned char c) {
        return isAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~';
    });
}

std::string percentEncodeQuery(std::string_view text) {
    static constexpr std::string_view kAllowed = "!$&'()*+,-./:;=?@_~";
    return percentEncode(text, [](unsigned char c) {
        return isAlphanumeric(c) || kAllowed.find(static_cast<char>(c)) != std::string_view::npos;
    });
}

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' needs two characters after it, so "%4" at the end, or "%zz", is copied unchanged;
        // "a%2Fb" gives "a/b".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::optional<Url> Url::parse(std::string_view address) {
    if (address.empty()) return std::nullopt;
    // Bytes outside ASCII (a UTF-8 host or path) are taken percent-encoded, as the request sends
    // them; control characters and spaces make the text no address.
    for (char ch : address) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= ' ' || c == 0x7f) return std::nullopt;
    }
    // Only bytes at 0x80 or above are escaped here; an existing "%20" in the text stays as it was
    // written.
    const std::string written = percentEncode(address, [](unsigned char c) { return c < 0x80; });
    ParsedUri parsed;
    const char* end = nullptr;
    if (uriParseSingleUriA(&parsed.uri, written.c_str(), &end) != URI_SUCCESS) return std::nullopt;
    // "/a/./b/../c" is sent as "/a/c".
    if (uriNormalizeSyntaxExA(&parsed.uri, URI_NORMALIZE_PATH) != URI_SUCCESS) return std::nullopt;
    const UriUriA& uri = parsed.uri;
    Url url;
    url.scheme = lower(text(uri.scheme));
    // The host is decoded before it is lowered, so a percent-encoded host comes back as raw bytes.
    url.host = lower(percentDecode(text(uri.hostText)));
    if (url.scheme.empty() || url.host.empty()) return std::nullopt;
    if (const std::string port = text(uri.portText); !port.empty()) {
        // Five digits at most before stoi, so a long run of digits cannot overflow int; "65536"
        // passes this test and is refused by the range check below.
        if (port.size() > 5) return std::nullopt;
        const int value = std::stoi(port); // digits only: the parser takes nothing else
        if (value > 65535) return std::nullopt;
        url.port = value;
    }
    // Every segment gets a leading "/", so an empty segment (as in "//") stays as an empty
    // component.
    for (const UriPathSegmentA* segment = uri.pathHead; segment; segment = segment->next)
        url.path += "/" + text(segment->text);
    if (url.path.empty()) url.path = "/";
    url.query = text(uri.query);
    return url;
}

std::string Url::lastPathComponent() const {
    std::string decoded = percentDecode(path);
    // Trailing slashes are dropped down to one character: "/a/b/" becomes "/a/b" and gives "b",
    // while "/" stays "/".
    while (decoded.size() > 1 && decoded.back() == '/')
        decoded.pop_back();
    if (decoded.empty() || decoded == "/") return "/";
    const auto slash = decoded.rfind('/');
    return slash == std::string::npos ? decoded : decoded.substr(slash + 1);
}

bool isLoopbackHost(std::string_view host) {
    if (host == "localhost") return true;
    std::string text(host);
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    in_addr v4{};
    // Only the first octet of the host-order address decides, so 127.x.y.z counts as loopback.
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

void setAllowsLoopbackHttp(bool allow) {
    g_allowsLoopbackHttp.store(allow);
}

bool allowsLoopbackHttp() {
    return g_allowsLoopbackHttp.load();
}

core::Result<void> checkFetchableURL(std::string_view text) {
    const auto url = Url::parse(text);
    if (!url) return netError(kNetErrorBadURL);
    if (url->scheme == "https") return {};
    if (url->scheme == "http" && allowsLoopbackHttp() && isLoopbackHost(url->host)) return {};
    return netError(kNetErrorUnsupportedURL);
}

} // namespace net
