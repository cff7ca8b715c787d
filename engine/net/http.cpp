#include "engine/net/http.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/net/fetch_frame.hpp"
#include "engine/net/fetch_process.hpp"
#include "engine/net/url.hpp"

namespace eng::net {
namespace {

// Beyond the transfer's own time-out: the fetcher's start-up and its answer's way back. A fetcher
// that overruns even that is killed.
constexpr std::chrono::milliseconds kFetcherGrace{1000};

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

}  // namespace

// The transfer itself runs in the fetcher program (with libcurl), so this process never loads
// the TLS and HTTP libraries; here the request is checked, handed over and its answer checked.
HttpResult httpGet(const std::string& url, const HttpOptions& opts) {
    if (std::string problem = webUrlProblem(url); !problem.empty()) return failure(url, problem);
    std::string problem;
    const std::string fetcher = detail::fetcherPath(problem);
    if (fetcher.empty()) return failure(url, problem);

    const HttpOptions defaults;
    const long totalMs = toMillis(opts.totalTimeoutSeconds, defaults.totalTimeoutSeconds);
    std::vector<std::string> args = {
        "--connect-timeout-ms", std::to_string(toMillis(opts.connectTimeoutSeconds, defaults.connectTimeoutSeconds)),
        "--timeout-ms",         std::to_string(totalMs),
        "--max-body-bytes",     std::to_string(opts.maxBodyBytes),
        "--max-redirects",      std::to_string(std::max(opts.maxRedirects, 0)),
    };
    if (opts.truncateLongBody) args.push_back("--truncate");
    args.push_back("--");  // the URL can never be read as an option
    args.push_back(url);

    detail::ProcessOutput run = detail::runCapped(fetcher, args, fetchframe::maxFrameBytes(opts.maxBodyBytes),
                                                  std::chrono::milliseconds(totalMs) + kFetcherGrace);
    if (!run.problem.empty()) return failure(url, run.problem);
    HttpResult result;
    if (std::string bad = fetchframe::parse(run.output, opts.maxBodyBytes, result); !bad.empty())
        return failure(url, "malformed answer from the fetcher: " + bad);
    if (!result.ok()) return failure(url, result.error);
    return result;
}

}  // namespace eng::net
