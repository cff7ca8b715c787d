#include "engine/net/url.hpp"

#include <gtest/gtest.h>

namespace {

TEST(WebUrl, AcceptsHttpAndHttpsWithAHost) {
    const char* good[] = {
        "http://example.com",
        "https://example.com/path?q=1&r=two#frag",
        "HTTPS://Example.COM/",
        "http://127.0.0.1:8080/x",
        "http://[::1]:80/",
        "https://user@example.com/",
    };
    for (const char* url : good) EXPECT_TRUE(eng::net::isWebUrl(url)) << url << ": " << eng::net::webUrlProblem(url);
}

TEST(WebUrl, RefusesEverythingElse) {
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
    };
    for (const char* url : bad) {
        EXPECT_FALSE(eng::net::isWebUrl(url)) << url;
        EXPECT_FALSE(eng::net::webUrlProblem(url).empty()) << url;
    }
    EXPECT_FALSE(eng::net::isWebUrl("https://example.com/" + std::string(9000, 'a')));
}

}  // namespace
