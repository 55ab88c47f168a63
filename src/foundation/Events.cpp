#include "foundation/Events.h"

#include <memory>

#include "engine/app/Engine.h"

namespace redoubt {

namespace {

// A chain is shared with the posts running through it: a change while one runs makes a new chain, so the
// post goes on with the listeners it started with.
using Chain = std::shared_ptr<std::vector<Listener>>;

std::map<EventID, Chain>& Listeners() {
    static std::map<EventID, Chain> table;
    return table;
}

std::vector<Listener>& Writable(Chain& chain) {
    if (!chain) chain = std::make_shared<std::vector<Listener>>();
    else if (chain.use_count() > 1) chain = std::make_shared<std::vector<Listener>>(*chain);
    return *chain;
}

}  // namespace

// Listeners subscribe when their components are made, so the table is emptied as the old scene goes and
// before the new scene's objects exist. An earlier hook keeps running first.
REGISTER_SYSTEM(Init, 0, [](engine::Engine& e) {
    auto earlier = std::move(e.onSceneUnloading);
    e.onSceneUnloading = [earlier](engine::Scene& s) {
        if (earlier) earlier(s);
        EventDispatcher<>::Clear();
    };
})

void EventDispatcher<void>::AddEvent(EventID id, Listener listener) {
    Writable(Listeners()[id]).push_back(std::move(listener));
}

void EventDispatcher<void>::RemoveEvent(EventID id, const Listener& listener) {
    auto it = Listeners().find(id);
    if (it == Listeners().end()) return;
    auto& chain = *it->second;
    for (size_t i = chain.size(); i-- > 0;)
        if (chain[i] == listener) {
            auto& own = Writable(it->second);
            own.erase(own.begin() + long(i));
            return;
        }
}

void EventDispatcher<void>::PostEvent(EventID id, const std::any& payload) {
    auto it = Listeners().find(id);
    if (it == Listeners().end() || it->second->empty()) return;
    Chain chain = it->second;  // kept alive even if a listener clears the table
    for (auto& l : *chain) l(payload);
}

void EventDispatcher<void>::Clear() { Listeners().clear(); }

size_t EventDispatcher<void>::ListenerCount(EventID id) {
    auto it = Listeners().find(id);
    return it == Listeners().end() ? 0 : it->second->size();
}

}  // namespace redoubt
