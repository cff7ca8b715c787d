#include "engine/net/url.hpp"

#include <curl/curl.h>

#include <cctype>
#include <memory>

#include "engine/net/curl_global.hpp"

namespace eng::net {
namespace {

constexpr std::size_t kMaxUrlLength = 8192;

bool startsWithNoCase(const std::string& s, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlFree {
    void operator()(char* p) const { curl_free(p); }
};

}  // namespace

std::string webUrlProblem(const std::string& url) {
    if (url.empty()) return "empty URL";
    if (url.size() > kMaxUrlLength) return "URL longer than " + std::to_string(kMaxUrlLength) + " characters";
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return "URL contains whitespace or control characters";
    // The prefix test comes before any parsing: it alone rules out other schemes and option-like
    // text such as "-x" or "--help".
    if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://"))
        return "scheme is not http or https";
    // The authority must be written out: libcurl would read "http:///x" as host "x".
    const std::size_t start = url.find("://") + 3;
    const std::size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    if (authority.empty() || authority[0] == ':') return "URL has no host";
    if (!detail::ensureCurl()) return "URL parser unavailable";
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    if (!handle) return "out of memory";
    CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0);
    if (rc != CURLUE_OK) return std::string("malformed URL: ") + curl_url_strerror(rc);
    char* rawHost = nullptr;
    rc = curl_url_get(handle.get(), CURLUPART_HOST, &rawHost, 0);
    std::unique_ptr<char, CurlFree> host(rawHost);
    if (rc != CURLUE_OK || !host || !*host) return "URL has no host";
    return {};
}

bool isWebUrl(const std::string& url) { return webUrlProblem(url).empty(); }

}  // namespace eng::net
