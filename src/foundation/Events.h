#pragma once
// The game-wide event bus. The setters of saved values and a few controllers announce changes (gold,
// energy, items, battle pass, hero levels, red dots, the connection) to whatever counters, buttons and
// boards the loaded scene has, without either side knowing the other. A post calls the listeners of its id
// at once, in the order they were added, with one boxed payload. The whole table is emptied whenever a
// scene unloads, before the next scene's objects are made, so every listener subscribes again in each scene.
//
//   EventDispatcher<>::AddEvent(EventID::GoldChanged, {this, &GoldCounter::OnGold});
//   EventDispatcher<>::PostEvent(EventID::GoldChanged, 250);
//
// Beside it, EventDispatcher<T> is a second bus keyed by name, with a table per payload type that is never
// emptied; it carries the advertisement and remote-configuration notices as EventData.
#include <any>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Fields.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace redoubt {

/// The ids of the bus, with the payload each carries.
enum class EventID : int {
    None,                           ///< never posted
    GoldChanged,                    ///< int: the new gold balance
    EnergyChanged,                  ///< int: the new energy balance (posted before it is stored)
    ItemChanged,                    ///< std::pair<ItemID, int>: the item and its new quantity
    InternetConnectionChanged,      ///< bool: connected
    GunsUsedChanged,                ///< std::vector<GunID>: the guns in use
    WatchVideoShopChanged,          ///< bool: the shop's watch-video gold can be claimed
    DailyGiftChanged,               ///< bool: the daily gift can be claimed
    PointsUpgradeSkillHeroChanged,  ///< std::pair<HeroID, bool>: unspent skill points (none: any hero)
    QuestChanged,                   ///< std::pair<QuestType, bool>: a quest of that group can be claimed
    QuestItemChanged,               ///< nothing
    QuestDailyChanged,              ///< int: the new quest points
    UnlockHeroChanged,              ///< HeroID: the hero unlocked
    PlayerNameChanged,              ///< std::string: the new name (posted before it is stored)
    ServiceChanged,                 ///< bool: signed in to the game services
    DailySaleChanged,               ///< nothing
    GraphicChanged,                 ///< int: the new graphics level (posted before it is stored)
    CountryCodeChanged,             ///< CountryCode (posted before it is stored)
    RemoveAdsChanged,               ///< nothing
    IndexAdsRewardChanged,          ///< bool: the new step of the watch-ads ladder is below 3
    AdsRewardChanged,               ///< bool: the watch-ads ladder is open again
    TimeAdsRewardChanged,           ///< DateTime: the new lock time of the watch-ads ladder
    BattlePassPointChanged,         ///< int: the points left toward the next level
    BattlePassLevelChanged,         ///< int: the battle-pass level
    ClaimBattlePassChanged,         ///< bool: a battle-pass reward can be claimed
    BattlePassClaim,                ///< nothing
    PlayerExpCurrentChanged,        ///< int: the VIP points left toward the next level
    BeginerPackageEnded,            ///< nothing
    DefeatBossPackageChanged,       ///< nothing
    BoardThankYouChanged,           ///< nothing
    BoardUpRankRaptorChanged,       ///< nothing
    HeroLevelChanged,               ///< nothing
    TimeLifeBeginerChanged,         ///< nothing
    AdsChanged,                     ///< never posted
    AvatarChanged,                  ///< int: the new avatar index (posted before it is stored)
};

/// One listener: a callable with the receiver and handler that identify it, so that it can be removed
/// again. Made from a member function (`{this, &Counter::OnGold}`), a plain function, or a receiver, a
/// handler name and any callable.
class Listener {
public:
    using Call = std::function<void(const std::any&)>;

    Listener(const void* receiver, std::string handler, Call call)
        : receiver_(receiver), handler_(std::move(handler)), call_(std::move(call)) {}
    Listener(void (*fn)(const std::any&)) : handler_(KeyOf(fn)), call_(fn) {}
    template <class R>
    Listener(R* receiver, void (R::*method)(const std::any&))
        : receiver_(receiver), handler_(KeyOf(method)), call_([receiver, method](const std::any& p) {
              (receiver->*method)(p);
          }) {}

    void operator()(const std::any& payload) const { call_(payload); }
    /// The same receiver and the same handler.
    bool operator==(const Listener& o) const { return receiver_ == o.receiver_ && handler_ == o.handler_; }

private:
    template <class P>
    static std::string KeyOf(P p) {
        std::string key(sizeof(P), '\0');
        std::memcpy(key.data(), &p, sizeof(P));
        return key;
    }
    const void* receiver_ = nullptr;
    std::string handler_;
    Call call_;
};

/// The payload as a T, or null when it holds something else (or nothing).
template <class T>
const T* PayloadAs(const std::any& payload) {
    return std::any_cast<T>(&payload);
}

/// The string-keyed bus, one table per payload type T; never emptied.
template <class T = void>
class EventDispatcher {
public:
    using Callback = std::function<void(const T&)>;

    /// Appends the listener under that name. A listener is known by `receiver` and `handler` for removal.
    static void AddListener(const std::string& eventName, const void* receiver, std::string handler, Callback call) {
        Table()[eventName].push_back({receiver, std::move(handler), std::move(call)});
    }
    /// Removes the last entry with that receiver and handler, if the name has one; the entry stays.
    static void RemoveListener(const std::string& eventName, const void* receiver, const std::string& handler) {
        auto it = Table().find(eventName);
        if (it == Table().end()) return;
        auto& chain = it->second;
        for (size_t i = chain.size(); i-- > 0;)
            if (chain[i].receiver == receiver && chain[i].handler == handler) {
                chain.erase(chain.begin() + long(i));
                return;
            }
    }
    static void DispatchEvent(const std::string& eventName, const T& eventData) {
        auto it = Table().find(eventName);
        if (it == Table().end() || it->second.empty()) return;
        auto chain = it->second;  // a listener may change the table
        for (auto& e : chain) e.call(eventData);
    }
    static size_t ListenerCount(const std::string& eventName) {
        auto it = Table().find(eventName);
        return it == Table().end() ? 0 : it->second.size();
    }

private:
    struct Entry {
        const void* receiver;
        std::string handler;
        Callback call;
    };
    static std::unordered_map<std::string, std::vector<Entry>>& Table() {
        static std::unordered_map<std::string, std::vector<Entry>> t;
        return t;
    }
};

/// The bus keyed by EventID.
template <>
class EventDispatcher<void> {
public:
    /// Appends the listener to the id's chain; the same listener added twice is called twice.
    static void AddEvent(EventID id, Listener listener);
    /// Removes the last occurrence of that listener from the id's chain. The id's entry stays, possibly
    /// empty; an id without entry, or a listener not in the chain, changes nothing.
    static void RemoveEvent(EventID id, const Listener& listener);
    /// Calls the id's listeners at once, in the order they were added, each with the same payload; nothing
    /// when there are none. Listeners added or removed by a listener count from the next post.
    static void PostEvent(EventID id, const std::any& payload = {});
    /// Empties the whole table. The engine calls it whenever a scene unloads.
    static void Clear();
    static size_t ListenerCount(EventID id);
};

/// The payload of the string-keyed bus; the notices posted on it carry an empty record.
struct EventData {
    engine::Transform* transform = nullptr;
    engine::GameObject* gameObject = nullptr;
    int value = 0;
    engine::Vec2 vector1{0, 0}, vector2{0, 0};
    std::string text;
    engine::SpriteRef sprite;
    bool flag = false;
    std::vector<engine::GameObject*> gameObjects;
};

}  // namespace redoubt

ENUM_NAMES(redoubt::EventID, None, GoldChanged, EnergyChanged, ItemChanged, InternetConnectionChanged,
           GunsUsedChanged, WatchVideoShopChanged, DailyGiftChanged, PointsUpgradeSkillHeroChanged, QuestChanged,
           QuestItemChanged, QuestDailyChanged, UnlockHeroChanged, PlayerNameChanged, ServiceChanged,
           DailySaleChanged, GraphicChanged, CountryCodeChanged, RemoveAdsChanged, IndexAdsRewardChanged,
           AdsRewardChanged, TimeAdsRewardChanged, BattlePassPointChanged, BattlePassLevelChanged,
           ClaimBattlePassChanged, BattlePassClaim, PlayerExpCurrentChanged, BeginerPackageEnded,
           DefeatBossPackageChanged, BoardThankYouChanged, BoardUpRankRaptorChanged, HeroLevelChanged,
           TimeLifeBeginerChanged, AdsChanged, AvatarChanged)
