// The driver's online commands: signing in, the embedded database as its operator, requests as the
// player through the game's own database client, and cutting the connection.
#include <fmt/format.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "drive/DriverReply.h"
#include "online/OnlinePlatform.h"
#include "online/RealtimeDatabase.h"
#include "online/SignIn.h"
#include "platform/Http.h"

namespace redoubt {

namespace {

using json = nlohmann::ordered_json;

[[noreturn]] void Fail(const std::string& why) { throw std::runtime_error(why); }

// Runs frames until `done` holds, for at most `seconds` of game time. A server answers in real time, so
// with one the frames also wait for it (up to as many real seconds).
void StepUntil(Driver& d, const std::function<bool()>& done, double seconds = 60) {
    bool remote = OnlinePlatform::Get().remote();
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (int i = 0; !done(); ++i) {
        if (remote ? std::chrono::steady_clock::now() > until : i >= int(seconds * 60)) break;
        d.game().engine().Frame();
        if (remote && !done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!done()) Fail(fmt::format("no answer within {} seconds", seconds));
}

// "get PATH [JSON]": the words after the verb; the JSON is the rest of the line after the path.
struct DbArgs {
    std::string verb, path;
    std::optional<platform::Value> value;
};

DbArgs ParseDb(const std::vector<std::string>& a, const std::string& rest, const char* usage) {
    if (a.size() < 2 || (a[0] != "get" && a[0] != "put" && a[0] != "delete")) Fail(usage);
    DbArgs out{a[0], a[1], std::nullopt};
    size_t at = rest.find(a[1], rest.find(a[0]) + a[0].size());
    std::string text = at == std::string::npos ? "" : rest.substr(at + a[1].size());
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    if (out.verb == "put") {
        if (text.empty()) Fail(fmt::format("{}: put needs a JSON value", usage));
        auto v = database::ParseJson(text);
        if (!v) Fail("not JSON: " + v.error().message);
        out.value = *v;
    } else if (!text.empty()) {
        Fail(fmt::format("{}: only put takes a value", usage));
    }
    return out;
}

}  // namespace

void RegisterOnlineCommands() {
    Driver::AddCommand("network", [](auto& a, auto&, Driver::Reply& r) {
        if (a.size() != 1 || (a[0] != "on" && a[0] != "off")) Fail("expected network on or off");
        platform::Network::SetCut(a[0] == "off");
        r.j["connected"] = platform::Network::Reachable();
    });

    Driver::AddCommand("signin", [](auto&, auto&, Driver::Reply& r) {
        auto* s = ServiceManager::Instance();
        if (!s) Fail("there is no sign-in service");
        std::optional<bool> answer;
        s->SignIn([&answer](bool ok) { answer = ok; });
        StepUntil(*r.driver, [&] { return answer.has_value(); });
        if (!*answer)
            Fail(platform::Network::Reachable() ? "the sign-in was refused" : "cannot sign in: the connection is cut");
        r.j["id"] = ServiceManager::GetUser().id;
    });

    Driver::AddCommand("db", [](auto& a, auto& rest, Driver::Reply& r) {
        DbArgs d = ParseDb(a, rest, "expected db get|put|delete PATH [JSON]");
        database::Database* db = OnlinePlatform::Get().embedded();
        if (!db) Fail("the embedded database could not be opened");
        auto op = database::Auth::Operator();
        if (d.verb == "put") {
            if (auto e = db->Set(op, d.path, *d.value)) Fail(e.Text());
        } else if (d.verb == "delete") {
            if (auto e = db->Remove(op, d.path)) Fail(e.Text());
        }
        auto v = db->Get(op, d.path);
        if (!v) Fail(v.error().Text());
        r.j["value"] = *v;
    });

    Driver::AddCommand("request", [](auto& a, auto& rest, Driver::Reply& r) {
        DbArgs d = ParseDb(a, rest, "expected request get|put|delete PATH [JSON]");
        if (!RealtimeDatabaseManager::Instance()) Fail("there is no database manager");
        // The manager takes its client in its first frame.
        StepUntil(*r.driver, [] { return RealtimeDatabaseManager::Instance()->realtimeDatabase != nullptr; }, 1);
        std::optional<bool> ok;
        json value;
        if (d.verb == "get") {
            RealtimeDatabaseManager::DownloadDatabase(d.path, [&](Snapshot s) {
                ok = s != nullptr;
                if (s) value = s->value();
            });
        } else if (d.verb == "put") {
            value = *d.value;
            RealtimeDatabaseManager::UploadDatabase(d.path, *d.value, [&](bool done) { ok = done; });
        } else {
            RealtimeDatabaseManager::DeleteDatabase(d.path, [&](bool done) { ok = done; });
        }
        StepUntil(*r.driver, [&] { return ok.has_value(); });
        if (!*ok) Fail(RealtimeDatabaseManager::lastError());
        r.j["value"] = value;
    });
}

}  // namespace redoubt
