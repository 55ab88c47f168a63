#pragma once
// HTTP requests off the main thread, over cpp-httplib: a request is handed to a worker and answered
// through a Task. Responses carry their status, headers (names in lower case) and body; a GET reports
// its download progress. While the connection is cut (Network::SetCut, the driver's `network off`) every
// request faults at once with kConnectionLost, as a lost connection would.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Task.h"

namespace platform {

/// The device's connection: a desktop always has one unless it is cut on purpose.
class Network {
public:
    static bool Reachable();
    static void SetCut(bool cut);
};

/// The error text of every request refused while the connection is cut.
inline constexpr const char* kConnectionLost = "unavailable: connection lost";

struct HttpRequest {
    std::string method = "GET";
    std::string url;  ///< "http://host:port/path?query" (https when the build has TLS)
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string contentType = "application/json";
    double timeoutSeconds = 10;
    std::size_t maxBytes = 32u << 20;  ///< a longer answer fails the request
};

struct HttpResponse {
    int status = 0;
    std::map<std::string, std::string> headers;  ///< lower-case names
    std::string body;

    bool ok() const { return status >= 200 && status < 300; }
    /// A header by name in any case; empty when absent.
    std::string Header(std::string name) const;
};

class Http {
public:
    /// Sends the request on a worker. The task completes with any HTTP answer (check `status`) and faults
    /// only when there is none: no connection, a refused or timed-out connection, a malformed URL.
    static Task<HttpResponse> Send(HttpRequest request);
    /// The same on the calling thread, blocking: true with `out` filled, or false with `error`.
    /// `progress` (may be null) receives 0..1 while a GET downloads.
    static bool Fetch(const HttpRequest& request, HttpResponse& out, std::string& error,
                      const std::function<void(float)>& progress = nullptr);
    /// A GET whose answer is a stream, on the calling thread: while the status is 2xx `onData` receives the body
    /// as it arrives, and ends the stream by answering false. `out` gets the status and headers (and the body of
    /// any other status). False with `error` when nothing was answered or the connection broke.
    static bool Stream(const HttpRequest& request, HttpResponse& out, std::string& error,
                       const std::function<bool(std::string_view)>& onData);
    static Task<HttpResponse> Get(std::string url) {
        HttpRequest r;
        r.url = std::move(url);
        return Send(std::move(r));
    }

    /// Splits "http://host:port/base" into the scheme-and-host part and the path part ("" when none).
    static std::pair<std::string, std::string> SplitUrl(const std::string& url);
    /// Percent-encodes everything but unreserved characters.
    static std::string Escape(std::string_view text);
};

}  // namespace platform
