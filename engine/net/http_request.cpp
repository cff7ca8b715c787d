/*
 * Runs httpGet on a detached thread and hands its result to readers under a mutex. The lambda's
 * shared pointer keeps that mutex and the condition variable alive until the thread is finished
 * with them.
 */
#include "engine/net/http_request.hpp"

#include <thread>

namespace eng::net {

std::shared_ptr<HttpRequest> HttpRequest::start(std::string url, HttpOptions opts) {
    auto req = std::make_shared<HttpRequest>();
    std::thread([req, url = std::move(url), opts] {
        // Runs before the lock is taken, so done() never waits for the network.
        HttpResult r = httpGet(url, opts);
        std::lock_guard lock(req->mutex_);
        req->result_ = std::move(r);
        req->done_ = true;
        req->cv_.notify_all();
    }).detach();  // bounded by the request's time-out (the fetcher is killed past it)
    return req;
}

bool HttpRequest::done() const {
    std::lock_guard lock(mutex_);
    return done_;
}

HttpResult HttpRequest::result() const {
    std::lock_guard lock(mutex_);
    return done_ ? result_ : HttpResult{};
}

void HttpRequest::wait() const {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return done_; });
}

}  // namespace eng::net
