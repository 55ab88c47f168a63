/*
 * Fetched values pass through three maps in a shared State: Fetch fills `fetched`, Activate moves
 * it into `active`, and the getters look in `active` before `defaults`. One mutex guards all
 * three, and lookups return copies, so a getter converts its value outside the lock. Each getter
 * accepts several stored types and falls back to an empty answer when the value does not convert.
 */
#include "platform/RemoteConfig.h"

#include <cstdlib>
#include <thread>

namespace platform {

RemoteConfig::RemoteConfig(DatabaseClient* client, std::string path) : client_(client), path_(std::move(path)) {}

Task<bool> RemoteConfig::SetDefaults(const std::map<std::string, Value>& defaults) {
    std::lock_guard lock(s_->m);
    for (auto& [k, v] : defaults) s_->defaults[k] = v;
    return Task<bool>::Completed(true);
}

namespace {
// Runs `then` once `task` is done: at once when it already is (the embedded store), else on a worker.
template <class A, class B, class F>
void Then(Task<A> task, Task<B> out, F then) {
    // A finished task runs `then` on the caller's thread before this returns; otherwise one pool
    // worker is held, polling, until the task ends.
    if (task.IsDone()) return then(task, out);
    RunInBackground([task, out, then]() mutable {
        while (!task.IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        then(task, out);
    });
}
}  // namespace

Task<bool> RemoteConfig::Fetch() {
    Task<bool> out;
    if (!client_) {
        out.Fail("unavailable: no database");
        return out;
    }
    // The callback holds the State and not `this`, so a late answer still has somewhere to go once
    // the RemoteConfig is destroyed.
    Then(client_->Get(path_), out, [s = s_](Task<Value> t, Task<bool> o) mutable {
        if (!t.IsCompleted()) return void(o.Fail(t.Error()));
        std::map<std::string, Value> values;
        // A node that is not an object gives an empty map and the fetch still completes;
        // activating that empties the remote values.
        if (t.Result().is_object())
            for (auto& [k, v] : t.Result().items()) values[k] = v;
        {
            std::lock_guard lock(s->m);
            s->fetched = std::move(values);
        }
        o.Complete(true);
    });
    return out;
}

bool RemoteConfig::Activate() { return Activate(*s_); }

bool RemoteConfig::Activate(State& s) {
    std::lock_guard lock(s.m);
    if (!s.fetched) return false;
    bool changed = *s.fetched != s.active;
    // The whole set is replaced, not merged: a key that has left the node falls back to its
    // default.
    s.active = std::move(*s.fetched);
    s.fetched.reset();
    return changed;
}

Task<bool> RemoteConfig::FetchAndActivate() {
    Task<bool> out;
    Then(Fetch(), out, [s = s_](Task<bool> t, Task<bool> o) mutable {
        if (!t.IsCompleted()) return void(o.Fail(t.Error()));
        o.Complete(Activate(*s));
    });
    return out;
}

Value RemoteConfig::Find(const std::string& key) const {
    std::lock_guard lock(s_->m);
    if (auto it = s_->active.find(key); it != s_->active.end()) return it->second;
    if (auto it = s_->defaults.find(key); it != s_->defaults.end()) return it->second;
    return Value();
}

RemoteConfig::Source RemoteConfig::SourceOf(const std::string& key) const {
    std::lock_guard lock(s_->m);
    if (s_->active.count(key)) return Source::remote;
    if (s_->defaults.count(key)) return Source::byDefault;
    return Source::none;
}

bool RemoteConfig::IsWholeNumber(const std::string& text) {
    // A sign is skipped only when something follows it: "-5" passes, while "-" alone fails the
    // digit test. Text longer than 19 characters, sign included, is refused.
    size_t i = text.size() > 1 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size() || text.size() > 19) return false;
    return text.find_first_not_of("0123456789", i) == std::string::npos;
}

bool RemoteConfig::GetBool(const std::string& key) const {
    Value v = Find(key);
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s == "true" || s == "1" || s == "yes" || s == "on";
    }
    return false;
}

std::string RemoteConfig::GetString(const std::string& key) const {
    Value v = Find(key);
    if (v.is_null()) return {};
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

std::int64_t RemoteConfig::GetLong(const std::string& key) const {
    Value v = Find(key);
    if (v.is_number_integer()) return v.get<std::int64_t>();
    // The cast drops the fraction, so 2.9 reads as 2 and -2.9 as -2.
    if (v.is_number()) return std::int64_t(v.get<double>());
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string() && IsWholeNumber(v.get<std::string>())) return std::strtoll(v.get<std::string>().c_str(), nullptr, 10);
    return 0;
}

double RemoteConfig::GetDouble(const std::string& key) const {
    Value v = Find(key);
    if (v.is_number()) return v.get<double>();
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        char* end = nullptr;
        const std::string s = v.get<std::string>();
        double d = std::strtod(s.c_str(), &end);
        // The number must reach the end of the text: "1.5" gives 1.5, but "1.5s" gives 0.
        return end && *end == 0 && !s.empty() ? d : 0;
    }
    return 0;
}

}  // namespace platform
