/*
 * Plays scripted replies over loopback TCP from one background thread. The constructor binds,
 * listens and starts run(), which accepts a connection, passes it to serve() and closes it before
 * taking the next. serve() reads the request head, records the path, copies the matching Reply and
 * writes it out according to its kind. Accepted sockets are non-blocking and waits are short
 * polls, so the loops keep checking expired(), which turns true on destruction or at the deadline.
 * The mutex guards the routes and the request list, which the test's thread also uses; the stop
 * flag and byte counter are atomic.
 */
#include "net/test_http_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace nettest {
namespace {

constexpr int kPollMs = 20;              // how often blocked waits look at the stop flag
constexpr std::size_t kMaxRequest = 16 * 1024;

// Binding to port 0 lets the kernel pick a free port, which getsockname then reveals. The caller
// owns the descriptor. It is not listening yet: TestHttpServer goes on to call listen(),
// RefusingPort does not.
int boundLoopbackSocket(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("test server: socket() failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("test server: bind() failed");
    }
    port = ntohs(addr.sin_port);
    return fd;
}

std::string statusLine(int status, const std::string& reason) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
}

}  // namespace

Reply Reply::page(int status, std::string reason, std::string body, std::vector<std::string> headers) {
    Reply r;
    r.kind = Kind::Page;
    r.status = status;
    r.reason = std::move(reason);
    r.body = std::move(body);
    r.headers = std::move(headers);
    return r;
}

Reply Reply::redirect(const std::string& location) {
    // Being a page, it has a body that the client sees when it does not follow the redirect.
    return page(302, "Found", "moved\n", {"Location: " + location});
}

Reply Reply::silent() {
    Reply r;
    r.kind = Kind::Silent;
    return r;
}

Reply Reply::stream(std::size_t bytes, bool declareLength) {
    Reply r;
    r.kind = Kind::Stream;
    r.streamBytes = bytes;
    r.declareLength = declareLength;
    return r;
}

Reply Reply::raw(std::string bytes) {
    Reply r;
    r.kind = Kind::Raw;
    r.body = std::move(bytes);
    return r;
}

TestHttpServer::TestHttpServer(std::chrono::seconds lifetime, int maxConnections)
    : deadline_(std::chrono::steady_clock::now() + lifetime), connectionsLeft_(maxConnections) {
    listenFd_ = boundLoopbackSocket(port_);
    // A constructor that throws never gets its destructor run, so the socket has to be closed
    // here.
    if (::listen(listenFd_, 16) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("test server: listen() failed");
    }
    // Started last, because run() uses the socket, deadline and budget at once.
    thread_ = std::thread([this] { run(); });
}

TestHttpServer::~TestHttpServer() {
    // The order matters: the thread polls listenFd_ until it ends, so the socket may be closed
    // only after the join. A waiting thread sees the flag within about one poll interval.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listenFd_);
}

void TestHttpServer::route(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(reply);
}

std::string TestHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Returns a copy made under the lock, so the caller can read it while the server thread appends.
std::vector<std::string> TestHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool TestHttpServer::expired() const { return stop_ || std::chrono::steady_clock::now() >= deadline_; }

void TestHttpServer::run() {
    while (!expired() && connectionsLeft_ > 0) {
        pollfd p{listenFd_, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the loop condition, where the stop flag is
        // seen.
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) continue;
        --connectionsLeft_;
        serve(fd);
        ::close(fd);
    }
}

// Collects data until the blank line that ends the head, however the request is split into
// packets. Returns false on expiry, an oversized head, a closed connection or a malformed first
// line.
bool TestHttpServer::readRequest(int fd, std::string& path) {
    std::string head;
    char buf[2048];
    while (head.find("\r\n\r\n") == std::string::npos) {
        // Checked before each read, so the head can pass the limit by at most one buffer of 2048
        // bytes.
        if (expired() || head.size() > kMaxRequest) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n == 0) return false;
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return false;
        }
        head.append(buf, static_cast<std::size_t>(n));
    }
    // "GET /path HTTP/1.1"
    auto sp1 = head.find(' ');
    auto sp2 = sp1 == std::string::npos ? sp1 : head.find(' ', sp1 + 1);
    if (sp2 == std::string::npos) return false;
    // For "GET /page HTTP/1.1" the spaces are at 3 and 9, giving 5 characters from index 4:
    // "/page". A query string would stay in the path.
    path = head.substr(sp1 + 1, sp2 - sp1 - 1);
    return true;
}

// send() may take only part of the data, so the loop advances by what was accepted and waits for
// room again.
bool TestHttpServer::sendAll(int fd, const char* data, std::size_t len) {
    while (len > 0) {
        if (expired()) return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        if (p.revents & (POLLERR | POLLHUP)) return false;
        // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE
        // and end the test process.
        ssize_t n = ::send(fd, data, len, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return false;  // the client went away
        }
        data += n;
        len -= static_cast<std::size_t>(n);
    }
    return true;
}

// Incoming bytes are thrown away; reading is how the client's close is noticed, as recv() then
// returns 0.
void TestHttpServer::holdUntilClosed(int fd) {
    char buf[512];
    while (!expired()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return;
    }
}

void TestHttpServer::serve(int fd) {
    std::string path;
    if (!readRequest(fd, path)) return;
    Reply reply = Reply::page(404, "Not Found", "no such page\n");
    {
        // Held only for the lookup. The reply is copied, so a slow transfer does not block route()
        // or requests(). Unknown paths are recorded too.
        std::lock_guard lock(mutex_);
        requests_.push_back(path);
        if (auto it = routes_.find(path); it != routes_.end()) reply = it->second;
    }
    switch (reply.kind) {
        case Reply::Kind::Silent:
            holdUntilClosed(fd);
            return;
        case Reply::Kind::Raw:
            sendAll(fd, reply.body.data(), reply.body.size());
            return;
        case Reply::Kind::Page: {
            std::string out = statusLine(reply.status, reply.reason);
            for (auto& h : reply.headers) out += h + "\r\n";
            out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
            out += reply.body;
            sendAll(fd, out.data(), out.size());
            return;
        }
        case Reply::Kind::Stream: {
            std::string head = statusLine(200, "OK");
            // Without a length, the client learns where the body ends only from the connection
            // closing.
            if (reply.declareLength) head += "Content-Length: " + std::to_string(reply.streamBytes) + "\r\n";
            head += "Content-Type: text/plain\r\nConnection: close\r\n\r\n";
            if (!sendAll(fd, head.data(), head.size())) return;
            const std::string chunk(64 * 1024, 'x');
            std::size_t left = reply.streamBytes;
            while (left > 0) {
                std::size_t n = std::min(left, chunk.size());
                if (!sendAll(fd, chunk.data(), n)) return;
                // Counted after a whole piece has gone out, so a piece broken off halfway adds
                // nothing.
                streamed_ += n;
                left -= n;
            }
            return;
        }
    }
}

RefusingPort::RefusingPort() { fd_ = boundLoopbackSocket(port_); }
RefusingPort::~RefusingPort() { ::close(fd_); }

}  // namespace nettest
