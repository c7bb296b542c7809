#include "platform/net/NetError.h"
#include "platform/net/Url.h"

#include <gtest/gtest.h>

namespace {

TEST(Url, PercentEncodingSets) {
    struct Case {
        const char* text;
        const char* alphanumeric;
        const char* unreserved;
        const char* query;
    };
    const Case cases[] = {
        {"Settings/DefaultImageSearch/US", "Settings%2FDefaultImageSearch%2FUS",
         "Settings%2FDefaultImageSearch%2FUS", "Settings/DefaultImageSearch/US"},
        {"a&per_page=200", "a%26per%5Fpage%3D200", "a%26per_page%3D200", "a&per_page=200"},
        {"x+y z", "x%2By%20z", "x%2By%20z", "x+y%20z"},
        {"../", "%2E%2E%2F", "..%2F", "../"},
        {"50%~", "50%25%7E", "50%25~", "50%25~"},
        {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9", "%C3%A9t%C3%A9", "%C3%A9t%C3%A9"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::percentEncodeAlphanumeric(c.text), c.alphanumeric) << c.text;
        EXPECT_EQ(net::percentEncodeUnreserved(c.text), c.unreserved) << c.text;
        EXPECT_EQ(net::percentEncodeQuery(c.text), c.query) << c.text;
        EXPECT_EQ(net::percentDecode(net::percentEncodeAlphanumeric(c.text)), c.text);
    }
    EXPECT_EQ(net::percentDecode("%zz%4"), "%zz%4");
}

TEST(Url, ParsesAbsoluteAddressesOnly) {
    auto url = net::Url::parse("HTTPS://Host.Example:8443/Backgrounds/Christmas/73.jpg?x=1");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->host, "host.example");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->query, "x=1");
    EXPECT_EQ(url->lastPathComponent(), "73.jpg");

    EXPECT_EQ(net::Url::parse("https://h/a/b%20c/")->lastPathComponent(), "b c");
    EXPECT_EQ(net::Url::parse("https://h")->lastPathComponent(), "/");
    EXPECT_EQ(net::Url::parse("http://[::1]:80/")->host, "::1");
    struct Case {
        const char* text;
        const char* host;
        const char* path;
    };
    const Case cases[] = {
        {"https://h/a/./b/../c?q", "h", "/a/c"},
        {"https://h/a/b/..", "h", "/a/"},
        {"https://user:secret@Example.com/", "example.com", "/"},
        {"https://caf\xC3\xA9.example/\xC3\xA9t\xC3\xA9", "caf\xC3\xA9.example", "/%C3%A9t%C3%A9"},
    };
    for (const auto& c : cases) {
        auto parsed = net::Url::parse(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->host, c.host) << c.text;
        EXPECT_EQ(parsed->path, c.path) << c.text;
    }
    for (const char* bad :
         {"", "/relative/path", "no scheme", "file:///etc/passwd", "https://", "https://h/a b",
          "https://h:65536/", "https://h:8x/", "https://h/\x01", "https://[::1/"})
        EXPECT_FALSE(net::Url::parse(bad)) << bad;
}

TEST(Url, OnlyHttpsOrAllowedLoopbackIsFetchable) {
    struct Case {
        const char* url;
        bool allowLoopback;
        int expected; // 0: fetchable
    };
    const Case cases[] = {
        {"https://images.example/a.jpg", false, 0},
        {"http://images.example/a.jpg", false, net::kNetErrorUnsupportedURL},
        {"http://images.example/a.jpg", true, net::kNetErrorUnsupportedURL},
        {"http://127.0.0.1:8080/a", false, net::kNetErrorUnsupportedURL},
        {"http://127.0.0.1:8080/a", true, 0},
        {"http://localhost/a", true, 0},
        {"http://[::1]/a", true, 0},
        {"http://127.example.com/a", true, net::kNetErrorUnsupportedURL},
        {"ftp://127.0.0.1/a", true, net::kNetErrorUnsupportedURL},
        {"file:///etc/passwd", true, net::kNetErrorBadURL},
        {"javascript:alert(1)", true, net::kNetErrorBadURL},
    };
    const bool before = net::allowsLoopbackHttp();
    for (const auto& c : cases) {
        net::setAllowsLoopbackHttp(c.allowLoopback);
        auto result = net::checkFetchableURL(c.url);
        EXPECT_EQ(result ? 0 : result.error().code, c.expected) << c.url;
        if (!result) {
            EXPECT_EQ(result.error().domain, net::kNetErrorDomain);
        }
    }
    net::setAllowsLoopbackHttp(before);
}

} // namespace
