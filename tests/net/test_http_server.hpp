#pragma once
// A tiny HTTP/1.1 server for the tests, on 127.0.0.1 with an ephemeral port. One thread serves
// connections one at a time; every answer closes its connection. It stops when destroyed, and
// by itself after its lifetime or connection budget is spent, so a broken test cannot leave it
// running.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

struct Reply {
    enum class Kind {
        Page,    // status line, headers, Content-Length and body
        Silent,  // reads the request, never answers; holds the connection until the client leaves
        Stream,  // 200 and `streamBytes` bytes of body, with or without a declared length
        Raw,     // `body` written as it is, with nothing added
    };
    Kind kind = Kind::Page;
    int status = 200;
    std::string reason = "OK";
    std::string body;
    std::vector<std::string> headers;  // extra "Name: value" lines
    std::size_t streamBytes = 0;
    bool declareLength = true;

    static Reply page(int status, std::string reason, std::string body, std::vector<std::string> headers = {});
    static Reply redirect(const std::string& location);
    static Reply silent();
    static Reply stream(std::size_t bytes, bool declareLength);
    static Reply raw(std::string bytes);
};

class TestHttpServer {
public:
    explicit TestHttpServer(std::chrono::seconds lifetime = std::chrono::seconds(60), int maxConnections = 500);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // Unknown paths answer 404. Routes may be added while the server runs.
    void route(const std::string& path, Reply reply);
    int port() const { return port_; }
    std::string url(const std::string& path) const;
    // Paths requested so far, in order.
    std::vector<std::string> requests() const;
    // Body bytes actually handed to the socket for streamed replies, all connections together.
    std::size_t streamedBytes() const { return streamed_.load(); }

private:
    void run();
    void serve(int fd);
    bool readRequest(int fd, std::string& path);
    bool sendAll(int fd, const char* data, std::size_t len);
    void holdUntilClosed(int fd);
    bool expired() const;

    int listenFd_ = -1;
    int port_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    int connectionsLeft_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> streamed_{0};
    mutable std::mutex mutex_;
    std::map<std::string, Reply> routes_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A port on 127.0.0.1 that is bound but not listening: connecting to it is refused. Held for the
// object's life so no other process can take the port in the meantime.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace nettest
