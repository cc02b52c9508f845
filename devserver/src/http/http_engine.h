#pragma once

// Serves the routes over HTTP/1.1 on an event-driven engine: a few threads carry every
// connection's reading and writing, so a waiting long poll, a slow reader and a slow writer
// hold no thread; the routes' work (the database's) runs on a bounded pool of its own.

#include "http/connection_limits.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace DevServer {

class Routes;

struct EngineOptions {
    ConnectionLimits limits{};
    // Threads that read and write the connections.
    int ioThreads = 2;
    // Threads that run the routes' work.
    int workThreads = 16;
    // Runs on the work thread of a request before its route does, with its method and path.
    std::function<void(const std::string& method, const std::string& path)> beforeServing{};
};

class HttpEngine {
public:
    HttpEngine(Routes& routes, EngineOptions options);
    // Stops first.
    ~HttpEngine();
    HttpEngine(const HttpEngine&) = delete;
    HttpEngine& operator=(const HttpEngine&) = delete;

    // Binds (port 0: any free port) and serves; gives the port in use. Throws std::runtime_error
    // when the address cannot be bound.
    int listen(const std::string& host, int port);
    // Closes every connection, lets the work under way end, and stops the threads.
    void stop();

    // Connections open now.
    std::size_t connections() const;
    // The threads that serve: the connections' and the work pool's started so far.
    std::size_t threads() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace DevServer
