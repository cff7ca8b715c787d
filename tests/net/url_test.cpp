/*
 * Checks isWebUrl and webUrlProblem against strings that must pass, http or https URLs with a
 * host, and near misses that must not. For each listed refusal the two must agree: false from one,
 * a non-empty explanation from the other.
 */
#include "engine/net/url.hpp"

#include <gtest/gtest.h>

namespace {

TEST(WebUrl, AcceptsHttpAndHttpsWithAHost) {
    // The last literal is split because a hex escape takes in every hex digit that follows, and
    // the "c" of "cher" is one.
    const char* good[] = {
        "http://example.com",
        "https://example.com/path?q=1&r=two#frag",
        "HTTPS://Example.COM/",
        "http://127.0.0.1:8080/x",
        "http://[::1]:80/",
        "https://user@example.com/",
        "http://[fe80::1%25eth0]:8080/",
        "http://example.com:/",
        "http://xn--bcher-kva.example/",
        "http://b\xc3\xbc" "cher.example/",
    };
    for (const char* url : good) EXPECT_TRUE(eng::net::isWebUrl(url)) << url << ": " << eng::net::webUrlProblem(url);
}

TEST(WebUrl, RefusesEverythingElse) {
    // Port 65536 is one above the largest 16-bit value.
    const char* bad[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.com/",
        "mailto:someone@example.com",
        "-https://example.com/",
        "--help",
        " https://example.com/",
        "https://example.com/a b",
        "https://example.com/\n",
        "https://",
        "http:///path-only",
        "http:example.com",
        "example.com",
        "//example.com/",
        "https://exa mple.com/",
        "http://exa%6Dple.com/",
        "http://exa<mple.com/",
        "http://example.com:65536/",
        "http://example.com:8o/",
        "http://[::1/",
        "http://[::1]x/",
        "http://[example.com]/",
        "http://.../",
    };
    for (const char* url : bad) {
        EXPECT_FALSE(eng::net::isWebUrl(url)) << url;
        EXPECT_FALSE(eng::net::webUrlProblem(url).empty()) << url;
    }
    // All 9020 characters are legal, which leaves the length as the reason to refuse.
    EXPECT_FALSE(eng::net::isWebUrl("https://example.com/" + std::string(9000, 'a')));
}

}  // namespace
