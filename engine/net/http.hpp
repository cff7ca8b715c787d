#pragma once
// Blocking HTTP GET for small text answers (status code and body). http and https only; every
// transfer is bounded in time and size, so a slow, huge or hostile server cannot hang the caller
// or exhaust memory. Safe to call from any thread.
#include <cstddef>
#include <string>

namespace eng::net {

struct HttpOptions {
    double connectTimeoutSeconds = 3.0;  // to establish the connection (capped by the total)
    double totalTimeoutSeconds = 3.0;    // for the whole transfer, redirects included
    std::size_t maxBodyBytes = 1u << 20; // a longer body aborts the transfer
    // When set, a longer body is not a failure: reading stops at maxBodyBytes and the answer
    // keeps what was read (for callers that only look at the start of a page).
    bool truncateLongBody = false;
    int maxRedirects = 3;                // 0: a redirect answer is returned as it is, not followed
};

struct HttpResult {
    long status = 0;    // HTTP status of the last answer; 0 when no answer was received
    std::string body;   // body text as sent (possibly empty)
    std::string error;  // empty when an answer was received; the reason otherwise

    // An answer came back, whatever its status. On failure status is 0 and body is empty.
    bool ok() const { return status != 0 && error.empty(); }
};

// Fetches `url`. Redirects are followed up to opts.maxRedirects, only to http or https (never
// from https down to http). Any failure (bad URL, refused, timed out, too large, malformed
// answer, forbidden redirect) returns status 0 with an empty body and logs one warning naming
// the URL and the reason. Timeouts that are not positive numbers fall back to the defaults.
HttpResult httpGet(const std::string& url, const HttpOptions& opts = {});

}  // namespace eng::net
