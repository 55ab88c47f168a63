#include "platform/HttpFront.h"

#include <utility>  // before Asio, which uses std::exchange

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <spdlog/spdlog.h>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace platform {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

std::string FrontRequest::Header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

std::string FrontRequest::Param(const std::string& name) const {
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

// ---- rates ----

struct RateLimiter::Impl {
    double rate, burst;
    std::size_t most;
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    mutable std::mutex m;
    std::unordered_map<std::string, Bucket> buckets;

    double Level(const Bucket& b, Clock::time_point now) const {
        return std::min(burst, b.tokens + rate * std::chrono::duration<double>(now - b.at).count());
    }
};

RateLimiter::RateLimiter(double rate, double burst, std::size_t most) : impl_(std::make_shared<Impl>()) {
    impl_->rate = rate;
    impl_->burst = std::max(1.0, burst);
    impl_->most = std::max<std::size_t>(1, most);
}

bool RateLimiter::Take(const std::string& name) {
    if (impl_->rate <= 0) return true;
    auto now = Clock::now();
    std::lock_guard lock(impl_->m);
    auto& buckets = impl_->buckets;
    auto it = buckets.find(name);
    if (it == buckets.end()) {
        if (buckets.size() >= impl_->most) {
            // A bucket that has filled again is the same as none; if every name is busy, all are forgotten
            // rather than the memory grown.
            std::erase_if(buckets, [&](const auto& e) { return impl_->Level(e.second, now) >= impl_->burst; });
            if (buckets.size() >= impl_->most) buckets.clear();
        }
        it = buckets.emplace(name, Impl::Bucket{impl_->burst, now}).first;
    }
    double level = impl_->Level(it->second, now);
    it->second.at = now;
    if (level < 1) {
        it->second.tokens = level;
        return false;
    }
    it->second.tokens = level - 1;
    return true;
}

std::size_t RateLimiter::Size() const {
    std::lock_guard lock(impl_->m);
    return impl_->buckets.size();
}

// ---- the server ----

namespace {

// A request body at least this large is given back to the system once it is answered (see the worker below).
constexpr std::size_t kLargeBody = 1 << 20;

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX becomes its byte (a malformed escape stays as it is); in a query, '+' is a space.
std::string Decode(std::string_view s, bool query) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            out += char(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        } else if (query && s[i] == '+') {
            out += ' ';
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string ErrorBody(const std::string& code, const std::string& message) {
    // Codes and messages here are the server's own plain text.
    return "{\"error\":\"" + code + "\",\"message\":\"" + message + "\"}";
}

}  // namespace

struct PathRoute {
    std::string method, prefix, suffix;
    bool capture = false;
    FrontServer::Handler handler;
    FrontServer::QuickHandler quick;

    bool Match(const std::string& path, std::vector<std::string>& groups) const {
        if (!capture) return path == prefix;
        if (path.size() < prefix.size() + suffix.size() || path.compare(0, prefix.size(), prefix) != 0 ||
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
            return false;
        groups.assign(1, path.substr(prefix.size(), path.size() - prefix.size() - suffix.size()));
        return true;
    }
};

class Session;

// One event loop for each thread that reads and writes connections: a connection lives on one of them from its
// accept to its end, so its reads, writes and timers never pass between threads, nor wake another thread.
std::vector<std::unique_ptr<asio::io_context>> Loops(int threads) {
    std::vector<std::unique_ptr<asio::io_context>> loops;
    for (int i = 0; i < std::max(1, threads); ++i) loops.push_back(std::make_unique<asio::io_context>(1));
    return loops;
}

struct FrontServer::Impl {
    explicit Impl(ServerLimits l)
        : limits(l),
          loops(Loops(l.ioThreads)),
          acceptor(*loops[0]),
          workers(std::size_t(std::max(1, l.workers))),
          addressRate(l.addressRate, l.addressBurst) {}

    ServerLimits limits;
    std::vector<std::unique_ptr<asio::io_context>> loops;
    std::atomic<std::size_t> nextLoop{0};
    tcp::acceptor acceptor;  // on the first loop
    asio::thread_pool workers;
    std::vector<PathRoute> routes;
    std::function<bool(const FrontRequest&, FrontResponse&)> headerCheck;
    std::function<void(FrontResponse&)> answerHook;
    std::function<std::size_t(const FrontRequest&)> bodyLimit;
    RateLimiter addressRate;

    std::mutex m;
    std::condition_variable stopped;
    bool stopping = false;
    std::atomic<bool> running{false};
    std::map<std::string, int> byAddress;
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
    std::atomic<std::size_t> streams{0};
    std::vector<std::function<void()>> atEnd;

    void Accept(const std::shared_ptr<Impl>& self);
};

// One connection: requests read under the limits one after the other, each answered before the next is read;
// or, once a route opened one, an event stream until either side closes it.
class Session final : public EventStream, public std::enable_shared_from_this<Session> {
public:
    Session(std::shared_ptr<FrontServer::Impl> server, tcp::socket socket)
        : server_(std::move(server)), socket_(std::move(socket)), deadline_(socket_.get_executor()) {
        beast::error_code ec;
        auto peer = socket_.remote_endpoint(ec);
        address_ = ec ? std::string("?") : peer.address().to_string();
        // An answer goes out as soon as it is written, not once the client has acknowledged the last one.
        socket_.set_option(tcp::no_delay(true), ec);
    }
    ~Session() override {
        std::lock_guard lock(server_->m);
        if (--server_->byAddress[address_] <= 0) server_->byAddress.erase(address_);
        server_->sessions.erase(this);
    }

    asio::any_io_executor Executor() { return socket_.get_executor(); }

    void Start() {
        bool admitted;
        {
            std::lock_guard lock(server_->m);
            admitted = ++server_->byAddress[address_] <= server_->limits.connectionsPerAddress && !server_->stopping;
            server_->sessions[this] = weak_from_this();
        }
        if (!admitted) return Refuse(503, "too_many_connections", "this address holds too many connections");
        ReadHeader();
    }

    // ---- EventStream ----
    void Send(std::shared_ptr<const std::string> text) override {
        if (!open_) return;
        asio::post(socket_.get_executor(), [self = shared_from_this(), text = std::move(text)] { self->Queue(text); });
    }
    // What the stream was sent before it is closed still goes out (the event that tells why it ends comes last);
    // nothing sent after does.
    void Close() override {
        asio::post(socket_.get_executor(), [self = shared_from_this()] { self->Finish(); });
    }
    /// Closes at once, whatever is still on its way out (the server stopping).
    void Cut() {
        asio::post(socket_.get_executor(), [self = shared_from_this()] { self->Shut(); });
    }
    bool Open() const override { return open_; }
    void OnClose(std::function<void()> fn) override {
        asio::post(socket_.get_executor(), [self = shared_from_this(), fn = std::move(fn)]() mutable {
            if (self->shut_) return fn();
            self->onClose_.push_back(std::move(fn));
        });
    }

private:
    std::shared_ptr<FrontServer::Impl> server_;
    tcp::socket socket_;
    // The time the operation under way may take: past it the operation is cancelled, and it ends as timed out.
    asio::steady_timer deadline_;
    Clock::time_point due_ = Clock::time_point::max(), armedFor_;
    bool armed_ = false;
    bool timedOut_ = false;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::size_t bodyBytes_ = 0;  // the most the body of the request being read may hold
    std::string address_;
    FrontRequest request_;
    int served_ = 0;
    bool shut_ = false, streaming_ = false, writing_ = false, closing_ = false;
    std::atomic<bool> open_{false};
    std::deque<std::shared_ptr<const std::string>> out_;
    std::size_t waiting_ = 0;
    // The stream's header and first event (a listener's whole node, which may be larger than kMostWaiting) are
    // not counted as waiting: only what comes after them is.
    int uncounted_ = 2;
    std::size_t opening_ = 0;  // bytes of those still queued
    std::vector<std::function<void()>> onClose_;
    char sink_[512];

    const ServerLimits& limits() const { return server_->limits; }

    // A deadline is a time to compare with, not a timer armed and cancelled for each request: the one timer
    // waits until the earliest deadline it was armed for, and when it rings it ends the operation under way if
    // that operation's deadline has passed, or waits again for the one that stands now.
    void Deadline(std::chrono::milliseconds ms) {
        timedOut_ = false;
        due_ = Clock::now() + ms;
        if (!armed_ || armedFor_ > due_) Arm(due_);
    }
    void NoDeadline() { due_ = Clock::time_point::max(); }
    void Arm(Clock::time_point at) {
        armed_ = true;
        armedFor_ = at;
        deadline_.expires_at(at);
        deadline_.async_wait([self = shared_from_this(), at](beast::error_code) { self->Ring(at); });
    }
    void Ring(Clock::time_point at) {
        if (at != armedFor_ || !armed_) return;  // a wait the timer was armed again over
        armed_ = false;
        if (shut_ || due_ == Clock::time_point::max()) return;
        if (Clock::now() < due_) return Arm(due_);
        timedOut_ = true;
        beast::error_code ignored;
        socket_.cancel(ignored);
    }

    void ReadHeader() {
        parser_.emplace();
        parser_->header_limit(std::uint32_t(std::min<std::size_t>(limits().headerBytes, UINT32_MAX)));
        parser_->body_limit(limits().bodyBytes);
        bodyBytes_ = limits().bodyBytes;
        Deadline(limits().header);
        http::async_read_header(socket_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
    }

    // A read that failed: the client gone or idle says nothing; one cut off at a limit is told why.
    void Failed(beast::error_code ec, bool begun) {
        if (timedOut_) {
            if (begun) return Refuse(408, "timeout", "the request did not arrive in time");
            return Shut();
        }
        if (ec == http::error::header_limit)
            return Refuse(431, "header_too_large",
                          "a request's header is at most " + std::to_string(limits().headerBytes) + " bytes");
        if (ec == http::error::body_limit)
            return Refuse(413, "too_large", "a request's body is at most " + std::to_string(bodyBytes_) + " bytes");
        if (ec == http::error::end_of_stream || ec == asio::error::eof || ec == asio::error::connection_reset ||
            ec == asio::error::operation_aborted || !begun)
            return Shut();
        Refuse(400, "bad_request", "not an HTTP request");
    }

    void OnHeader(beast::error_code ec) {
        if (ec) return Failed(ec, buffer_.size() > 0 || parser_->got_some());
        auto& h = parser_->get();
        request_ = FrontRequest();
        request_.method = std::string(h.method_string().data(), h.method_string().size());
        request_.target = std::string(h.target().data(), h.target().size());
        request_.address = address_;
        std::string_view target = request_.target;
        if (target.empty() || target[0] != '/') return Refuse(400, "bad_request", "the request's target is not a path");
        std::size_t q = target.find('?');
        request_.path = Decode(target.substr(0, q), false);
        if (q != std::string_view::npos) {
            std::string_view query = target.substr(q + 1);
            while (!query.empty()) {
                std::size_t amp = query.find('&');
                std::string_view pair = query.substr(0, amp);
                std::size_t eq = pair.find('=');
                if (!pair.empty())
                    request_.params.emplace(Decode(pair.substr(0, eq), true),
                                            eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1), true));
                if (amp == std::string_view::npos) break;
                query.remove_prefix(amp + 1);
            }
        }
        for (auto& f : h) request_.headers[Lower(std::string_view(f.name_string().data(), f.name_string().size()))] = std::string(f.value().data(), f.value().size());
        if (!server_->addressRate.Take(address_))
            return Refuse(429, "rate_limited", "this address sends too many requests", {{"Retry-After", "1"}});
        if (server_->headerCheck) {
            FrontResponse res;
            if (server_->headerCheck(request_, res)) {
                res.close = true;
                return Answer(std::move(res));
            }
        }
        if (parser_->is_done()) return Dispatch();
        if (server_->bodyLimit)
            if (std::size_t most = server_->bodyLimit(request_); most > 0 && most < bodyBytes_) {
                parser_->body_limit(most);
                bodyBytes_ = most;
            }
        Deadline(limits().body);
        http::async_read(socket_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->Failed(ec, true);
            self->request_.body = std::move(self->parser_->get().body());
            self->Dispatch();
        });
    }

    void Dispatch() {
        NoDeadline();
        const PathRoute* route = nullptr;
        bool otherMethod = false;
        for (const PathRoute& r : server_->routes)
            if (r.Match(request_.path, request_.matches)) {
                if (r.method == request_.method) {
                    route = &r;
                    break;
                }
                otherMethod = true;
            }
        if (!route) {
            if (otherMethod) return Refuse(405, "method_not_allowed", "this path does not take this method", {}, false);
            return Refuse(404, "not_found", "nothing is served at this path", {}, false);
        }
        if (route->quick) {
            FrontResponse res;
            bool answered = false;
            try {
                answered = route->quick(request_, res);
            } catch (const std::exception& e) {
                spdlog::error("A request to {} threw: {}", request_.path, e.what());
                answered = false;  // the worker runs it whole, and answers what it finds
            }
            if (answered) return Answer(std::move(res));
        }
        asio::post(server_->workers, [self = shared_from_this(), route] {
            FrontResponse res;
            try {
                route->handler(self->request_, res);
            } catch (const std::exception& e) {
                spdlog::error("A request to {} threw: {}", self->request_.path, e.what());
                res = FrontResponse();
                res.status = 500;
                res.body = ErrorBody("internal", "the server failed to answer");
            }
            // A large body (and what was parsed of it) goes back to the system now. Once the allocator has seen a
            // block that large freed it keeps later ones, and what was parsed of them, for the thread that freed
            // them: each thread of the server would hold on to the largest bodies it last answered. The trim
            // takes about a millisecond, beside the many a body of a megabyte or more takes to read and parse.
            if (self->request_.body.capacity() >= kLargeBody) {
                std::string().swap(self->request_.body);
                malloc_trim(0);
            }
            asio::post(self->socket_.get_executor(), [self, res = std::move(res)]() mutable { self->Answer(std::move(res)); });
        });
    }

    void Refuse(int status, const std::string& code, const std::string& message,
                std::vector<std::pair<std::string, std::string>> headers = {}, bool close = true) {
        FrontResponse res;
        res.status = status;
        res.body = ErrorBody(code, message);
        res.headers = std::move(headers);
        res.close = close;
        Answer(std::move(res));
    }

    void Answer(FrontResponse res) {
        if (shut_) {
            // The client left before its stream opened: the route still learns that it closed.
            if (res.open) res.open(shared_from_this());
            return;
        }
        if (server_->answerHook) server_->answerHook(res);
        if (res.open) return StartStream(std::move(res));
        // The head is written out here, in one piece, and goes out with the body in one send.
        bool hasBody = res.status != 304 && res.status != 204;
        bool keep = !res.close && parser_ && parser_->is_done() && parser_->keep_alive() &&
                    ++served_ < limits().requestsPerConnection;
        struct Out {
            std::string head, body;
        };
        auto out = std::make_shared<Out>();
        std::string& head = out->head;
        beast::string_view reason = http::obsolete_reason(http::status(res.status));
        head.reserve(128 + res.contentType.size() + 48 * res.headers.size());
        head += "HTTP/1.1 ";
        head += std::to_string(res.status);
        head += ' ';
        head.append(reason.data(), reason.size());
        head += "\r\n";
        for (auto& [k, v] : res.headers) {
            head += k;
            head += ": ";
            head += v;
            head += "\r\n";
        }
        if (hasBody) {
            head += "Content-Type: ";
            head += res.contentType;
            head += "\r\nContent-Length: ";
            head += std::to_string(res.body.size());
            head += "\r\n";
            out->body = std::move(res.body);
        }
        if (!keep) head += "Connection: close\r\n";
        head += "\r\n";
        Deadline(std::chrono::seconds(30));
        std::array<asio::const_buffer, 2> buffers{asio::buffer(out->head), asio::buffer(out->body)};
        asio::async_write(socket_, buffers, [self = shared_from_this(), out, keep](beast::error_code ec, std::size_t) {
            self->NoDeadline();
            if (ec) return self->Shut();
            if (keep) return self->ReadHeader();
            self->Linger();
        });
    }

    // The answer is out and the connection ends: what the client still sends is read and dropped for a moment,
    // so that closing with unread bytes does not reset the connection before the client has read the answer.
    void Linger() {
        beast::error_code ec;
        socket_.shutdown(tcp::socket::shutdown_send, ec);
        Deadline(std::chrono::seconds(2));
        Drain(0);
    }
    void Drain(std::size_t dropped) {
        socket_.async_read_some(asio::buffer(sink_), [self = shared_from_this(), dropped](beast::error_code ec, std::size_t n) {
            if (ec || dropped + n > (1u << 20)) return self->Shut();
            self->Drain(dropped + n);
        });
    }

    void StartStream(FrontResponse res) {
        streaming_ = true;
        open_ = true;
        ++server_->streams;
        NoDeadline();
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n";
        for (auto& [k, v] : res.headers) head += k + ": " + v + "\r\n";
        head += "Connection: close\r\n\r\n";
        Queue(std::make_shared<const std::string>(std::move(head)));
        res.open(shared_from_this());
        WatchForClose();
    }
    // A stream's client has nothing more to say: anything it sends is dropped, and its end closes the stream.
    void WatchForClose() {
        socket_.async_read_some(asio::buffer(sink_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->Shut();
            self->WatchForClose();
        });
    }
    void Queue(const std::shared_ptr<const std::string>& text) {
        if (shut_ || closing_) return;
        if (uncounted_ > 0) {
            --uncounted_;
            opening_ += text->size();
        } else {
            waiting_ += text->size();
            if (waiting_ > kMostWaiting) return Shut();
        }
        out_.push_back(text);
        if (!writing_) WriteNext();
    }
    void WriteNext() {
        writing_ = true;
        asio::async_write(socket_, asio::buffer(*out_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            std::size_t size = self->out_.front()->size(), fromOpening = std::min(size, self->opening_);
            self->opening_ -= fromOpening;
            self->waiting_ -= size - fromOpening;
            self->out_.pop_front();
            if (ec) return self->Shut();
            if (!self->out_.empty()) return self->WriteNext();
            self->writing_ = false;
            if (self->closing_) self->Shut();
        });
    }

    // A stream closed by the server: once what it was sent is out, or after a few seconds of a client that does
    // not read it.
    void Finish() {
        if (shut_ || closing_) return;
        if (!writing_) return Shut();
        closing_ = true;
        Deadline(std::chrono::seconds(5));
    }
    void Shut() {
        if (shut_) return;
        shut_ = true;
        beast::error_code ec;
        NoDeadline();
        armed_ = false;
        deadline_.cancel();  // its wait lets the connection go
        socket_.shutdown(tcp::socket::shutdown_both, ec);
        socket_.close(ec);
        if (streaming_) {
            open_ = false;
            --server_->streams;
            auto fns = std::move(onClose_);
            for (auto& fn : fns) fn();
        }
    }
};

void FrontServer::Impl::Accept(const std::shared_ptr<Impl>& self) {
    asio::io_context& loop = *loops[nextLoop++ % loops.size()];
    acceptor.async_accept(loop, [self](beast::error_code ec, tcp::socket socket) {
        if (!self->acceptor.is_open()) return;
        if (ec) {
            // Out of files or memory for a moment: accept again shortly rather than spin.
            auto timer = std::make_shared<asio::steady_timer>(*self->loops[0], std::chrono::milliseconds(50));
            timer->async_wait([self, timer](beast::error_code) { self->Accept(self); });
            return;
        }
        // The connection starts on its own loop, where all of its work runs.
        auto session = std::make_shared<Session>(self, std::move(socket));
        asio::post(session->Executor(), [session] { session->Start(); });
        self->Accept(self);
    });
}

FrontServer::FrontServer(ServerLimits limits) : impl_(std::make_shared<Impl>(limits)) {}

FrontServer::~FrontServer() {
    Stop();
    {
        std::unique_lock lock(impl_->m);
        impl_->stopped.wait(lock, [&] { return !impl_->running.load(); });
    }
    impl_->workers.join();
    for (auto& fn : impl_->atEnd) fn();
}

void FrontServer::AtEnd(std::function<void()> fn) { impl_->atEnd.push_back(std::move(fn)); }

const ServerLimits& FrontServer::limits() const { return impl_->limits; }

void FrontServer::Route(const std::string& method, const std::string& pattern, Handler handler) {
    Route(method, pattern, std::move(handler), {});
}

void FrontServer::Route(const std::string& method, const std::string& pattern, Handler handler, QuickHandler quick) {
    PathRoute r;
    r.method = method;
    std::size_t star = pattern.find('*');
    r.capture = star != std::string::npos;
    r.prefix = pattern.substr(0, star);
    if (r.capture) r.suffix = pattern.substr(star + 1);
    r.handler = std::move(handler);
    r.quick = std::move(quick);
    impl_->routes.push_back(std::move(r));
}

void FrontServer::SetHeaderCheck(std::function<bool(const FrontRequest&, FrontResponse&)> check) {
    impl_->headerCheck = std::move(check);
}
void FrontServer::SetBodyLimit(std::function<std::size_t(const FrontRequest&)> limit) {
    impl_->bodyLimit = std::move(limit);
}
void FrontServer::SetAnswerHook(std::function<void(FrontResponse&)> hook) { impl_->answerHook = std::move(hook); }

bool FrontServer::Bind(const std::string& host, int port) {
    beast::error_code ec;
    auto address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec || port < 0 || port > 65535) return false;
    tcp::endpoint at(address, std::uint16_t(port));
    auto& a = impl_->acceptor;
    if (a.is_open()) a.close(ec);
    a.open(at.protocol(), ec);
    if (ec) return false;
    // Only SO_REUSEADDR: a second server on a port in use fails to bind instead of sharing it.
    a.set_option(asio::socket_base::reuse_address(true), ec);
    a.bind(at, ec);
    if (!ec) a.listen(kBacklog, ec);
    if (ec) {
        a.close(ec);
        return false;
    }
    return true;
}

int FrontServer::BindAnyPort(const std::string& host) {
    if (!Bind(host, 0)) return 0;
    beast::error_code ec;
    auto at = impl_->acceptor.local_endpoint(ec);
    return ec ? 0 : at.port();
}

bool FrontServer::Run() {
    auto& s = *impl_;
    {
        std::lock_guard lock(s.m);
        if (!s.acceptor.is_open() || s.stopping) return false;
        s.running = true;
    }
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    for (auto& loop : s.loops) work.push_back(asio::make_work_guard(*loop));
    s.Accept(impl_);
    std::vector<std::thread> threads;
    for (auto& loop : s.loops) threads.emplace_back([&ioc = *loop] { ioc.run(); });
    {
        std::unique_lock lock(s.m);
        s.stopped.wait(lock, [&] { return s.stopping; });
    }
    // The closes Stop posted end every connection's work; what is still running after a moment is cut short.
    work.clear();
    auto allStopped = [&] {
        return std::all_of(s.loops.begin(), s.loops.end(), [](const auto& loop) { return loop->stopped(); });
    };
    for (auto until = Clock::now() + std::chrono::seconds(2); !allStopped() && Clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (auto& loop : s.loops) loop->stop();
    for (auto& t : threads) t.join();
    // What was cut short ends here, on closed sockets: its handlers let their connections go.
    for (int i = 0; i < 100; ++i) {
        std::size_t ran = 0;
        for (auto& loop : s.loops) {
            loop->restart();
            ran += loop->poll();
        }
        if (ran == 0) break;
    }
    {
        std::lock_guard lock(s.m);
        s.running = false;
    }
    s.stopped.notify_all();
    return true;
}

bool FrontServer::Running() const { return impl_->running; }

void FrontServer::Stop() {
    auto self = impl_;
    {
        std::lock_guard lock(self->m);
        if (self->stopping) return;
        self->stopping = true;
    }
    asio::post(*self->loops[0], [self] {
        beast::error_code ec;
        self->acceptor.close(ec);
        std::vector<std::shared_ptr<Session>> open;
        {
            std::lock_guard lock(self->m);
            for (auto& [p, w] : self->sessions)
                if (auto s = w.lock()) open.push_back(std::move(s));
        }
        for (auto& s : open) s->Cut();
    });
    self->stopped.notify_all();
}

std::size_t FrontServer::Connections() const {
    std::lock_guard lock(impl_->m);
    return impl_->sessions.size();
}

std::size_t FrontServer::Streams() const { return impl_->streams; }

}  // namespace platform
