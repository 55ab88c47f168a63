// The game server's figures: a player's 1 KB profile read and rewritten over HTTP on 1, 8 and 64 kept-alive
// connections at once, each connection a player of its own sending its next request as soon as the last is
// answered. The load comes from this process; the server is one in this process, set up as redoubt-server
// sets one up, or the one REDOUBT_BENCH_SERVER names (http://HOST:PORT), to compare with another build. The
// same load against two redoubt-server processes on one PostgreSQL database is measured beside the goals
// those servers are held to.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "apps/bench/BenchProfile.h"
#include "database/Database.h"
#include "engine/core/Version.h"
#include "platform/DatabaseService.h"
#include "platform/Identity.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRun = std::chrono::seconds(3);

// The server under load: where it listens, and the one this process runs when no other is named.
struct BenchServer {
    std::string host = "127.0.0.1";
    int port = 0;
    std::unique_ptr<database::Database> db;
    std::unique_ptr<platform::LimitedServer> http;
    std::shared_ptr<std::atomic<bool>> closing = std::make_shared<std::atomic<bool>>(false);
    std::thread thread;

    // Only an address: a server that runs elsewhere.
    BenchServer(std::string h, int p) : host(std::move(h)), port(p) {}
    BenchServer() {
        if (const char* url = std::getenv("REDOUBT_BENCH_SERVER")) {
            std::string u = url;
            if (u.rfind("http://", 0) == 0) u = u.substr(7);
            std::size_t colon = u.rfind(':');
            host = u.substr(0, colon);
            port = colon == std::string::npos ? 80 : std::atoi(u.c_str() + colon + 1);
            return;
        }
        std::filesystem::path dir = std::filesystem::temp_directory_path() / "redoubt-bench-server";
        std::filesystem::remove_all(dir);
        std::filesystem::path content = engine::BuiltContentDir() / "database";
        database::Database::Options o{dir / "db.sqlite", content / "rules.yaml", content / "seed.json"};
        o.readers = 8;
        auto opened = database::Database::Open(o);
        if (!opened) {
            fmt::print(stderr, "{}\n", opened.error().Text());
            std::abort();
        }
        db = std::move(*opened);
        http = std::make_unique<platform::LimitedServer>();
        platform::DatabaseServiceOptions so;
        so.allowPlayer = platform::BanListAllows(*db);
        so.closing = closing;
        platform::MountDatabaseService(*http, *db, so);
        port = http->bind_to_any_port(host);
        thread = std::thread([this] { http->listen_after_bind(); });
        while (!http->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BenchServer() {
        if (!http) return;
        closing->store(true);
        http->stop();
        thread.join();
    }
};

BenchServer& Server() {
    static BenchServer server;
    return server;
}

// The loopback, for servers in processes of their own (each connection names its port).
BenchServer& Probe() {
    static BenchServer probe("127.0.0.1", 0);
    return probe;
}

// One kept-alive connection of one player, speaking plain HTTP/1.1. The server closes a connection after a
// few answers; the next request then opens a new one. Each connection comes from an address of its own of
// the loopback, since the server holds one address to a few connections.
class Connection {
public:
    Connection(const BenchServer& server, int n, int port = 0)
        : server_(server), port_(port ? port : server.port), from_(fmt::format("127.0.{}.{}", 1 + n / 200, 2 + n % 200)) {}
    ~Connection() { Close(); }

    // Sends one request and reads its answer; the answer's status, or -1 when the connection failed.
    int Ask(const std::string& request, std::string* body = nullptr) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (fd_ < 0 && !Open()) return -1;
            if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
                bool close = false;
                int status = Answer(body, close);
                if (close || status < 0) Close();
                if (status >= 0) return status;
            } else {
                Close();
            }
        }
        return -1;
    }

private:
    const BenchServer& server_;
    int port_;
    std::string from_;
    int fd_ = -1;
    std::string buffer_;

    bool Open() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        if (server_.host == "127.0.0.1") {  // other addresses of the loopback to come from
            inet_pton(AF_INET, from_.c_str(), &a.sin_addr);
            ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
        int yes = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        a.sin_port = htons(std::uint16_t(port_));
        if (inet_pton(AF_INET, server_.host.c_str(), &a.sin_addr) != 1 ||
            ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            Close();
            return false;
        }
        buffer_.clear();
        return true;
    }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool Fill() {
        char chunk[16384];
        ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer_.append(chunk, std::size_t(n));
        return true;
    }
    int Answer(std::string* body, bool& close) {
        std::size_t end;
        while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
            if (!Fill()) return -1;
        std::string head = buffer_.substr(0, end);
        buffer_.erase(0, end + 4);
        std::string lower = head;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        std::size_t length = 0;
        if (auto at = lower.find("\r\ncontent-length:"); at != std::string::npos)
            length = std::strtoull(lower.c_str() + at + 17, nullptr, 10);
        close = lower.find("\r\nconnection: close") != std::string::npos;
        while (buffer_.size() < length)
            if (!Fill()) return -1;
        if (body) *body = buffer_.substr(0, length);
        buffer_.erase(0, length);
        return head.size() > 12 ? std::atoi(head.c_str() + 9) : -1;
    }
};

// A player of the load: its identity, token and profile.
struct Player {
    std::string uid, token;
};

Player MakePlayer(int n) {
    auto dir = std::filesystem::temp_directory_path() / "redoubt-bench-players" / std::to_string(n);
    auto id = platform::Identity::LoadOrCreate(dir);
    if (!id) std::abort();
    return {id->id(), id->Token(std::time(nullptr))};
}

std::string Request(const BenchServer& s, const Player& p, bool write, std::int64_t gold) {
    std::string path = "/db/Profile/" + p.uid + ".json";
    std::string head = fmt::format("{} {} HTTP/1.1\r\nHost: {}:{}\r\nAuthorization: Bearer {}\r\n", write ? "PUT" : "GET",
                                   path, s.host, s.port, p.token);
    if (!write) return head + "\r\n";
    std::string body = BenchProfile(p.uid, gold).dump();
    return head + fmt::format("Content-Type: application/json\r\nContent-Length: {}\r\n\r\n", body.size()) + body;
}

double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Keeps `connections` players busy reading (or rewriting) their profiles for kRun, connection i on port
// ports[i % ports.size()], and reports requests a second, the 50th and 99th percentile and the errors.
void RunLoad(benchmark::State& state, BenchServer& server, int connections, bool write, const std::vector<int>& ports) {
    auto portOf = [&](int i) { return ports[std::size_t(i) % ports.size()]; };
    std::vector<Player> players;
    for (int i = 0; i < connections; ++i) {
        players.push_back(MakePlayer(i));
        Connection c(server, i, portOf(i));
        if (c.Ask(Request(server, players.back(), true, 0)) != 200) {
            state.SkipWithError("the server refused a profile");
            return;
        }
    }
    std::vector<std::vector<float>> latencies(static_cast<std::size_t>(connections));
    std::atomic<std::int64_t> errors{0};
    double seconds = 0, cpu = 0;
    for (auto _ : state) {
        double cpu0 = ProcessCpuSeconds();
        auto start = Clock::now(), until = start + kRun;
        std::vector<std::thread> threads;
        for (int i = 0; i < connections; ++i)
            threads.emplace_back([&, i] {
                Connection c(server, i, portOf(i));
                auto& mine = latencies[std::size_t(i)];
                std::string read = Request(server, players[std::size_t(i)], false, 0);
                for (std::int64_t gold = 1; Clock::now() < until; ++gold) {
                    std::string req = write ? Request(server, players[std::size_t(i)], true, gold) : read;
                    auto t0 = Clock::now();
                    int status = c.Ask(req);
                    mine.push_back(std::chrono::duration<float, std::milli>(Clock::now() - t0).count());
                    if (status != 200) ++errors;
                }
            });
        for (auto& t : threads) t.join();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        cpu = ProcessCpuSeconds() - cpu0;
    }
    std::vector<float> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    state.counters["reqPerS"] = double(all.size()) / seconds;
    state.counters["p50Ms"] = all.empty() ? 0 : all[all.size() / 2];
    state.counters["p99Ms"] = all.empty() ? 0 : all[std::min(all.size() - 1, all.size() * 99 / 100)];
    state.counters["errors"] = double(errors.load());
    // Cores this process kept busy, server and load together when the server runs here.
    state.counters["cores"] = cpu / seconds;
    state.counters["bytes"] = double(BenchProfile(players[0].uid, 1).dump().size());
}

// Arg 0: connections at once; arg 1: 1 to rewrite the profile with a new gold count, 0 to read it.
void BM_ServerProfile1KB(benchmark::State& state) {
    BenchServer& server = Server();
    RunLoad(state, server, int(state.range(0)), state.range(1) == 1, {server.port});
}
BENCHMARK(BM_ServerProfile1KB)
    ->ArgsProduct({{1, 8, 64}, {0, 1}})
    ->ArgNames({"connections", "write"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// Two redoubt-server processes on one PostgreSQL database (REDOUBT_BENCH_POSTGRES names it, for instance one
// of tools/throwaway-postgres.sh), the connections shared out between them, beside the goals the servers are
// held to. Each server runs as redoubt-server runs it, from the folder of this program.
struct PostgresServers {
    std::vector<pid_t> pids;
    std::vector<int> ports;
    std::string error;

    PostgresServers() {
        const char* url = std::getenv("REDOUBT_BENCH_POSTGRES");
        if (!url) {
            error = "REDOUBT_BENCH_POSTGRES names no PostgreSQL database";
            return;
        }
        std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
        std::filesystem::path program = self.parent_path() / "redoubt-server";
        for (int i = 0; i < 2; ++i) {
            int port = FreePort();
            std::string dir = (std::filesystem::temp_directory_path() / fmt::format("redoubt-bench-pg{}", i)).string();
            std::string portText = std::to_string(port);
            pid_t pid = ::fork();
            if (pid == 0) {
                ::freopen("/dev/null", "w", stdout);
                ::execl(program.c_str(), program.c_str(), "--data", dir.c_str(), "--port", portText.c_str(), "--store",
                        url, "--content", engine::BuiltContentDir().c_str(), static_cast<char*>(nullptr));
                ::_exit(127);
            }
            pids.push_back(pid);
            ports.push_back(port);
        }
        for (int port : ports) {
            bool up = false;
            for (int t = 0; t < 200 && !up; ++t) {
                Connection c(Probe(), 0, port);
                up = c.Ask("GET / HTTP/1.1\r\nHost: x\r\n\r\n") == 200;
                if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (!up) error = fmt::format("the server on port {} did not start", port);
        }
    }
    ~PostgresServers() {
        for (pid_t pid : pids) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    static int FreePort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        ::close(fd);
        return ntohs(a.sin_port);
    }
};

void BM_ServerPostgresTwoProcesses(benchmark::State& state) {
    static PostgresServers servers;
    if (!servers.error.empty()) {
        state.SkipWithError(servers.error.c_str());
        return;
    }
    const bool write = state.range(1) == 1;
    state.SetLabel(write ? "goal: 10000 writes/s, p99 under 20 ms" : "goal: 100000 reads/s, p99 under 20 ms");
    RunLoad(state, Probe(), int(state.range(0)), write, servers.ports);
}
BENCHMARK(BM_ServerPostgresTwoProcesses)
    ->ArgsProduct({{64}, {0, 1}})
    ->ArgNames({"connections", "write"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
