#include "engine/net/url.hpp"

#include <cctype>
#include <string_view>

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

// A host name as resolvers take it: letters, digits, '-', '.', '_' and '~' (bytes past ASCII are
// an international name, which the fetcher converts). Anything else (sub-delimiters, '%' escapes,
// brackets) has no business in a host we look up.
bool isHostNameChar(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c >= 0x80;
}

// The inside of "[...]": an IPv6 address, optionally with a zone ("%25eth0" or "%eth0").
bool isIpLiteral(std::string_view s) {
    std::size_t zone = s.find('%');
    std::string_view addr = s.substr(0, zone);
    if (addr.find(':') == std::string_view::npos) return false;
    for (unsigned char c : addr)
        if (!std::isxdigit(c) && c != ':' && c != '.') return false;
    if (zone == std::string_view::npos) return true;
    std::string_view name = s.substr(zone + 1);
    if (name.substr(0, 2) == "25") name.remove_prefix(2);
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '-' && c != '.' && c != '_' && c != '~') return false;
    return true;
}

// Empty (the scheme's default) or a decimal port of at most 65535.
bool isPort(std::string_view s) {
    if (s.size() > 5) return false;
    unsigned value = 0;
    for (unsigned char c : s) {
        if (!std::isdigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    return value <= 65535;
}

// Checks "host[:port]" (user information already removed); empty when it is sound.
std::string hostProblem(std::string_view hostPort) {
    if (hostPort.empty() || hostPort[0] == ':') return "URL has no host";
    std::string_view port;
    if (hostPort[0] == '[') {
        std::size_t close = hostPort.find(']');
        if (close == std::string_view::npos || !isIpLiteral(hostPort.substr(1, close - 1)))
            return "malformed URL: bad IPv6 address";
        std::string_view rest = hostPort.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return "malformed URL: text after the IPv6 address";
        if (!rest.empty()) port = rest.substr(1);
    } else {
        std::size_t colon = hostPort.find(':');
        std::string_view host = hostPort.substr(0, colon);
        for (unsigned char c : host)
            if (!isHostNameChar(c)) return "malformed URL: bad character in the host name";
        if (host.find_first_not_of('.') == std::string_view::npos) return "URL has no host";
        if (colon != std::string_view::npos) port = hostPort.substr(colon + 1);
    }
    if (!isPort(port)) return "malformed URL: port number is not 0 to 65535";
    return {};
}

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
    // The authority must be written out: "http:///x" has no host, whatever a lenient parser makes
    // of it.
    const std::size_t start = url.find("://") + 3;
    const std::size_t end = url.find_first_of("/?#", start);
    std::string_view authority(url);
    authority = authority.substr(start, end == std::string::npos ? std::string_view::npos : end - start);
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    return hostProblem(authority);
}

bool isWebUrl(const std::string& url) { return webUrlProblem(url).empty(); }

}  // namespace eng::net
