#pragma once
// The game server's network front: an event-driven HTTP/1.1 server on a handful of threads. Plain requests are
// read, checked against ServerLimits, handed to their route on a pool of workers (a route may wait on the store)
// and answered; an answer may instead open an event stream (server-sent events) that stays open and costs no
// thread while it waits, so one process holds thousands of listeners. Every client is held to the limits of
// docs/server.md ("The front and its limits"), and each refusal answers its own error code.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// What one client may take of a server (docs/server.md, "The front and its limits"). A rate of 0 is no limit.
struct ServerLimits {
    /// From the moment the server waits for a request to the end of its header, idle time included.
    std::chrono::milliseconds header{10000};
    /// From the end of a request's header to the end of its body.
    std::chrono::milliseconds body{30000};
    /// The longest request line and header together.
    std::size_t headerBytes = 16u << 10;
    /// The longest request body; a longer one is answered 413 and read no further.
    std::size_t bodyBytes = 11u << 20;
    /// Connections one address may hold open at once, event streams included.
    int connectionsPerAddress = 256;
    /// Requests one address may make a second, and as many as `addressBurst` at once after a pause.
    double addressRate = 200;
    double addressBurst = 400;
    /// Threads that read and write connections; threads that run the routes.
    int ioThreads = 4;
    int workers = 16;
    /// Requests one connection serves before it is closed.
    int requestsPerConnection = 100;
    /// Event streams fall silent for at most this long: a comment line keeps them open through proxies, and a
    /// client gone without a word is found when it cannot be written to.
    std::chrono::milliseconds keepAlive{15000};
};

/// A request as a route sees it: the path and query already percent-decoded, header names in lower case.
struct FrontRequest {
    std::string method, target, path, address;
    std::vector<std::string> matches;  ///< the route pattern's groups
    std::multimap<std::string, std::string> params;
    std::map<std::string, std::string> headers;
    std::string body;

    std::string Header(const std::string& lowerName) const;
    bool HasParam(const std::string& name) const { return params.count(name) > 0; }
    std::string Param(const std::string& name) const;
};

/// One open event stream. Send may be called from any thread; events that cannot go out yet wait, up to
/// kMostWaiting bytes after the first (a listener's whole node, of any size): a client that reads slower than
/// that is closed (it connects again and starts afresh), so no client can make the server hold more.
class EventStream {
public:
    static constexpr std::size_t kMostWaiting = 4u << 20;
    virtual ~EventStream() = default;
    /// Queues text already in the stream's form ("event: ...\ndata: ...\n\n").
    virtual void Send(std::shared_ptr<const std::string> text) = 0;
    virtual void Close() = 0;
    virtual bool Open() const = 0;
    /// Runs once, on a thread of the server, when the stream has closed (at once when it already has).
    virtual void OnClose(std::function<void()> fn) = 0;
};

struct FrontResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    bool close = false;  ///< the connection closes after this answer
    /// When set, the answer is an event stream: its header goes out, then this is called with the stream, which
    /// stays open until either side closes it.
    std::function<void(std::shared_ptr<EventStream>)> open;
};

class FrontServer {
public:
    using Handler = std::function<void(const FrontRequest&, FrontResponse&)>;
    explicit FrontServer(ServerLimits limits = {});
    ~FrontServer();
    FrontServer(const FrontServer&) = delete;
    FrontServer& operator=(const FrontServer&) = delete;

    const ServerLimits& limits() const;
    /// A route: the method and a regular expression the whole decoded path must match. Routes run on a worker.
    void Route(const std::string& method, const std::string& pattern, Handler handler);
    /// Answers a request that needs nothing but memory, on the thread that read it (true), or declines it
    /// (false: it goes to `handler` on a worker, with nothing of it done).
    using QuickHandler = std::function<bool(const FrontRequest&, FrontResponse&)>;
    /// A route whose requests are first offered to `quick`, so that one answered from memory is not handed to
    /// a worker and back.
    void Route(const std::string& method, const std::string& pattern, Handler handler, QuickHandler quick);
    /// Runs once a request's header has arrived, before its body is read: an answer it gives (true) goes out at
    /// once and the connection closes, the body unread.
    void SetHeaderCheck(std::function<bool(const FrontRequest&, FrontResponse&)> check);
    /// Runs once a request's header has arrived: the most bytes its body may hold, below the limits' `bodyBytes`
    /// (0: that limit). A body that grows past it as it comes (a length not announced) is refused there.
    void SetBodyLimit(std::function<std::size_t(const FrontRequest&)> limit);
    /// Runs on every answer before it goes out (the Date header).
    void SetAnswerHook(std::function<void(FrontResponse&)> hook);

    /// Connections that may wait to be accepted.
    static constexpr int kBacklog = 1024;
    /// Binds; false when the address is in use (a port is never shared with another server) or not this machine's.
    bool Bind(const std::string& host, int port);
    /// Binds a free port and answers it; 0 on failure.
    int BindAnyPort(const std::string& host);
    /// Serves on the bound address until Stop; false when nothing is bound.
    bool Run();
    bool Running() const;
    /// Stops serving: the listening socket, every connection and every event stream close. Safe from a signal
    /// handler's flag loop or another thread, and more than once.
    void Stop();
    /// Runs when the server is destroyed, after its last route has answered (what a route's service must stop).
    void AtEnd(std::function<void()> fn);
    /// Open connections and event streams, for the figures and the tests.
    std::size_t Connections() const;
    std::size_t Streams() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

/// Token buckets by name: each may spend `rate` a second, up to `burst` at once. Bounded: names whose bucket
/// has filled again are forgotten first, since a fresh bucket is the same.
class RateLimiter {
public:
    RateLimiter(double rate, double burst, std::size_t most = 100000);
    /// Takes one request from the name's bucket; false when it is empty (or the limiter is full of busy names).
    bool Take(const std::string& name);
    std::size_t Size() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace platform
