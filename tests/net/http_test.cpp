/*
 * Drives httpGet against a server on the loopback interface and checks the status, body, error
 * text and logged warnings that come back. The fixture starts a fresh TestHttpServer for each test
 * and gives it one route per behaviour. Two tables of cases then pair those routes with options,
 * one for answers that count as results and one for failures. Further tests look from the server's
 * side, at the bytes it streamed and the paths it was asked for. The last two do without that
 * server: one connects to a refusing port, the other passes unacceptable URLs.
 */
#include "engine/net/http.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.hpp"
#include "net/test_http_server.hpp"

namespace {

using eng::net::HttpOptions;
using eng::net::HttpResult;
using eng::net::httpGet;
using nettest::Reply;
using nettest::TestHttpServer;

constexpr std::size_t kMiB = 1024 * 1024;

class HttpGetTest : public ::testing::Test {
protected:
    // Runs once, before the first fixture exists. Both spellings are set because HTTP clients
    // differ in which one they read, and the final 1 overwrites a value already present.
    static void SetUpTestSuite() {
        // A proxy set in the developer's environment must not swallow loopback requests.
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
        ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    }
    void SetUp() override {
        // The server thread is already running, as the member is built before SetUp, but no
        // request arrives until a test sends one.
        server.route("/page", Reply::page(200, "OK", "<html>hello marker</html>"));
        // 298 and 299 have no registered meaning, so they show that the number is passed through
        // unchanged.
        server.route("/s298", Reply::page(298, "Odd", "marker at 298"));
        server.route("/s299", Reply::page(299, "Odder", "marker at 299"));
        server.route("/missing-with-body", Reply::page(404, "Not Found", "sorry"));
        server.route("/empty", Reply::page(204, "No Content", ""));
        server.route("/silent", Reply::silent());
        // The first can be refused from its Content-Length alone, the second only by counting
        // bytes as they arrive.
        server.route("/huge-declared", Reply::stream(50 * kMiB, true));
        server.route("/huge-undeclared", Reply::stream(50 * kMiB, false));
        // 1000 and 1001 bytes lie on either side of withCap(1000), which pins the cap as
        // inclusive.
        server.route("/exactly-cap", Reply::stream(1000, false));
        server.route("/one-over-cap", Reply::stream(1001, false));
        server.route("/to-file", Reply::redirect("file:///etc/passwd"));
        server.route("/to-ftp", Reply::redirect("ftp://127.0.0.1/pub/file"));
        server.route("/to-page-relative", Reply::redirect("/page"));
        server.route("/to-page-absolute", Reply::redirect(server.url("/page")));
        // Three redirects and four requests in all: a limit of 3 reaches /page, a limit of 2 does
        // not.
        server.route("/hop1", Reply::redirect("/hop2"));
        server.route("/hop2", Reply::redirect("/hop3"));
        server.route("/hop3", Reply::redirect("/page"));
        server.route("/loop", Reply::redirect("/loop"));
        server.route("/garbage", Reply::raw("this is not an HTTP answer\r\n\r\nat all"));
        // Promises 100 bytes, sends 9, then the connection closes.
        server.route("/cut-short", Reply::raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this"));
    }
    TestHttpServer server;
};

HttpOptions withTimeout(double seconds) {
    HttpOptions o;
    o.totalTimeoutSeconds = seconds;
    return o;
}
HttpOptions withCap(std::size_t bytes) {
    HttpOptions o;
    o.maxBodyBytes = bytes;
    return o;
}
HttpOptions withRedirects(int n) {
    HttpOptions o;
    o.maxRedirects = n;
    return o;
}

// A null body stands for 1000 'x' characters, the content of a streamed reply at the cap.
struct AnswerCase {
    const char* name;
    const char* path;
    HttpOptions opts;
    long status;
    const char* body;
};

// Any completed exchange counts as ok(), including a 404 and a redirect that was not followed, and
// logs no warning.
TEST_F(HttpGetTest, ReportsStatusAndBodyAsSent) {
    const AnswerCase cases[] = {
        {"plain page", "/page", {}, 200, "<html>hello marker</html>"},
        {"status 298", "/s298", {}, 298, "marker at 298"},
        {"status 299", "/s299", {}, 299, "marker at 299"},
        {"error status keeps its body", "/missing-with-body", {}, 404, "sorry"},
        {"no content", "/empty", {}, 204, ""},
        {"body exactly at the cap", "/exactly-cap", withCap(1000), 200, nullptr},
        {"relative redirect followed", "/to-page-relative", {}, 200, "<html>hello marker</html>"},
        {"absolute redirect followed", "/to-page-absolute", {}, 200, "<html>hello marker</html>"},
        {"three hops within the limit", "/hop1", withRedirects(3), 200, "<html>hello marker</html>"},
        {"redirect returned when not following", "/to-page-relative", withRedirects(0), 302, "moved\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the warning count to this one request.
        eng::log::Capture log;
        HttpResult r = httpGet(server.url(c.path), c.opts);
        EXPECT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.status, c.status);
        if (c.body)
            EXPECT_EQ(r.body, c.body);
        else
            EXPECT_EQ(r.body, std::string(1000, 'x'));
        EXPECT_EQ(log.count(eng::log::Level::Warning), 0);
    }
}

struct FailureCase {
    const char* name;
    const char* path;
    HttpOptions opts;
};

// A failure must not expose a partial answer: /cut-short has already sent a 200 and some body, yet
// the status must be 0 and the body empty.
TEST_F(HttpGetTest, FailuresGiveAnEmptyResultAndOneWarning) {
    const FailureCase cases[] = {
        {"never answers", "/silent", withTimeout(0.5)},
        {"huge page with declared length", "/huge-declared", {}},
        {"huge page streamed without length", "/huge-undeclared", {}},
        {"one byte over the cap", "/one-over-cap", withCap(1000)},
        {"redirect to file:", "/to-file", {}},
        {"redirect to ftp:", "/to-ftp", {}},
        {"redirect loop", "/loop", {}},
        {"more hops than allowed", "/hop1", withRedirects(2)},
        {"not HTTP", "/garbage", {}},
        {"connection closed mid-body", "/cut-short", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::log::Capture log;
        const std::string url = server.url(c.path);
        HttpResult r = httpGet(url, c.opts);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.body.empty()) << r.body.substr(0, 80);
        EXPECT_FALSE(r.error.empty());
        ASSERT_EQ(log.count(eng::log::Level::Warning), 1);
        // The warning names the URL the caller asked for, even when a redirect target caused the
        // failure.
        EXPECT_TRUE(log.contains(url));
        EXPECT_TRUE(log.contains(r.error));
    }
}

TEST_F(HttpGetTest, HugePageIsAbortedNotDownloaded) {
    HttpResult r = httpGet(server.url("/huge-undeclared"));
    // Pins the cause, since a failure of another kind would also leave few bytes streamed.
    EXPECT_NE(r.error.find("larger than"), std::string::npos) << r.error;
    // The client hung up after the first MiB; what the server got rid of is that plus what
    // the loopback socket buffers held, far below the 50 MiB offered.
    EXPECT_LT(server.streamedBytes(), 50 * kMiB / 2);
}

TEST_F(HttpGetTest, FileRedirectIsNeverRead) {
    HttpResult r = httpGet(server.url("/to-file"));
    EXPECT_EQ(r.body.find("root:"), std::string::npos);
    EXPECT_EQ(r.status, 0);
}

// The server's own record is the evidence here. Comparing whole vectors catches a skipped,
// repeated or reordered hop.
TEST_F(HttpGetTest, FollowsRedirectToTheTarget) {
    httpGet(server.url("/hop1"));
    const std::vector<std::string> expected = {"/hop1", "/hop2", "/hop3", "/page"};
    EXPECT_EQ(server.requests(), expected);
}

TEST(HttpGet, ConnectionRefusedGivesEmptyResult) {
    // Must outlive the request, because its destructor gives the port back.
    nettest::RefusingPort closed;
    eng::log::Capture log;
    const std::string url = "http://127.0.0.1:" + std::to_string(closed.port()) + "/";
    HttpResult r = httpGet(url);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
    EXPECT_TRUE(log.contains(url));
}

// Covers an empty string, other schemes, a missing scheme, a missing host and a stray leading
// character. Each must look like a network failure to the caller.
TEST(HttpGet, RefusesUrlsThatAreNotWebUrlsWithoutFetching) {
    const char* urls[] = {"", "file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/", "http://",
                          "127.0.0.1/page", "-http://127.0.0.1/"};
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        eng::log::Capture log;
        HttpResult r = httpGet(url);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.body.empty());
        EXPECT_EQ(log.count(eng::log::Level::Warning), 1);
    }
}

}  // namespace
