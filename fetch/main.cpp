// The HTTP fetcher: one GET per run, answered on standard output in the frame eng::net::httpGet
// reads (engine/net/fetch_frame.hpp). It exists so that libcurl and the TLS, LDAP, SSH and
// Kerberos libraries behind it are loaded only into this short-lived process, not into the game.
//
//   stuntline-fetch [--connect-timeout-ms N] [--timeout-ms N] [--max-body-bytes N]
//                   [--max-redirects N] [--truncate] -- URL
//
// Exit status 0 whenever a frame was written, the transfer's failure included; 2 for a wrong
// command line, 1 when the answer could not be written.
#include <curl/curl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/net/fetch_frame.hpp"
#include "fetch/curl_get.hpp"

namespace {

namespace frame = eng::net::fetchframe;

template <typename T>
bool parseNumber(std::string_view text, T& out, T min, T max) {
    T value{};
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value < min || value > max) return false;
    out = value;
    return true;
}

bool parseArgs(int argc, char** argv, fetch::Request& req, std::string& error) {
    int i = 1;
    for (; i < argc; ++i) {
        std::string_view flag = argv[i];
        if (flag == "--") {
            ++i;
            break;
        }
        if (flag == "--truncate") {
            req.truncateLongBody = true;
            continue;
        }
        if (i + 1 >= argc) {
            error = std::string(flag) + " needs a value";
            return false;
        }
        std::string_view value = argv[++i];
        bool good = false;
        constexpr long kMaxMs = 24L * 3600 * 1000;
        if (flag == "--connect-timeout-ms")
            good = parseNumber(value, req.connectTimeoutMs, 1L, kMaxMs);
        else if (flag == "--timeout-ms")
            good = parseNumber(value, req.totalTimeoutMs, 1L, kMaxMs);
        else if (flag == "--max-body-bytes")
            good = parseNumber(value, req.maxBodyBytes, std::size_t{0}, static_cast<std::size_t>(-1));
        else if (flag == "--max-redirects")
            good = parseNumber(value, req.maxRedirects, 0L, 1000L);
        else {
            error = "unknown option " + std::string(flag);
            return false;
        }
        if (!good) {
            error = "bad value for " + std::string(flag) + ": " + std::string(value);
            return false;
        }
    }
    if (argc - i != 1) {
        error = "exactly one URL is needed, after --";
        return false;
    }
    req.url = argv[i];
    return true;
}

bool writeAll(const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(STDOUT_FILENO, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    fetch::Request req;
    std::string usage;
    if (!parseArgs(argc, argv, req, usage)) {
        std::fprintf(stderr, "stuntline-fetch: %s\n", usage.c_str());
        return 2;
    }
    eng::net::HttpResult r;
    if (CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK)
        r.error = std::string("libcurl could not be initialised: ") + curl_easy_strerror(rc);
    else
        r = fetch::curlGet(req);
    curl_global_cleanup();

    if (r.error.size() > frame::kMaxErrorBytes) r.error.resize(frame::kMaxErrorBytes);
    const bool wrote = writeAll(frame::header(r.status, r.error.size(), r.body.size())) && writeAll(r.error) &&
                       writeAll(r.body);
    return wrote ? 0 : 1;
}
