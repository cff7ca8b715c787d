#pragma once
// Internal to engine/net: the fetcher program that performs HTTP transfers for httpGet, so the
// TLS and HTTP libraries are loaded only into that short-lived process, never into the caller.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace eng::net::detail {

// The fetcher to run: the override variable's value when set, else the program of the build's
// name in the running executable's folder. Empty (with `problem` saying why) when neither exists.
std::string fetcherPath(std::string& problem);

struct ProcessOutput {
    std::string output;   // everything the program wrote to its standard output
    std::string problem;  // empty when it exited normally with status 0 within the bounds
};

// Runs `program` with `args` (no shell, stdin from /dev/null, a minimal environment that keeps
// the proxy and certificate settings) and collects its standard output. A program that writes
// more than `maxOutputBytes` or is still running after `bound` is killed, with its process
// group; the child is always reaped before this returns. Safe to call from any thread.
ProcessOutput runCapped(const std::string& program, const std::vector<std::string>& args, std::size_t maxOutputBytes,
                        std::chrono::milliseconds bound);

}  // namespace eng::net::detail
