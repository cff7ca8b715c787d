#include "fetch/curl_get.hpp"

#include <curl/curl.h>

#include <cctype>
#include <limits>
#include <memory>

namespace fetch {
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

eng::net::HttpResult failure(std::string reason) {
    eng::net::HttpResult r;
    r.error = reason.empty() ? std::string("transfer failed") : std::move(reason);
    return r;
}

bool startsWithHttps(const std::string& url) {
    if (url.size() < 6) return false;
    std::string head = url.substr(0, 6);
    for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head == "https:";
}

}  // namespace

eng::net::HttpResult curlGet(const Request& request) {
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) return failure("could not create a transfer");
    CURL* c = curl.get();

    BodySink sink;
    sink.cap = request.maxBodyBytes;
    sink.truncate = request.truncateLongBody;
    char errorText[CURL_ERROR_SIZE] = {};
    // An https page may only send us on to https; a plain http page may upgrade.
    const bool https = startsWithHttps(request.url);

    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM for name look-ups
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
#else
    curl_easy_setopt(c, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS,
                     static_cast<long>(https ? CURLPROTO_HTTPS : (CURLPROTO_HTTP | CURLPROTO_HTTPS)));
#endif
    const bool follow = request.maxRedirects > 0;
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
    if (follow) curl_easy_setopt(c, CURLOPT_MAXREDIRS, request.maxRedirects);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    // Refuses a declared Content-Length over the cap before any body arrives; the write callback
    // catches bodies of undeclared length. A truncating read takes the start of any length.
    if (!request.truncateLongBody) {
        constexpr auto kMaxOff = static_cast<unsigned long long>(std::numeric_limits<curl_off_t>::max());
        const auto cap = static_cast<unsigned long long>(request.maxBodyBytes);
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cap > kMaxOff ? kMaxOff : cap));
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);

    CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_WRITE_ERROR && sink.truncate && sink.overflow) rc = CURLE_OK;  // stopped on purpose
    if (rc != CURLE_OK) {
        if (sink.overflow || rc == CURLE_FILESIZE_EXCEEDED)
            return failure("body larger than " + std::to_string(request.maxBodyBytes) + " bytes");
        std::string reason = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(rc));
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
        return failure(reason);
    }
    eng::net::HttpResult result;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    if (result.status == 0) return failure("no HTTP status in the answer");
    if (result.status < 100 || result.status > 999) return failure("HTTP status out of range");
    result.body = std::move(sink.body);
    return result;
}

}  // namespace fetch
