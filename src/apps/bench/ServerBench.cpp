// The game server's figures: a player's 1 KB profile read and rewritten over HTTP on 1, 8 and 64 kept-alive
// connections at once, each connection a player of its own sending its next request as soon as the last is
// answered; 10,000 listeners open at once and a write reaching all of them; and 10,000 hostile requests, each
// of which must meet its refusal. The load comes from this process; the server is one in this process, set up
// as redoubt-server sets one up (for the profile figures without the request rates, which the load exceeds by
// design), or the one REDOUBT_BENCH_SERVER names (http://HOST:PORT), to compare with another build. The same
// profile load, from many players in turn, against two public redoubt-server processes on one PostgreSQL
// database and against one on SQLite is measured beside the figures those servers are held to.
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
#include <cerrno>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/epoll.h>
#include <sys/wait.h>
#include <thread>

#include "apps/bench/BenchProfile.h"
#include "apps/bench/HostileLoad.h"
#include "database/Database.h"
#include "engine/core/Version.h"
#include "platform/DatabaseService.h"
#include "platform/Identity.h"
#include "platform/LoopbackPort.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRun = std::chrono::seconds(3);

// The server under load: where it listens, and the one this process runs when no other is named.
struct BenchServer {
    std::string host = "127.0.0.1";
    int port = 0;
    std::unique_ptr<database::Database> db;
    std::unique_ptr<platform::FrontServer> http;
    std::thread thread;

    // Only an address: a server that runs elsewhere.
    BenchServer(std::string h, int p) : host(std::move(h)), port(p) {}
    // `rates`: the request rates of a public server; without them, the rest of its limits. `store`: a
    // PostgreSQL database to keep the tree in instead of a fresh SQLite file.
    explicit BenchServer(bool rates, const char* name, const std::string& store = {}) {
        if (const char* url = std::getenv("REDOUBT_BENCH_SERVER")) {
            std::string u = url;
            if (u.rfind("http://", 0) == 0) u = u.substr(7);
            std::size_t colon = u.rfind(':');
            host = u.substr(0, colon);
            port = colon == std::string::npos ? 80 : std::atoi(u.c_str() + colon + 1);
            return;
        }
        std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(dir);
        std::filesystem::path content = engine::BuiltContentDir() / "database";
        database::Database::Options o{dir / "db.sqlite", content / "rules.yaml", content / "seed.json"};
        o.readers = 8;
        o.store = store;
        auto opened = database::Database::Open(o);
        if (!opened) {
            fmt::print(stderr, "{}\n", opened.error().Text());
            std::abort();
        }
        db = std::move(*opened);
        platform::ServerLimits limits;
        platform::DatabaseServiceOptions so;
        if (!rates) {
            limits.addressRate = 0;
            so.playerRate = 0;
        }
        http = std::make_unique<platform::FrontServer>(limits);
        so.allowPlayer = platform::BanListAllows(*db);
        so.revokedBy = platform::kBanList;
        platform::MountDatabaseService(*http, *db, so);
        port = http->BindAnyPort(host);
        thread = std::thread([this] { http->Run(); });
        while (!http->Running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BenchServer() {
        if (!http) return;
        http->Stop();
        thread.join();
    }
};

BenchServer& Server() {
    static BenchServer server(false, "redoubt-bench-server");
    return server;
}

// A server with every limit of a public one, the request rates included.
BenchServer& PublicServer() {
    static BenchServer server(true, "redoubt-bench-public");
    return server;
}

// The same on the PostgreSQL database REDOUBT_BENCH_POSTGRES names; null without one.
BenchServer* PublicPostgresServer() {
    static std::unique_ptr<BenchServer> server = [] {
        const char* url = std::getenv("REDOUBT_BENCH_POSTGRES");
        return url ? std::make_unique<BenchServer>(true, "redoubt-bench-public-pg", url) : nullptr;
    }();
    return server.get();
}

// The loopback, for servers in processes of their own (each connection names its port).
BenchServer& Probe() {
    static BenchServer probe(std::string("127.0.0.1"), 0);
    return probe;
}

// One kept-alive connection of one player, speaking plain HTTP/1.1. The server closes a connection after a
// number of answers; the next request then opens a new one. Each connection comes from an address of its own of
// the loopback, since the server holds one address to a few connections.
class Connection {
public:
    // With a `stride`, each new connection comes from the address `stride` further on (of 50,000), so that a
    // load of many connections a second stays inside what a public server allows one address.
    Connection(const BenchServer& server, int n, int port = 0, int stride = 0)
        : server_(server), port_(port ? port : server.port), n_(n), stride_(stride) {}
    ~Connection() { Close(); }

    /// How many connections this one has opened, counting the one its next request opens.
    int Visits() const { return opens_ + (fd_ < 0 ? 1 : 0); }

    int fd() const { return fd_; }

    // Sends one request without waiting for its answer (opening a connection when none is open); false when
    // no connection takes it.
    bool Send(const std::string& request) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (fd_ < 0 && !Open()) return false;
            if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) return true;
            Close();
        }
        return false;
    }
    // Reads what has arrived of the answer to the request sent, without waiting: its status once whole (the
    // connection closed when the server said so), 0 while it is not, -1 when the connection ended first.
    int Poll() {
        char chunk[16384];
        for (;;) {
            ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                buffer_.append(chunk, std::size_t(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            bool close = false;
            int status = Parse(nullptr, close);
            Close();
            return status > 0 ? status : -1;
        }
        bool close = false;
        int status = Parse(nullptr, close);
        if (status != 0 && close) Close();
        return status;
    }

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
    int port_, n_, stride_;
    int opens_ = 0;
    int fd_ = -1;
    std::string buffer_;

    bool Open() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        if (server_.host == "127.0.0.1") {  // other addresses of the loopback to come from
            int at = (n_ + opens_ * stride_) % 50000;
            std::string from = fmt::format("127.0.{}.{}", 1 + at / 200, 2 + at % 200);
            inet_pton(AF_INET, from.c_str(), &a.sin_addr);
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
        ++opens_;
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
        for (;;) {
            int status = Parse(body, close);
            if (status != 0) return status;
            if (!Fill()) return -1;
        }
    }
    // The answer at the front of what was read: its status once it is whole (taken from the buffer), 0 while
    // it is not, -1 when it is not an answer.
    int Parse(std::string* body, bool& close) {
        std::size_t end = buffer_.find("\r\n\r\n");
        if (end == std::string::npos) return 0;
        std::string lower = buffer_.substr(0, end);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        std::size_t length = 0;
        if (auto at = lower.find("\r\ncontent-length:"); at != std::string::npos)
            length = std::strtoull(lower.c_str() + at + 17, nullptr, 10);
        if (buffer_.size() < end + 4 + length) return 0;
        close = lower.find("\r\nconnection: close") != std::string::npos;
        int status = end > 12 ? std::atoi(buffer_.c_str() + 9) : -1;
        if (body) *body = buffer_.substr(end + 4, length);
        buffer_.erase(0, end + 4 + length);
        return status;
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

// Processor seconds a process of this machine has used so far (user and system).
double ProcessCpuSeconds(pid_t pid) {
    std::ifstream in(fmt::format("/proc/{}/stat", pid));
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::atof(field.c_str());  // utime, stime
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// How the machine's cores are shared between the load and the servers in processes of their own: the load's
// threads on a few cores of their own (REDOUBT_BENCH_LOAD_CORES, by default a fifth of the cores this program
// may use, at least 2; 0 leaves everything unpinned), the servers on all the others, so that the figure is
// the servers' capacity and not the load's.
struct CoreSplit {
    std::vector<int> load, servers;

    static const CoreSplit& Get() {
        static const CoreSplit split = [] {
            CoreSplit c;
            cpu_set_t allowed;
            CPU_ZERO(&allowed);
            std::vector<int> all;
            if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
                for (int i = 0; i < CPU_SETSIZE; ++i)
                    if (CPU_ISSET(i, &allowed)) all.push_back(i);
            int n = int(all.size());
            int want = std::max(2, n / 5);
            if (const char* e = std::getenv("REDOUBT_BENCH_LOAD_CORES")) want = std::atoi(e);
            if (want <= 0 || want >= n) return c;  // unpinned
            c.load.assign(all.end() - want, all.end());
            c.servers.assign(all.begin(), all.end() - want);
            return c;
        }();
        return split;
    }
    bool Pinned() const { return !load.empty(); }
    static void Pin(const std::vector<int>& cores, pthread_t thread) {
        if (cores.empty()) return;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : cores) CPU_SET(c, &set);
        pthread_setaffinity_np(thread, sizeof set, &set);
    }
    static std::string Text(const std::vector<int>& cores) {
        if (cores.empty()) return "any core";
        return fmt::format("{} core{} ({}-{})", cores.size(), cores.size() == 1 ? "" : "s", cores.front(), cores.back());
    }
};

// What one load measured.
struct LoadFigures {
    double perSecond = 0, p50 = 0, p99 = 0, errors = 0, cores = 0, serverCores = 0;
    int threads = 0;
};

// The load's threads: each keeps its share of the connections busy, waiting on all of them at once (epoll), so
// that a few threads carry 64 connections without a thread and its wake-ups for each.
int LoadThreads(int connections, const std::vector<int>& cores) {
    int n = cores.empty() ? 4 : int(cores.size());
    if (const char* e = std::getenv("REDOUBT_BENCH_LOAD_THREADS")) n = std::max(1, std::atoi(e));
    return std::max(1, std::min(n, connections));
}

// Keeps `connections` connections busy reading (or rewriting) profiles for kRun, connection i on port
// ports[i % ports.size()], and reports requests a second, the 50th and 99th percentile and the errors. With as
// many players as connections, each connection is one player from one address throughout; with more, each
// new connection (the server closes one after a hundred answers) comes from an address of its own and
// speaks for the next player in turn, as a public server's many players would, inside its limits for one
// address and one player. `servers` are processes whose processor time is counted beside this one's. The load
// runs on `loadCores` (any core when empty).
LoadFigures RunLoad(benchmark::State& state, BenchServer& server, int connections, bool write, const std::vector<int>& ports,
                    int playerCount = 0, const std::vector<pid_t>& servers = {}, const std::vector<int>& loadCores = {}) {
    auto portOf = [&](int i) { return ports[std::size_t(i) % ports.size()]; };
    const int count = std::max(playerCount, connections);
    const int stride = count > connections ? connections : 0;
    std::vector<Player> players(static_cast<std::size_t>(count));
    std::atomic<bool> refused{false};
    {
        // Each player's profile, written once before the load (a few players at a time).
        std::vector<std::thread> makers;
        constexpr int kMakers = 8;
        for (int m = 0; m < kMakers; ++m)
            makers.emplace_back([&, m] {
                for (int i = m; i < count; i += kMakers) {
                    players[std::size_t(i)] = MakePlayer(i);
                    Connection c(server, i, portOf(i));
                    if (c.Ask(Request(server, players[std::size_t(i)], true, 0)) != 200) refused = true;
                }
            });
        for (auto& t : makers) t.join();
    }
    LoadFigures f;
    if (refused) {
        state.SkipWithError("the server refused a profile");
        return f;
    }
    std::vector<std::string> reads;
    for (const auto& p : players) reads.push_back(Request(server, p, false, 0));
    const int threadCount = LoadThreads(connections, loadCores);
    std::vector<std::vector<float>> latencies(static_cast<std::size_t>(threadCount));
    std::atomic<std::int64_t> errors{0};
    double seconds = 0, cpu = 0, serverCpu = 0;
    auto serversCpu = [&] {
        double sum = 0;
        for (pid_t pid : servers) sum += ProcessCpuSeconds(pid);
        return sum;
    };
    for (auto _ : state) {
        double cpu0 = ProcessCpuSeconds(), server0 = serversCpu();
        auto start = Clock::now(), until = start + kRun;
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([&, t] {
                struct Busy {
                    std::unique_ptr<Connection> c;
                    int i = 0, opened = 0, gold = 0;
                    bool retried = false;
                    Clock::time_point t0;
                    std::string request;
                };
                std::vector<Busy> mine;
                for (int i = t; i < connections; i += threadCount) {
                    Busy b;
                    b.c = std::make_unique<Connection>(server, i, portOf(i), stride);
                    b.i = i;
                    mine.push_back(std::move(b));
                }
                auto& lat = latencies[std::size_t(t)];
                lat.reserve(1 << 18);
                int ep = epoll_create1(EPOLL_CLOEXEC);
                // The next request of a connection, sent; the connection watched again when it is a new one.
                auto next = [&](Busy& b, bool again) {
                    if (!again) {
                        std::size_t who = std::size_t(b.i + (stride ? (b.c->Visits() - 1) * stride : 0)) % players.size();
                        b.request = write ? Request(server, players[who], true, ++b.gold) : reads[who];
                        b.retried = false;
                        b.t0 = Clock::now();
                    }
                    while (!b.c->Send(b.request)) {
                        ++errors;
                        if (Clock::now() >= until) return;
                    }
                    if (b.c->Visits() != b.opened) {
                        b.opened = b.c->Visits();
                        epoll_event e{};
                        e.events = EPOLLIN;
                        e.data.u32 = std::uint32_t(&b - mine.data());
                        epoll_ctl(ep, EPOLL_CTL_ADD, b.c->fd(), &e);
                    }
                };
                for (auto& b : mine) next(b, false);
                std::vector<epoll_event> ready(mine.size());
                while (Clock::now() < until) {
                    int n = epoll_wait(ep, ready.data(), int(ready.size()), 10);
                    for (int k = 0; k < n; ++k) {
                        Busy& b = mine[ready[std::size_t(k)].data.u32];
                        if (b.c->fd() < 0) continue;
                        int status = b.c->Poll();
                        if (status == 0) continue;
                        if (status < 0 && !b.retried) {
                            // The server closed the connection before answering: asked once more on a new one.
                            b.retried = true;
                            next(b, true);
                            continue;
                        }
                        lat.push_back(std::chrono::duration<float, std::milli>(Clock::now() - b.t0).count());
                        if (status != 200) ++errors;
                        next(b, false);
                    }
                }
                ::close(ep);
            });
            CoreSplit::Pin(loadCores, threads.back().native_handle());
        }
        for (auto& t : threads) t.join();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        cpu = ProcessCpuSeconds() - cpu0;
        serverCpu = serversCpu() - server0;
    }
    std::vector<float> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    f.perSecond = double(all.size()) / seconds;
    f.p50 = all.empty() ? 0 : all[all.size() / 2];
    f.p99 = all.empty() ? 0 : all[std::min(all.size() - 1, all.size() * 99 / 100)];
    f.errors = double(errors.load());
    f.cores = cpu / seconds;
    f.serverCores = serverCpu / seconds;
    f.threads = threadCount;
    state.counters["reqPerS"] = f.perSecond;
    state.counters["p50Ms"] = f.p50;
    state.counters["p99Ms"] = f.p99;
    state.counters["errors"] = f.errors;
    // Cores this process kept busy, server and load together when the server runs here.
    state.counters["cores"] = f.cores;
    state.counters["loadThreads"] = threadCount;
    if (!servers.empty()) state.counters["serverCores"] = f.serverCores;
    state.counters["bytes"] = double(BenchProfile(players[0].uid, 1).dump().size());
    return f;
}

// Arg 0: connections at once; arg 1: 1 to rewrite the profile with a new gold count, 0 to read it.
void BM_ServerProfile1KB(benchmark::State& state) {
    BenchServer& server = Server();
    RunLoad(state, server, int(state.range(0)), state.range(1) == 1, {server.port});
    // The figures of docs/server.md, by connections: reads and writes a second.
    const int connections = int(state.range(0));
    const bool write = state.range(1) == 1;
    const int floor = connections <= 1 ? (write ? 2400 : 4900) : connections <= 8 ? (write ? 5500 : 34000) : (write ? 5300 : 40000);
    state.SetLabel(fmt::format("goal: reqPerS no worse than {}", floor));
}
BENCHMARK(BM_ServerProfile1KB)
    ->ArgsProduct({{1, 8, 64}, {0, 1}})
    ->ArgNames({"connections", "write"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// redoubt-server processes as a public server runs (every limit of docs/server.md, the request rates
// included), from the folder of this program: two on one PostgreSQL database (REDOUBT_BENCH_POSTGRES names it,
// for instance one of tools/throwaway-postgres.sh), or one on SQLite, each in a fresh folder of its own.
struct ServerProcesses {
    std::vector<pid_t> pids;
    std::vector<int> ports;
    std::string error;

    ServerProcesses(int count, bool postgres) {
        const char* url = std::getenv("REDOUBT_BENCH_POSTGRES");
        if (postgres && !url) {
            error = "REDOUBT_BENCH_POSTGRES names no PostgreSQL database";
            return;
        }
        std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
        std::filesystem::path program = self.parent_path() / "redoubt-server";
        for (int i = 0; i < count; ++i) {
            int port = UnusedLoopbackPort();
            auto dir = std::filesystem::temp_directory_path() / fmt::format("redoubt-bench-{}{}", postgres ? "pg" : "sqlite", i);
            std::filesystem::remove_all(dir);
            std::string dirText = dir.string(), portText = std::to_string(port);
            std::vector<const char*> args{program.c_str(), "--data", dirText.c_str(), "--port", portText.c_str(),
                                          "--content", engine::BuiltContentDir().c_str()};
            if (postgres) args.insert(args.end(), {"--store", url});
            args.push_back(nullptr);
            pid_t pid = ::fork();
            if (pid == 0) {
                CoreSplit::Pin(CoreSplit::Get().servers, pthread_self());
                // The servers' log goes to the file REDOUBT_BENCH_SERVER_LOG names, if any.
                const char* log = std::getenv("REDOUBT_BENCH_SERVER_LOG");
                ::freopen(log ? log : "/dev/null", "a", stdout);
                ::execv(program.c_str(), const_cast<char* const*>(args.data()));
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
    ~ServerProcesses() {
        for (pid_t pid : pids) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// Players of the load on public servers: enough that none of them, and no address, goes past its rate.
constexpr int kPublicPlayers = 8192;

// How fast the servers' cores are just now: the milliseconds a fixed piece of a server's own work takes (2,000
// profiles parsed from their text and written out again) on one thread of those cores, the median of the last
// three of five (the first wake the core from its rest).
// The cores here are shared with other machines' work, and every figure of a load moves with this one, so
// figures taken at different times compare by it.
double ReferenceWorkMs(const std::vector<int>& cores) {
    double ms = 0;
    std::thread worker([&] {
        CoreSplit::Pin(cores, pthread_self());
        const std::string text = BenchProfile("reference", 1).dump();
        std::vector<double> runs;
        std::size_t sink = 0;
        for (int run = 0; run < 5; ++run) {
            auto t0 = Clock::now();
            for (int i = 0; i < 2000; ++i) {
                auto v = database::ParseJson(text);
                if (v) sink += v->dump().size();
            }
            if (run >= 2) runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        std::sort(runs.begin(), runs.end());
        ms = sink > 0 ? runs[1] : 0;
    });
    worker.join();
    return ms;
}

// The same load on public servers, beside the figures they are held to: 64 or 128 connections (arg 0), reading
// (arg 1 = 0) or rewriting (1) a 1 KB profile of 8,192 players in turn, on two redoubt-server processes of
// one PostgreSQL database (arg 2 = 1) or on one of SQLite (0).
void BM_ServerPublicProcesses(benchmark::State& state) {
    const bool write = state.range(1) == 1, postgres = state.range(2) == 1;
    static std::unique_ptr<ServerProcesses> pg, sqlite;
    auto& held = postgres ? pg : sqlite;
    if (!held) held = std::make_unique<ServerProcesses>(postgres ? 2 : 1, postgres);
    if (!held->error.empty()) return state.SkipWithError(held->error.c_str());
    const double target = write ? 10000 : 100000;
    state.SetLabel(fmt::format("{}; target: {} {}/s, p99 under 20 ms", postgres ? "two servers on PostgreSQL" : "one server on SQLite",
                               target, write ? "writes" : "reads"));
    const CoreSplit& cores = CoreSplit::Get();
    const double before = ReferenceWorkMs(cores.servers);
    LoadFigures f = RunLoad(state, Probe(), int(state.range(0)), write, held->ports, kPublicPlayers, held->pids, cores.load);
    const double after = ReferenceWorkMs(cores.servers);
    state.counters["referenceMs"] = (before + after) / 2;
    fmt::print("{}, {} connections, {}: {:.0f} a second (target {:.0f}), p99 {:.1f} ms (target under 20 ms), {} "
               "errors; the servers had {} and used {:.1f} cores, the load {} threads on {} and used {:.1f}; the "
               "reference work took {:.0f} ms before and {:.0f} ms after on the servers' cores\n",
               postgres ? "two servers on PostgreSQL" : "one server on SQLite", state.range(0), write ? "writes" : "reads",
               f.perSecond, target, f.p99, f.errors, CoreSplit::Text(cores.servers), f.serverCores, f.threads,
               CoreSplit::Text(cores.load), f.cores, before, after);
}
BENCHMARK(BM_ServerPublicProcesses)
    ->ArgsProduct({{64, 128}, {0, 1}, {1, 0}})
    ->ArgNames({"connections", "write", "postgres"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// ---- listeners ----

// This process's limit of open files, raised towards `want` as far as it may go; what it is after.
std::size_t RaiseOpenFiles(std::size_t want) {
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    if (r.rlim_cur < want) {
        rlimit more{want, std::max<rlim_t>(r.rlim_max, want)};
        if (setrlimit(RLIMIT_NOFILE, &more) != 0) {
            more = {r.rlim_max, r.rlim_max};
            setrlimit(RLIMIT_NOFILE, &more);
        }
        getrlimit(RLIMIT_NOFILE, &r);
    }
    return std::size_t(r.rlim_cur);
}

// A figure of /proc/self/status ("VmRSS", "Threads"), in its own unit.
double ProcStatus(const std::string& field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1);
    return 0;
}

// Listeners of one node, each an event stream of its own from an address of the loopback, read on one thread.
class Listeners {
public:
    ~Listeners() {
        for (auto& l : open_) ::close(l.fd);
        if (epoll_ >= 0) ::close(epoll_);
    }
    // Connects `n` listeners of `path`, `perAddress` from each address and `perPlayer` for each of `players`.
    bool Open(const BenchServer& server, const std::string& path, int n, int perAddress, int perPlayer,
              const std::vector<Player>& players) {
        epoll_ = epoll_create1(0);
        for (int i = 0; i < n; ++i) {
            const Player& player = players[std::size_t(i / perPlayer) % players.size()];
            int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            if (fd < 0) return false;
            sockaddr_in a{};
            a.sin_family = AF_INET;
            inet_pton(AF_INET, fmt::format("127.3.{}.{}", 1 + i / perAddress / 250, 1 + i / perAddress % 250).c_str(), &a.sin_addr);
            ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
            a.sin_port = htons(std::uint16_t(server.port));
            inet_pton(AF_INET, server.host.c_str(), &a.sin_addr);
            std::string request = fmt::format(
                "GET /db/{}.json HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\nAuthorization: Bearer {}\r\n\r\n", path,
                player.token);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
                ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
                ::close(fd);
                return false;
            }
            epoll_event e{};
            e.events = EPOLLIN;
            e.data.u32 = std::uint32_t(open_.size());
            epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
            open_.push_back({fd, {}, false});
        }
        return true;
    }
    // Reads until every listener has received `text` (after the last call), or `ms` pass; how many have.
    int Until(const std::string& text, int ms) {
        int reached = 0;
        for (auto& l : open_) l.reached = false;
        auto until = Clock::now() + std::chrono::milliseconds(ms);
        std::vector<epoll_event> ready(1024);
        while (reached < int(open_.size()) && Clock::now() < until) {
            int n = epoll_wait(epoll_, ready.data(), int(ready.size()), 20);
            for (int i = 0; i < n; ++i) {
                Listener& l = open_[ready[std::size_t(i)].data.u32];
                char chunk[65536];
                ssize_t got = ::recv(l.fd, chunk, sizeof chunk, MSG_DONTWAIT);
                if (got <= 0) continue;
                l.tail.append(chunk, std::size_t(got));
                if (!l.reached && l.tail.find(text) != std::string::npos) {
                    l.reached = true;
                    ++reached;
                }
                if (l.tail.size() > text.size()) l.tail.erase(0, l.tail.size() - text.size());
            }
        }
        return reached;
    }
    std::size_t size() const { return open_.size(); }

private:
    struct Listener {
        int fd;
        std::string tail;  // the last bytes read, enough to find a text split between reads
        bool reached;
    };
    int epoll_ = -1;
    std::vector<Listener> open_;
};

// A line through a pipe, and one read back.
void SayLine(int fd, const std::string& line) { (void)!::write(fd, (line + "\n").data(), line.size() + 1); }
std::string ReadLine(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

// The listeners' side of the load, in a process of its own (its own limit of open files): opens them, says how
// many opened and in how long, then for each text it is told waits until every listener has it and says how
// many did.
[[noreturn]] void ListenerProcess(const BenchServer& server, int n, const std::vector<Player>& players, int in, int out) {
    RaiseOpenFiles(std::size_t(n) + 256);
    Listeners listeners;
    auto start = Clock::now();
    // 250 streams an address and 16 a player: inside the limits of a public server.
    bool connected = listeners.Open(server, "Chat/bench", n, 250, 16, players);
    int opened = connected ? listeners.Until("event: value", 60000) : 0;
    SayLine(out, fmt::format("{} {}", opened, std::chrono::duration<double>(Clock::now() - start).count()));
    for (std::string mark; !(mark = ReadLine(in)).empty();) {
        SayLine(out, "ready");
        SayLine(out, std::to_string(listeners.Until(mark, 10000)));
    }
    _exit(0);
}

// 10,000 listeners of one chat room open on one server, and messages written to the room: the time from each
// write to the moment the last listener has it. Target: within 1 s. The listeners are another process, so that
// each side holds its own 10,000 sockets. Arg 0: the server on SQLite (0) or on PostgreSQL (1), where the
// write reaches the listeners through the database's feed.
void BM_ServerListeners10k(benchmark::State& state) {
    constexpr int kListeners = 10000, kWrites = 5;
    const bool postgres = state.range(0) == 1;
    BenchServer* chosen = postgres ? PublicPostgresServer() : &PublicServer();
    if (!chosen) return state.SkipWithError("REDOUBT_BENCH_POSTGRES names no PostgreSQL database");
    BenchServer& server = *chosen;
    if (!server.db) return state.SkipWithError("the write is made in this process: not with REDOUBT_BENCH_SERVER");
    std::size_t files = RaiseOpenFiles(kListeners + 1024);
    if (files < kListeners + 256)
        return state.SkipWithError(fmt::format("{} open files allowed; 10,000 streams need more", files).c_str());
    auto op = database::Auth::Operator();
    auto message = [](const std::string& text) { return database::Value{{"message", text}, {"sender", "bench"}}; };
    if (server.db->Set(op, "Chat/bench", {{"m0", message("first")}})) return state.SkipWithError("cannot seed the room");
    std::vector<Player> players;
    for (int i = 0; i < kListeners / 16 + 1; ++i) players.push_back(MakePlayer(1000 + i));
    double openSeconds = 0, worst = 0, median = 0, threads = 0, rss = 0;
    int opened = 0, reachedAll = 0;
    std::size_t streams = 0;
    for (auto _ : state) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return state.SkipWithError("no pipe");
        pid_t child = fork();
        if (child == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            ListenerProcess(server, kListeners, players, toChild[0], fromChild[1]);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        std::string first = ReadLine(fromChild[0]);
        opened = std::atoi(first.c_str());
        openSeconds = std::atof(first.c_str() + first.find(' ') + 1);
        std::vector<double> took;
        for (int w = 1; w <= kWrites && opened > 0; ++w) {
            std::string mark = fmt::format("mark-{}-{}", w, std::time(nullptr));
            SayLine(toChild[1], mark);
            ReadLine(fromChild[0]);  // the listeners look for it
            auto t0 = Clock::now();
            if (server.db->Set(op, fmt::format("Chat/bench/m{}", w), message(mark))) break;
            int reached = std::atoi(ReadLine(fromChild[0]).c_str());
            took.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (reached == kListeners) ++reachedAll;
        }
        threads = ProcStatus("Threads");
        rss = ProcStatus("VmRSS") / 1024;
        streams = server.http->Streams();
        ::close(toChild[1]);
        waitpid(child, nullptr, 0);
        ::close(fromChild[0]);
        if (took.empty()) return state.SkipWithError("no write reached the listeners");
        std::sort(took.begin(), took.end());
        worst = took.back();
        median = took[took.size() / 2];
    }
    state.counters["listeners"] = opened;
    state.counters["openS"] = openSeconds;
    state.counters["reachAllMsP50"] = median;
    state.counters["reachAllMsMax"] = worst;
    state.counters["writesReachingAll"] = reachedAll;
    state.counters["serverStreams"] = double(streams);
    state.counters["serverThreads"] = threads;
    state.counters["serverRssMB"] = rss;
    fmt::print("listeners on {}: {} of {} open in {:.1f} s; a write reached all of them in {:.0f} ms (worst {:.0f} ms, "
               "target 1000 ms), {} of {} writes reached every one; the server's process: {} streams, {} threads, {:.0f} MB\n",
               postgres ? "PostgreSQL" : "SQLite", opened, kListeners, openSeconds, median, worst, reachedAll, kWrites,
               streams, threads, rss);
    state.SetLabel("goal: reachAllMsMax < 1000, every write reaching every listener");
}
BENCHMARK(BM_ServerListeners10k)->Arg(0)->Arg(1)->ArgName("postgres")->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// ---- hostile requests ----

// 10,000 hostile requests of every kind against a public server, with 100 clients that never finish a request
// beside them: each must meet its own refusal, none is allowed, and the server still answers after. The load runs
// three times: the first rounds settle what the server keeps (its allocator's free memory among it, a share of
// each 10 MB body for each thread that read one); the last must not grow it.
void BM_ServerHostile10k(benchmark::State& state) {
    BenchServer& server = PublicServer();
    if (!server.db) return state.SkipWithError("the ban is written in this process: not with REDOUBT_BENCH_SERVER");
    RaiseOpenFiles(4096);
    auto cast = hostile::Cast::Make(std::filesystem::temp_directory_path() / "redoubt-bench-hostile", 100);
    if (server.db->Set(database::Auth::Operator(), "PlayerBanned/" + cast.bannedUid, true))
        return state.SkipWithError("cannot ban");
    auto cases = hostile::Catalogue(cast, 500, 20, 300);
    int sent = 0, right = 0, allowed = 0, otherwise = 0, slowCut = 0;
    double seconds = 0;
    std::vector<double> rss{ProcStatus("VmRSS") / 1024};
    hostile::Flood flood, playerFlood;
    int listenersOpen = 0, listenersRefused = 0;
    bool alive = true;
    std::map<std::string, hostile::Tally> tallies;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            auto start = Clock::now();
            std::vector<std::unique_ptr<hostile::Raw>> slow;
            for (int i = 0; i < 100; ++i) {
                slow.push_back(std::make_unique<hostile::Raw>(server.host, server.port, fmt::format("127.4.{}.{}", round, 1 + i)));
                slow.back()->Send("GET /db/Version.json HTTP/1.1\r\nHost: x\r\nX-Never: ");
            }
            // Each round from addresses of its own, so that the first round's floods leave the second's rates whole.
            for (auto& c : cases) c.from[4] = char('1' + round);  // 127.1x..., 127.2x..., 127.3x...
            tallies = hostile::Run(server.host, server.port, cases, 8);
            std::string at = fmt::format("127.5.{}.", round);
            flood = hostile::FloodFrom(server.host, server.port, at + "1", "", 600);
            playerFlood = hostile::FloodFrom(server.host, server.port, at + "2", cast.players[1 + round].second, 300);
            listenersOpen = listenersRefused = slowCut = 0;
            {
                std::vector<std::unique_ptr<hostile::Raw>> streams;
                for (int i = 0; i < 40; ++i) {
                    streams.push_back(std::make_unique<hostile::Raw>(server.host, server.port, at + "3"));
                    streams.back()->Send(hostile::Get("/db/Version.json", cast.players[10 + round].second, "Accept: text/event-stream\r\n"));
                    hostile::Answer a = streams.back()->Read(3000);
                    if (a.status == 200) ++listenersOpen;
                    else if (a.status == 429 && a.code == "too_many_listeners") ++listenersRefused;
                }
            }
            for (auto& c : slow)
                if (hostile::Answer a = c->Read(15000); a.status == 408 && a.code == "timeout") ++slowCut;
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            hostile::Raw check(server.host, server.port, at + "9");
            check.Send(hostile::Get("/"));
            alive = alive && check.Read(5000).status == 200;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the streams above have closed
            rss.push_back(ProcStatus("VmRSS") / 1024);
        }
    }
    for (auto& [kind, t] : tallies) {
        sent += t.sent;
        right += t.refusedRight;
        allowed += t.allowed;
        otherwise += t.otherwise;
        if (t.refusedRight != t.sent) fmt::print("  {}: {} of {} refused as they should be; first otherwise: {}\n", kind,
                                                 t.refusedRight, t.sent, t.sample);
    }
    int total = sent + 600 + 300 + 40 + 100;
    state.counters["requests"] = total;
    state.counters["refusedRight"] = right;
    state.counters["allowed"] = allowed;
    state.counters["otherwise"] = otherwise;
    state.counters["floodLimited"] = flood.limited + playerFlood.limited;
    state.counters["slowCut"] = slowCut;
    state.counters["alive"] = alive;
    state.counters["rssGrowthMB"] = rss[3] - rss[2];
    fmt::print("hostile, each round: {} requests in {:.1f} s; {} of {} single ones refused with their code (target all), "
               "{} allowed (target 0); floods: an address served {} of 600 and refused {} as rate_limited, a player "
               "served {} of 300 and refused {}; listeners of one player: {} open, {} refused (cap 32); slow clients "
               "cut: {} of 100; the server answers after: {}; this process's memory {:.0f} MB before, {:.0f}, {:.0f} and "
               "{:.0f} MB after each round (target: no growth in the last)\n",
               total, seconds, right, sent, allowed, flood.served, flood.limited, playerFlood.served, playerFlood.limited,
               listenersOpen, listenersRefused, slowCut, alive ? "yes" : "NO", rss[0], rss[1], rss[2], rss[3]);
    state.SetLabel("goal: every single request refused with its code, allowed 0, rssGrowthMB 0 in the last round");
}
BENCHMARK(BM_ServerHostile10k)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
