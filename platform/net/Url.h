#pragma once
// Addresses: parsing, percent-encoding with the character sets the application uses, and the rule
// for which addresses this layer will fetch at all. Outside addresses (database entries, service
// answers) are fetched only over https; plain http is allowed only to a loopback host, and only
// when a test has switched that on.

#include "platform/core/Error.h"

#include <optional>
#include <string>
#include <string_view>

namespace net {

// Every byte of the UTF-8 text other than A-Z, a-z and 0-9 becomes %XX (upper-case hex), "/" too.
std::string percentEncodeAlphanumeric(std::string_view text);
// RFC 3986 unreserved characters (A-Z a-z 0-9 - . _ ~) stay; everything else becomes %XX. A query
// value encoded this way can never end its parameter ("&", "=", "+", "#" are all encoded).
std::string percentEncodeUnreserved(std::string_view text);
// The characters allowed in a URL query stay (letters, digits and !$&'()*+,-./:;=?@_~); the rest,
// "%" included, becomes %XX.
std::string percentEncodeQuery(std::string_view text);
// %XX sequences decoded; a malformed sequence stays as it is.
std::string percentDecode(std::string_view text);

struct Url {
    std::string scheme; // lower case: "https"
    std::string host;   // lower case, IPv6 literals without brackets
    std::optional<int> port;
    std::string path;  // as written, percent-encoded; "/" when empty
    std::string query; // without "?"

    // A URL with a scheme and a host; none for anything else (relative references, "file:///x").
    static std::optional<Url> parse(std::string_view text);

    // The last component of the decoded path ("73.jpg" for ".../Backgrounds/73.jpg"), ignoring a
    // trailing "/"; "/" for an empty path.
    std::string lastPathComponent() const;
};

// "localhost", 127.0.0.0/8 and ::1.
bool isLoopbackHost(std::string_view host);

// Plain http to loopback hosts, for tests that run their own servers. Off by default.
void setAllowsLoopbackHttp(bool allow);
bool allowsLoopbackHttp();

// Whether this layer may fetch the address: https, or http to a loopback host when allowed. The
// error is kNetErrorBadURL for text that is no URL, kNetErrorUnsupportedURL for another scheme.
core::Result<void> checkFetchableURL(std::string_view text);

} // namespace net
