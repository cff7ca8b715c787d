#pragma once
// A GET that runs on a worker thread, so a slow or silent server never holds the caller's frame.
// The caller polls done() (e.g. once a frame) and takes the answer on its own thread. Dropping
// every handle early is safe: the worker owns a share of the state and finishes on its own,
// within the request's time bound.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "engine/net/http.hpp"

namespace eng::net {

class HttpRequest {
public:
    static std::shared_ptr<HttpRequest> start(std::string url, HttpOptions opts = {});

    bool done() const;
    // The answer once done() is true; an empty failed result before.
    HttpResult result() const;
    // Blocks until the answer is in (tools and tests; never on a frame path).
    void wait() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    bool done_ = false;
    HttpResult result_;
};

}  // namespace eng::net
