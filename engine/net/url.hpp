#pragma once
// Which URLs the engine is willing to fetch or hand to the system browser.
#include <string>

namespace eng::net {

// True for an absolute http:// or https:// URL (scheme in any case) with a non-empty host and no
// whitespace or control characters. Everything else (file:, javascript:, relative paths, text
// starting with '-', which a launched program could read as an option) is not a web URL.
bool isWebUrl(const std::string& url);

// Why `url` is not a web URL, or an empty string if it is one. For log lines.
std::string webUrlProblem(const std::string& url);

}  // namespace eng::net
