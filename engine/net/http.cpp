#include "engine/net/http.hpp"

#include <curl/curl.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/log.hpp"
#include "engine/net/curl_global.hpp"
#include "engine/net/url.hpp"

namespace eng::net {
namespace {

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

struct BodySink {
    std::string body;
    std::size_t cap = 0;
    bool truncate = false;
    bool overflow = false;
};

// Returning less than was offered makes libcurl abort with CURLE_WRITE_ERROR; the cap is checked
// before appending, so the buffer never grows past it. A truncating sink keeps what fits first.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    std::size_t len = size * count;
    if (len > sink->cap - sink->body.size()) {
        if (sink->truncate) sink->body.append(data, sink->cap - sink->body.size());
        sink->overflow = true;
        return 0;
    }
    sink->body.append(data, len);
    return len;
}

long toMillis(double seconds, double fallback) {
    if (!std::isfinite(seconds) || seconds <= 0.0) seconds = fallback;
    double ms = std::ceil(seconds * 1000.0);
    if (ms > static_cast<double>(std::numeric_limits<int>::max())) ms = std::numeric_limits<int>::max();
    return static_cast<long>(ms);
}

HttpResult failure(const std::string& url, std::string reason) {
    log::warn("http: GET ", url, " failed: ", reason);
    HttpResult r;
    r.error = std::move(reason);
    return r;
}

bool startsWithHttps(const std::string& url) {
    if (url.size() < 6) return false;
    std::string head = url.substr(0, 6);
    for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head == "https:";
}

}  // namespace

HttpResult httpGet(const std::string& url, const HttpOptions& opts) {
    if (std::string problem = webUrlProblem(url); !problem.empty()) return failure(url, problem);
    if (!detail::ensureCurl()) return failure(url, "libcurl unavailable");
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) return failure(url, "could not create a transfer");
    CURL* c = curl.get();

    const HttpOptions defaults;
    BodySink sink;
    sink.cap = opts.maxBodyBytes;
    sink.truncate = opts.truncateLongBody;
    char errorText[CURL_ERROR_SIZE] = {};
    // An https page may only send us on to https; a plain http page may upgrade.
    const char* redirectSchemes = startsWithHttps(url) ? "https" : "http,https";

    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM: we may run off the main thread
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, redirectSchemes);
#else
    curl_easy_setopt(c, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS,
                     static_cast<long>(startsWithHttps(url) ? CURLPROTO_HTTPS : (CURLPROTO_HTTP | CURLPROTO_HTTPS)));
#endif
    const bool follow = opts.maxRedirects > 0;
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
    if (follow) curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(opts.maxRedirects));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, toMillis(opts.connectTimeoutSeconds, defaults.connectTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, toMillis(opts.totalTimeoutSeconds, defaults.totalTimeoutSeconds));
    // Refuses a declared Content-Length over the cap before any body arrives; the write callback
    // catches bodies of undeclared length. A truncating read takes the start of any length.
    if (!opts.truncateLongBody)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(opts.maxBodyBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);

    CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_WRITE_ERROR && sink.truncate && sink.overflow) rc = CURLE_OK;  // stopped on purpose
    if (rc != CURLE_OK) {
        if (sink.overflow || rc == CURLE_FILESIZE_EXCEEDED)
            return failure(url, "body larger than " + std::to_string(opts.maxBodyBytes) + " bytes");
        std::string reason = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(rc));
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
        return failure(url, reason);
    }
    HttpResult result;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    if (result.status == 0) return failure(url, "no HTTP status in the answer");
    result.body = std::move(sink.body);
    return result;
}

}  // namespace eng::net
