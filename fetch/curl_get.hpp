#pragma once
// One bounded HTTP GET with libcurl, as eng::net::httpGet promises it: http and https only, time
// and size bounds, redirects only to http or https and never from https down to http.
#include <cstddef>
#include <string>

#include "engine/net/http.hpp"

namespace fetch {

struct Request {
    std::string url;
    long connectTimeoutMs = 3000;
    long totalTimeoutMs = 3000;
    std::size_t maxBodyBytes = 1u << 20;
    bool truncateLongBody = false;
    long maxRedirects = 3;
};

// A failure has status 0, an empty body and the reason in `error`. Logs nothing: the caller does.
eng::net::HttpResult curlGet(const Request& request);

}  // namespace fetch
