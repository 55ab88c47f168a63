#include "database/postgres/Connection.h"

#include <poll.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

namespace database::postgres {

namespace {
std::string StatementName(int i) { return "s" + std::to_string(i); }

std::string Reason(PGconn* c, PGresult* r) {
    std::string why = r ? PQresultErrorMessage(r) : "";
    if (why.empty() && c) why = PQerrorMessage(c);
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    return why;
}
}  // namespace

Use& Use::Leaf(int, const Value& v) {
    const Statement& st = kSql[s_];
    std::optional<std::string> num, dbl, txt;
    if (v.is_number_float()) {
        // The shortest text that reads back as this double: its decimal orders as the double does.
        double d = v.get<double>();
        num = v.dump();
        dbl = d == 0 && std::signbit(d) ? "2" : "1";
    } else if (v.is_number()) {
        num = std::to_string(v.get<std::int64_t>());
        dbl = "0";
    } else if (v.is_string()) {
        txt = v.get_ref<const std::string&>();
    }
    if (st.num) Slot(st.num) = std::move(num);
    if (st.dbl) Slot(st.dbl) = std::move(dbl);
    if (st.txt) Slot(st.txt) = std::move(txt);
    return *this;
}

namespace {
// Statements that only write: nothing of their answer is needed but whether they failed.
bool OnlyWrites(S s) {
    static const auto kWrites = [] {
        std::array<bool, kStatementCount> out{};
        for (int i = 0; i < kStatementCount; ++i) {
            std::string_view sql = kSql[i].sql;
            out[std::size_t(i)] = (sql.starts_with("INSERT") || sql.starts_with("UPDATE") || sql.starts_with("DELETE")) &&
                                  sql.find("RETURNING") == std::string_view::npos;
        }
        return out;
    }();
    return kWrites[std::size_t(s)];
}
}  // namespace

int Use::Step() {
    if (sent_) return SQLITE_DONE;
    if (!r_ && c_.hold) {
        // Nothing goes out: a write is kept to be sent later, anything else is a statement the caller needs now.
        bool text = std::any_of(params_.begin(), params_.end(),
                                [](const auto& p) { return p && p->find('\0') != std::string::npos; });
        // Only a gathered statement takes its version in the database; a position made from the version needs
        // the number itself.
        const Statement& st = kSql[s_];
        auto placeholder = [&](int slot) {
            return slot && std::size_t(slot) <= params_.size() && params_[std::size_t(slot) - 1] &&
                   params_[std::size_t(slot) - 1]->starts_with('-');
        };
        if (!OnlyWrites(s_) || text || (placeholder(st.version) && !Connection::Gathers(s_)) || placeholder(st.pos)) {
            c_.heldMissed = true;
            c_.error = "the write needs the database";
            return SQLITE_ERROR;
        }
        c_.held.push_back({s_, c_.holdFor, params_});
        sent_ = true;
        return SQLITE_DONE;
    }
    if (!r_) {
        if (c_.Broken()) {
            c_.error = "the connection to the database is lost";
            return SQLITE_ERROR;
        }
        bool ahead = c_.deferWrites && OnlyWrites(s_);
        // What was sent ahead is answered before anything that must wait for its own answer (a rollback goes
        // out whatever they answered).
        if (!ahead && c_.Settle("writing") && s_ != sqlite::sRollback) return SQLITE_ERROR;
        std::vector<const char*> values(params_.size());
        std::vector<int> lengths(params_.size());
        for (std::size_t i = 0; i < params_.size(); ++i) {
            if (params_[i] && params_[i]->find('\0') != std::string::npos) {
                c_.error = "a text holding a NUL byte";
                return SQLITE_ERROR;
            }
            values[i] = params_[i] ? params_[i]->c_str() : nullptr;
            lengths[i] = params_[i] ? static_cast<int>(params_[i]->size()) : 0;
        }
        std::string name = StatementName(s_);
        if (ahead && Connection::Gathers(s_)) {
            if (!c_.Gather(s_, params_)) return SQLITE_ERROR;
            sent_ = true;
            return SQLITE_DONE;
        }
        if (ahead) {
            if (!c_.SendGathered() || !c_.SendPrepared(s_, params_)) return SQLITE_ERROR;
            sent_ = true;
            return SQLITE_DONE;
        }
        if (c_.Broken()) {
            if (!c_.timedOut) c_.error = "the connection to the database is lost";
            return SQLITE_ERROR;
        }
        if (PQpipelineStatus(c_.conn.get()) != PQ_PIPELINE_OFF) {
            c_.error = "statements sent before are still unanswered";
            return SQLITE_ERROR;
        }
        if (!PQsendQueryPrepared(c_.conn.get(), name.c_str(), static_cast<int>(values.size()), values.data(),
                                 lengths.data(), nullptr, 0)) {
            c_.error = Reason(c_.conn.get(), nullptr);
            return SQLITE_ERROR;
        }
        r_ = c_.Answer();
        if (!r_) return SQLITE_ERROR;
        rows_ = PQntuples(r_.get());
    }
    if (row_ + 1 < rows_) {
        ++row_;
        return SQLITE_ROW;
    }
    row_ = rows_;
    return SQLITE_DONE;
}

namespace {
// The statements gathered, over arrays of their parameters ($1 the first parameter of every row, and so on),
// and how many parameters a row has.
struct GatheredForm {
    S s;
    int params;
    const char* sql;
};
#define REDOUBT_PG_ROWS(n) " FROM unnest(" n ") AS v(p1, p2, p3, p4, p5, p6, p7, p8, p9, p10)"
#define REDOUBT_PG_BY_KEY " WHERE node.parent = v.p1 AND node.key = v.p2"
// A write's version; a placeholder (negative) stands for the number the transaction took last (see SendHeld).
#define REDOUBT_PG_VERSION(p) "(CASE WHEN " p "::bigint < 0 THEN currval('node_version') ELSE " p "::bigint END)"
constexpr GatheredForm kGathered[] = {
    {sqlite::sInsert, 10,
     "INSERT INTO node (parent, key, grand, pos, kind, num, dbl, txt, next, version)"
     " SELECT p1, p2, p3, p4::bigint, p5::smallint, p6::numeric, p9::smallint, p10, p7::bigint, " REDOUBT_PG_VERSION("p8")
     REDOUBT_PG_ROWS("$1::text[], $2::text[], $3::text[], $4::text[], $5::text[], $6::text[], $7::text[], $8::text[],"
                     " $9::text[], $10::text[]")},
    {sqlite::sTouch, 3,
     "UPDATE node SET version = " REDOUBT_PG_VERSION("v.p3") REDOUBT_PG_ROWS(
         "$1::text[], $2::text[], $3::text[], $3::text[], $3::text[], $3::text[], $3::text[], $3::text[], $3::text[],"
         " $3::text[]") REDOUBT_PG_BY_KEY},
    {sqlite::sUpdateLeaf, 7,
     "UPDATE node SET kind = v.p3::smallint, num = v.p4::numeric, dbl = v.p6::smallint, txt = v.p7, next = NULL,"
     " version = " REDOUBT_PG_VERSION("v.p5") REDOUBT_PG_ROWS(
         "$1::text[], $2::text[], $3::text[], $4::text[], $5::text[], $6::text[], $7::text[], $7::text[], $7::text[],"
         " $7::text[]") REDOUBT_PG_BY_KEY},
    {sqlite::sRewrite, 9,
     "UPDATE node SET pos = v.p3::bigint, kind = v.p4::smallint, num = v.p5::numeric, dbl = v.p8::smallint,"
     " txt = v.p9, next = v.p6::bigint, version = " REDOUBT_PG_VERSION("v.p7") REDOUBT_PG_ROWS(
         "$1::text[], $2::text[], $3::text[], $4::text[], $5::text[], $6::text[], $7::text[], $8::text[], $9::text[],"
         " $9::text[]") REDOUBT_PG_BY_KEY},
    {sqlite::sSetNextVersion, 4,
     "UPDATE node SET next = v.p3::bigint, version = " REDOUBT_PG_VERSION("v.p4") REDOUBT_PG_ROWS(
         "$1::text[], $2::text[], $3::text[], $4::text[], $4::text[], $4::text[], $4::text[], $4::text[], $4::text[],"
         " $4::text[]") REDOUBT_PG_BY_KEY},
};
#undef REDOUBT_PG_ROWS
#undef REDOUBT_PG_BY_KEY
#undef REDOUBT_PG_VERSION

const GatheredForm* FormOf(S s) {
    for (const auto& f : kGathered)
        if (f.s == s) return &f;
    return nullptr;
}

}  // namespace

// An array of texts as PostgreSQL reads it: each element quoted, NULL for none.
void Connection::AppendArrayElement(std::string& out, const std::optional<std::string>& v) {
    if (out.size() > 1) out += ',';
    if (!v) {
        out += "NULL";
        return;
    }
    out += '"';
    for (char ch : *v) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    out += '"';
}

bool Connection::Gathers(S s) { return FormOf(s) != nullptr; }

bool Connection::SendPrepared(S s, const Params& params) {
    std::vector<const char*> values(params.size());
    std::vector<int> lengths(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        values[i] = params[i] ? params[i]->c_str() : nullptr;
        lengths[i] = params[i] ? static_cast<int>(params[i]->size()) : 0;
    }
    std::string name = StatementName(s);
    PGconn* c = conn.get();
    if (c && (PQpipelineStatus(c) != PQ_PIPELINE_OFF || PQenterPipelineMode(c)) &&
        PQsendQueryPrepared(c, name.c_str(), static_cast<int>(values.size()), values.data(), lengths.data(), nullptr,
                            0)) {
        ++pending;
        mayFail.push_back(0);
        return true;
    }
    error = Reason(c, nullptr);
    pipelineFailed = true;
    return false;
}

bool Connection::SendHeld() {
    hold = false;
    std::vector<Held> all = std::move(this->held);
    this->held.clear();
    held_ = true;
    bool sent = true;
    for (auto& h : all)
        if (sent) sent = Gathers(h.s) ? Gather(h.s, std::move(h.params)) : SendGathered() && SendPrepared(h.s, h.params);
    if (sent) sent = SendGathered();
    held_ = false;
    return sent;
}

bool Connection::Gather(S s, Params params) {
    std::pair<std::string, std::string> node{params.size() > 0 && params[0] ? *params[0] : std::string(),
                                             params.size() > 1 && params[1] ? *params[1] : std::string()};
    if (gatheredNodes.count(node) && !SendGathered()) return false;
    gatheredNodes.insert(std::move(node));
    params.resize(std::size_t(FormOf(s)->params));
    for (auto& g : gathered)
        if (g.s == s) {
            g.rows.push_back(std::move(params));
            return true;
        }
    gathered.push_back({s, {std::move(params)}});
    return true;
}

bool Connection::SendGathered() {
    std::vector<Gathered> all = std::move(gathered);
    gathered.clear();
    gatheredNodes.clear();
    PGconn* c = conn.get();
    for (auto& g : all) {
        const GatheredForm& form = *FormOf(g.s);
        bool one = g.rows.size() == 1 && !held_;
        std::vector<std::string> arrays;
        if (!one) {
            arrays.assign(std::size_t(form.params), "{");
            for (const auto& row : g.rows)
                for (std::size_t i = 0; i < row.size(); ++i) AppendArrayElement(arrays[i], row[i]);
            for (auto& a : arrays) a += '}';
        }
        std::vector<const char*> values;
        if (one)
            for (const auto& p : g.rows[0]) values.push_back(p ? p->c_str() : nullptr);
        else
            for (const auto& a : arrays) values.push_back(a.c_str());
        std::string name = StatementName(g.s);
        bool sent = c && (PQpipelineStatus(c) != PQ_PIPELINE_OFF || PQenterPipelineMode(c)) &&
                    (one ? PQsendQueryPrepared(c, name.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0)
                         : PQsendQueryPrepared(c, ("g" + name).c_str(), int(values.size()), values.data(), nullptr,
                                               nullptr, 0));
        if (!sent) {
            error = Reason(c, nullptr);
            pipelineFailed = true;
            return false;
        }
        ++pending;
        mayFail.push_back(0);
    }
    return true;
}

Status Connection::Settle(std::string_view doing, std::vector<ResultPtr>* kept, int keep) {
    if (!SendGathered()) return Fault(0, doing);
    PGconn* c = conn.get();
    if (!c || PQpipelineStatus(c) == PQ_PIPELINE_OFF) {
        if (keep == 0) return {};
        error = c ? "nothing was sent" : "the connection to the database is lost";
        return Fault(0, doing);
    }
    std::string first;
    failedAt = -1;
    if (!PQpipelineSync(c)) first = Reason(c, nullptr);
    // Each statement's answer, then the end of its answers; then the sync's own. A database that stops
    // answering drops the connection (Next), and `c` with it.
    for (int i = 0; i < pending && first.empty(); ++i) {
        ResultPtr r(Next());
        if (!r) {
            first = conn ? Reason(c, nullptr) : error;
            break;
        }
        ExecStatusType st = PQresultStatus(r.get());
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && !mayFail[std::size_t(i)]) {
            first = st == PGRES_PIPELINE_ABORTED ? "an earlier statement failed" : Reason(c, r.get());
            failedAt = st == PGRES_FATAL_ERROR ? i : -1;
        }
        if (kept && i >= pending - keep) kept->push_back(std::move(r));
        while (PGresult* more = Next()) PQclear(more);
        if (!conn) first = error;
    }
    if (kept && !first.empty()) kept->clear();
    // What is left after a failure, up to and with the sync: each statement's answer (the database skipped
    // those after the failure) ends with a null, the sync's does not.
    for (int nulls = 0; nulls <= pending + 1 && conn && PQstatus(c) == CONNECTION_OK;) {
        PGresult* r = Next();
        if (!r) {
            ++nulls;
            continue;
        }
        bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync) break;
    }
    pending = 0;
    mayFail.clear();
    if (!conn) {
        if (first.empty()) first = error;
    } else if (!PQexitPipelineMode(c) && first.empty()) {
        first = Reason(c, nullptr);
    }
    if (first.empty()) return {};
    error = first;
    pipelineFailed = true;
    return Fault(0, doing);
}

bool Connection::SendAhead(const char* sql, const std::vector<std::string>& params, bool optional) {
    if (!SendGathered()) return false;
    PGconn* c = conn.get();
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.c_str());
    int named = -1;
    for (int i = 0; i < int(std::size(kPreparedText)); ++i)
        if (kPreparedText[i] == sql) named = i;
    if (c && (PQpipelineStatus(c) != PQ_PIPELINE_OFF || PQenterPipelineMode(c)) &&
        (named >= 0 ? PQsendQueryPrepared(c, ("x" + std::to_string(named)).c_str(), static_cast<int>(values.size()),
                                          values.data(), nullptr, nullptr, 0)
                    : PQsendQueryParams(c, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                                        nullptr, 0))) {
        ++pending;
        mayFail.push_back(optional ? 1 : 0);
        return true;
    }
    error = Reason(c, nullptr);
    pipelineFailed = true;
    return false;
}

std::string Connection::Open(const std::string& url, int answer) {
    answerMs = answer;
    timedOut = false;
    hold = false;
    held.clear();
    gathered.clear();
    gatheredNodes.clear();
    pending = 0;
    mayFail.clear();
    pipelineFailed = false;
    // A database that takes the connection and then says nothing, or whose machine is cut off without a word,
    // is given up on rather than waited for: a connection takes at most 10 s to open, an idle one is probed
    // after 10 s and dropped after three probes unanswered 5 s apart, and one whose sent bytes go unacknowledged
    // for 30 s is dropped (all but the first matter on TCP only). The URL may set any of them otherwise: it comes
    // last, and what it names wins.
    const char* keys[] = {"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval",
                          "keepalives_count", "tcp_user_timeout", "dbname", nullptr};
    const char* values[] = {"10", "1", "10", "5", "3", "30000", url.c_str(), nullptr};
    conn.reset(PQconnectdbParams(keys, values, 1));
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
        std::string why = Reason(conn.get(), nullptr);
        conn.reset();
        return why.empty() ? "cannot connect" : why;
    }
    // Nothing waits on the socket but Await, which waits no longer than an answer may take.
    if (PQsetnonblocking(conn.get(), 1) != 0) {
        std::string why = Reason(conn.get(), nullptr);
        conn.reset();
        return why.empty() ? "cannot connect" : why;
    }
    ResultPtr r = Ask("SELECT pg_postmaster_start_time()::text");
    if (!r || PQntuples(r.get()) != 1) {
        std::string why = r ? "the database did not say when it started" : error;
        conn.reset();
        return why.empty() ? "cannot connect" : why;
    }
    started = PQgetvalue(r.get(), 0, 0);
    return {};
}

std::string Connection::Prepare() {
    // Our statements name no schema: each database (or schema on the search path) holds one tree.
    std::vector<std::pair<std::string, const char*>> all;
    for (int i = 0; i < kStatementCount; ++i) all.emplace_back(StatementName(i), kSql[i].sql);
    for (const auto& f : kGathered) all.emplace_back("g" + StatementName(f.s), f.sql);
    for (std::size_t i = 0; i < std::size(kPreparedText); ++i) all.emplace_back("x" + std::to_string(i), kPreparedText[i]);
    for (const auto& [name, sql] : all) {
        ResultPtr r;
        if (conn && PQsendPrepare(conn.get(), name.c_str(), sql, 0, nullptr))
            r = Answer();
        else
            error = Reason(conn.get(), nullptr);
        if (!r) {
            std::string why = error.empty() ? "the connection to the database is lost" : error;
            conn.reset();
            return why;
        }
    }
    return {};
}

Status Connection::Exec(S s, std::string_view doing) {
    Use u((*this)[s]);
    int rc = u.Step();
    while (rc == SQLITE_ROW) rc = u.Step();
    return rc == SQLITE_DONE ? Status{} : Fault(rc, doing);
}

Status Connection::Run(const char* sql, std::string_view doing) {
    if (Broken()) {
        error = "the connection to the database is lost";
        return Fault(0, doing);
    }
    if (Status s = Settle(doing)) return s;
    if (Broken()) {
        if (!timedOut) error = "the connection to the database is lost";
        return Fault(0, doing);
    }
    if (!PQsendQuery(conn.get(), sql)) {
        error = Reason(conn.get(), nullptr);
        return Fault(0, doing);
    }
    if (!Answer()) return Fault(0, doing);
    return {};
}

bool Connection::Drop(std::string why) {
    error = std::move(why);
    // The socket is shut first, so that libpq's goodbye is not waited for either, and the database's process,
    // once it runs again, finds its client gone and undoes what it held.
    if (conn && PQsocket(conn.get()) >= 0) ::shutdown(PQsocket(conn.get()), SHUT_RDWR);
    conn.reset();
    return false;
}

bool Connection::Await() {
    PGconn* c = conn.get();
    if (!c) {
        error = "the connection to the database is lost";
        return false;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(answerMs);
    while (true) {
        int unsent = PQflush(c);  // 0: all sent; 1: the socket takes no more for now
        if (unsent < 0) return Drop(Reason(c, nullptr));
        if (unsent == 0 && !PQisBusy(c)) return true;
        int wait = -1;
        if (answerMs > 0) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                timedOut = true;
                spdlog::warn("Database: no answer from the database for {:g} s; its connection is given up on",
                             answerMs / 1000.0);
                Drop(fmt::format("the database did not answer within {:g} s", answerMs / 1000.0));
                if (givenUp) givenUp();
                return false;
            }
            wait = int(left);
        }
        pollfd fd{PQsocket(c), short(POLLIN | (unsent ? POLLOUT : 0)), 0};
        int ready = ::poll(&fd, 1, wait);
        if (ready < 0 && errno != EINTR) return Drop(std::strerror(errno));
        // What came in is read (libpq reads what it can, so a database writing its answers while we still send
        // is never left blocked on us); a failure here is the connection's end.
        if (ready > 0 && (fd.revents & ~POLLOUT) && !PQconsumeInput(c)) {
            std::string why = Reason(c, nullptr);
            return Drop(why.empty() ? "the connection to the database is lost" : why);
        }
    }
}

PGresult* Connection::Next() { return Await() ? PQgetResult(conn.get()) : nullptr; }

ResultPtr Connection::Answer() {
    ResultPtr last, failed;
    while (PGresult* r = Next()) {
        ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK)
            last.reset(r);
        else if (!failed)
            failed.reset(r);
        else
            PQclear(r);
    }
    if (!conn) return nullptr;  // lost waiting: `error` tells why
    if (failed) {
        error = Reason(conn.get(), failed.get());
        return nullptr;
    }
    if (!last) error = Reason(conn.get(), nullptr);
    return last;
}

ResultPtr Connection::Ask(const char* sql, const std::vector<std::string>& params) {
    if (Broken()) {
        error = "the connection to the database is lost";
        return nullptr;
    }
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.c_str());
    if (!PQsendQueryParams(conn.get(), sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0)) {
        error = Reason(conn.get(), nullptr);
        return nullptr;
    }
    return Answer();
}

namespace {
// A part of a URL with its %XX escapes undone, as libpq reads the names and values of its query; nothing when
// an escape is cut short or not hexadecimal.
std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        int byte = 0;
        if (i + 2 >= text.size()) return std::nullopt;
        auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, byte, 16);
        if (ec != std::errc() || end != text.data() + i + 3) return std::nullopt;
        out += char(byte);
        i += 2;
    }
    return out;
}
}  // namespace

StoreUrl ParseStoreUrl(std::string_view url) {
    StoreUrl out;
    out.url = std::string(url);
    // Only a URL holds the store's parameter: a string of keywords and values goes to libpq as it is.
    if (!url.starts_with("postgresql://") && !url.starts_with("postgres://")) return out;
    // The query begins at the first '?' after the user's name and password, which may hold one unescaped, as
    // libpq reads them: they end at the first '@' before any '/'.
    std::size_t from = url.find("://") + 3;
    std::size_t at = url.find_first_of("@/", from);
    if (at != std::string_view::npos && url[at] == '@') from = at + 1;
    std::size_t query = url.find('?', from);
    if (query == std::string_view::npos) return out;
    out.url = std::string(url.substr(0, query));
    std::string kept;
    std::string_view rest = url.substr(query + 1);
    while (true) {
        std::size_t cut = std::min(rest.find('&'), rest.size());
        std::string_view part = rest.substr(0, cut);
        std::size_t eq = part.find('=');
        std::optional<std::string> name = Unescape(part.substr(0, eq));
        if (name == "answer_timeout") {
            std::optional<std::string> text = Unescape(eq == std::string_view::npos ? "" : part.substr(eq + 1));
            double seconds = -1;
            const char* end = nullptr;
            std::errc ec = std::errc::invalid_argument;
            if (text) {
                auto parsed = std::from_chars(text->data(), text->data() + text->size(), seconds);
                end = parsed.ptr;
                ec = parsed.ec;
            }
            if (ec != std::errc() || end != text->data() + text->size() || !(seconds >= 0) || seconds > 86400) {
                out.error = fmt::format("answer_timeout is a number of seconds, not \"{}\"",
                                        eq == std::string_view::npos ? "" : part.substr(eq + 1));
                return out;
            }
            out.answerMs = seconds == 0 ? 0 : std::max(1, int(std::lround(seconds * 1000)));
        } else if (!part.empty()) {
            kept += (kept.empty() ? "" : "&") + std::string(part);
        }
        if (cut == rest.size()) break;
        rest.remove_prefix(cut + 1);
    }
    if (!kept.empty()) out.url += "?" + kept;
    return out;
}

}  // namespace database::postgres
