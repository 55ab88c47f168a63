// The event bus (order, removal, the table emptied at scene unload), the string-keyed bus, and the
// single-instance components with their warnings.
#include <gtest/gtest.h>

#include <filesystem>

#include "SavedFixture.h"
#include "drive/Driver.h"
#include "foundation/Events.h"
#include "foundation/Singleton.h"

using namespace redoubt;
namespace fs = std::filesystem;

namespace {

using Bus = EventDispatcher<>;

/// Writes what it heard, with its own letter.
struct Ear {
    // Points at the fixture's string, which the ear does not own. Several ears share one string,
    // so the order of the letters in it is the order in which the listeners ran.
    std::string* heard;
    char letter;
    void On(const std::any& payload) {
        *heard += letter;
        // The number is written only when the payload holds an int, so a post of 5 adds "A5" and a
        // post without a payload adds just "A".
        if (auto* v = PayloadAs<int>(payload)) *heard += std::to_string(*v);
    }
};

class EventsTest : public ::testing::Test {
protected:
    // The bus is reached through static calls, so its table is shared by the whole test program.
    // Clearing it first keeps subscriptions from earlier code out of the strings compared here.
    void SetUp() override { Bus::Clear(); }
    // Listeners hold the addresses of this fixture's members. The table outlives the fixture, so
    // it has to be emptied before those members are destroyed.
    void TearDown() override { Bus::Clear(); }
    std::string heard;
    Ear a{&heard, 'A'}, b{&heard, 'B'}, c{&heard, 'C'};
};

TEST_F(EventsTest, ListenersRunAtOnceInTheOrderAddedAndRemovalTakesTheLastOccurrence) {
    Bus::AddEvent(EventID::GoldChanged, {&a, &Ear::On});
    Bus::AddEvent(EventID::GoldChanged, {&b, &Ear::On});
    Bus::AddEvent(EventID::GoldChanged, {&a, &Ear::On});
    Bus::AddEvent(EventID::GoldChanged, {&c, &Ear::On});
    Bus::PostEvent(EventID::GoldChanged, 5);
    EXPECT_EQ(heard, "A5B5A5C5") << "a listener added twice runs twice";

    heard.clear();
    // The listener passed here is built anew, so removal matches by receiver and handler. Had the
    // first A been taken instead of the last, the next post would read "B1A1C1".
    Bus::RemoveEvent(EventID::GoldChanged, {&a, &Ear::On});
    Bus::PostEvent(EventID::GoldChanged, 1);
    EXPECT_EQ(heard, "A1B1C1") << "the later A is the one removed";

    heard.clear();
    Bus::RemoveEvent(EventID::GoldChanged, {&b, &Ear::On});
    Bus::RemoveEvent(EventID::GoldChanged, {&b, &Ear::On});  // no longer there: nothing
    Bus::RemoveEvent(EventID::EnergyChanged, {&a, &Ear::On});  // an id never subscribed: nothing
    Bus::PostEvent(EventID::GoldChanged, 2);
    Bus::PostEvent(EventID::EnergyChanged, 2);
    EXPECT_EQ(heard, "A2C2");

    // The same receiver with another handler, or another receiver with the same handler, is someone else.
    heard.clear();
    // A lambda cannot be compared with another one, so this form carries a name. The receiver and
    // the name together identify the listener when it is to be removed.
    Bus::AddEvent(EventID::QuestItemChanged, {&a, "count", [this](const std::any&) { heard += 'x'; }});
    // The callback takes no part in the match, which is why a null one will do for a removal.
    Bus::RemoveEvent(EventID::QuestItemChanged, {&a, "other", nullptr});
    Bus::RemoveEvent(EventID::QuestItemChanged, {&b, "count", nullptr});
    Bus::PostEvent(EventID::QuestItemChanged);
    EXPECT_EQ(heard, "x");
    Bus::RemoveEvent(EventID::QuestItemChanged, {&a, "count", nullptr});
    Bus::PostEvent(EventID::QuestItemChanged);
    EXPECT_EQ(heard, "x");
    EXPECT_EQ(Bus::ListenerCount(EventID::QuestItemChanged), 0u);
}

TEST_F(EventsTest, APostRunsTheListenersItStartedWith) {
    // A listener that leaves and brings in another during the post: this post is unchanged, the next sees it.
    Bus::AddEvent(EventID::DailySaleChanged, {&a, "leave", [&](const std::any&) {
                                                  heard += 'A';
                                                  // The listener takes itself out while it is running.
                                                  // The post under way must not depend on the table
                                                  // entry that has just gone.
                                                  Bus::RemoveEvent(EventID::DailySaleChanged, {&a, "leave", nullptr});
                                                  Bus::RemoveEvent(EventID::DailySaleChanged, {&b, &Ear::On});
                                                  Bus::AddEvent(EventID::DailySaleChanged, {&c, &Ear::On});
                                              }});
    Bus::AddEvent(EventID::DailySaleChanged, {&b, &Ear::On});
    Bus::PostEvent(EventID::DailySaleChanged);
    // B was removed by A before its turn and still ran, while C, added during the same post, did
    // not.
    EXPECT_EQ(heard, "AB");
    Bus::PostEvent(EventID::DailySaleChanged);
    // The table now holds C alone, so the second post adds one letter to "AB".
    EXPECT_EQ(heard, "ABC");
    // Emptying the table from a listener is safe too.
    Bus::AddEvent(EventID::DailySaleChanged, {&a, "clear", [&](const std::any&) { Bus::Clear(); }});
    // The table is now C, the clearing listener, B.
    Bus::AddEvent(EventID::DailySaleChanged, {&b, &Ear::On});
    heard.clear();
    Bus::PostEvent(EventID::DailySaleChanged);
    // C runs first, then the table is emptied, and B still runs because it belonged to the post
    // when it started.
    EXPECT_EQ(heard, "CB");
}

TEST_F(EventsTest, TheNamedBusCallsItsListenersAndIsKeptAcrossClears) {
    std::vector<int> got;
    // The listener is identified by receiver and name, as on the other bus. Both listeners here
    // share the receiver, so "a" and "b" are what tells them apart.
    EventDispatcher<EventData>::AddListener("REWARD_LOADED", &got, "a", [&](const EventData& d) { got.push_back(d.value); });
    EventDispatcher<EventData>::AddListener("REWARD_LOADED", &got, "b", [&](const EventData& d) { got.push_back(-d.value); });
    // This empties the table keyed by EventID. The string-keyed listeners live in a table of their
    // own, so the dispatch below still reaches both.
    Bus::Clear();
    EventDispatcher<EventData>::DispatchEvent("REWARD_LOADED", EventData{.value = 3});
    EventDispatcher<EventData>::DispatchEvent("REMOTE_FEATCHED", EventData{});
    EXPECT_EQ(got, (std::vector<int>{3, -3}));
    EventDispatcher<EventData>::RemoveListener("REWARD_LOADED", &got, "a");
    // Removing the same listener again must do nothing. If it took another entry, "b" would be
    // gone and the -4 below would be missing.
    EventDispatcher<EventData>::RemoveListener("REWARD_LOADED", &got, "a");
    EventDispatcher<EventData>::DispatchEvent("REWARD_LOADED", EventData{.value = 4});
    EXPECT_EQ(got, (std::vector<int>{3, -3, -4}));
    // Taken off by hand, since clearing the other bus in TearDown does not reach it and its
    // callback refers to a local vector.
    EventDispatcher<EventData>::RemoveListener("REWARD_LOADED", &got, "b");
}

GameOptions Fresh() {
    // Together with the process id this gives each call a folder of its own, so two games in one
    // run do not share saved progress.
    static int n = 0;
    GameOptions o;
    o.data = fs::temp_directory_path() / ("events-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    // A folder left by an earlier process with the same id would otherwise bring its saved values
    // along.
    fs::remove_all(o.data);
    return o;
}

TEST_F(EventsTest, EveryListenerIsDroppedWhenASceneUnloads) {
    Driver d(Fresh());
    ASSERT_NE(d.Execute("start").find("\"ok\":true"), std::string::npos);
    auto& engine = d.game().engine();
    // What the next scene's objects subscribe while it loads is kept.
    bool heardInNextScene = false;
    // The handler already in place is kept and called from the wrapper, so the game's own work on
    // a loaded scene still happens.
    auto loaded = engine.onSceneLoaded;
    engine.onSceneLoaded = [&](engine::Scene& s) {
        if (loaded) loaded(s);
        Bus::AddEvent(EventID::GraphicChanged, {&heardInNextScene, "next", [&](const std::any&) { heardInNextScene = true; }});
    };
    // Subscribed before the scene change. GraphicChanged is also taken by the next scene's
    // listener, so that id shows one listener dropped and another kept.
    for (EventID id : {EventID::GoldChanged, EventID::GraphicChanged, EventID::AvatarChanged})
        Bus::AddEvent(id, {&a, &Ear::On});
    ASSERT_NE(d.Execute("scene Proof").find("\"ok\":true"), std::string::npos);
    for (EventID id : {EventID::GoldChanged, EventID::GraphicChanged, EventID::AvatarChanged}) Bus::PostEvent(id, 1);
    EXPECT_EQ(heard, "");
    EXPECT_TRUE(heardInNextScene);
    // The wrapper refers to locals that are destroyed before the driver, so it must not stay in
    // the engine beyond this point.
    engine.onSceneLoaded = loaded;
}

TEST_F(EventsTest, AGameThatEndsWithoutUnloadingItsSceneLeavesNoListenerBehind) {
    {
        // The inner block ends the driver's life before the listeners are counted. No scene
        // command is sent, so the game's end alone has to empty the table.
        Driver d(Fresh());
        ASSERT_NE(d.Execute("start").find("\"ok\":true"), std::string::npos);
        Bus::AddEvent(EventID::GoldChanged, {&a, &Ear::On});
    }
    EXPECT_EQ(Bus::ListenerCount(EventID::GoldChanged), 0u);
    Bus::PostEvent(EventID::GoldChanged, 1);
    EXPECT_EQ(heard, "");
}

// ---- single-instance components

struct Counter : Singleton<Counter> {
    // Counts how often the set-up ran, which shows whether an instance was set up never, once or
    // repeatedly.
    int setUps = 0;
    void OnInitialize() override {
        Singleton::OnInitialize();
        ++setUps;
    }
};

struct Config : Singleton<Config> {
    // Asks for the same lasting behaviour through a flag that Music gets from its base, so the
    // test below can check both ways side by side.
    static constexpr bool kKeepAcrossScenes = true;
};

struct Music : LastingService<Music> {};

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(d.Execute("start").find("\"ok\":true"), std::string::npos); }
    engine::Scene& scene() { return d.game().engine().scene(); }
    void Frame() { d.game().engine().Frame(); }
    Driver d{Fresh()};
};

TEST_F(SingletonTest, TheFirstIsRecordedAndASecondOnlyWarns) {
    {
        LogWatch log;
        EXPECT_EQ(Counter::Instance(), nullptr);
        EXPECT_EQ(Counter::Instance(), nullptr);
        EXPECT_FALSE(Counter::Exists());
        EXPECT_EQ(log.Count("[SingletonComponent] Returning null instance for component of type Counter."), 2)
            << "the warning comes with every read";
    }
    Counter* first = scene().CreateObject("First")->Add<Counter>();
    EXPECT_EQ(Counter::Instance(), first);
    EXPECT_EQ(first->setUps, 1);

    LogWatch log;
    engine::GameObject* other = scene().CreateObject("Second");
    Counter* second = other->Add<Counter>();
    EXPECT_EQ(log.Count("[SingletonComponent] Instance already set for type Counter"), 1);
    EXPECT_EQ(Counter::Instance(), first);
    EXPECT_EQ(second->setUps, 0);
    // A whole frame passes so that a destruction put off until the frame's end would show in the
    // next check.
    Frame();
    EXPECT_FALSE(other->destroyed()) << "a second instance stays alive";

    // When the recorded one goes, the next read finds the other in the scene and sets it up once.
    first->gameObject().Destroy();
    Frame();
    // Must come before the next Instance call, because that read searches the scene and records
    // the second one.
    EXPECT_FALSE(Counter::Exists());
    EXPECT_EQ(Counter::Instance(), second);
    EXPECT_EQ(Counter::Instance(), second);
    EXPECT_EQ(second->setUps, 1);
}

TEST_F(SingletonTest, AnInactiveComponentIsFoundOnlyOnceItsObjectIsActive) {
    engine::GameObject* o = scene().CreateObject("Sleeping");
    // Switched off before the component is added, so adding it does not set it up.
    o->SetActive(false);
    Counter* c = o->Add<Counter>();
    EXPECT_EQ(Counter::Instance(), nullptr);
    EXPECT_EQ(c->setUps, 0);
    o->SetActive(true);  // wakes it: it records itself
    EXPECT_EQ(Counter::Instance(), c);
    EXPECT_EQ(c->setUps, 1);
    o->Destroy();
    Frame();
}

TEST_F(SingletonTest, LastingServicesKeepTheFirstAcrossScenesAndDropCopies) {
    Music* music = scene().CreateObject("Audio")->Add<Music>();
    Config* config = scene().CreateObject("Remote")->Add<Config>();
    ASSERT_NE(d.Execute("scene Proof").find("\"ok\":true"), std::string::npos);
    EXPECT_EQ(Music::Instance(), music);
    EXPECT_EQ(Config::Instance(), config);

    engine::GameObject* copy = scene().CreateObject("Audio copy");
    Music* copyMusic = copy->Add<Music>();
    engine::GameObject* configCopy = scene().CreateObject("Remote copy");
    configCopy->Add<Config>();
    EXPECT_TRUE(copyMusic->duplicate());
    // The ids are taken while the copies exist. After the frame the objects are gone and their
    // pointers must not be used.
    engine::ObjectId copyId = copy->id(), configCopyId = configCopy->id();
    Frame();
    EXPECT_FALSE(engine::Scene::IsAlive(copyId));
    EXPECT_FALSE(engine::Scene::IsAlive(configCopyId));
    EXPECT_EQ(Music::Instance(), music);
    EXPECT_EQ(Config::Instance(), config);
    // A scene change leaves these two in place, so they are destroyed by hand.
    music->gameObject().Destroy();
    config->gameObject().Destroy();
    Frame();
    EXPECT_FALSE(Music::Exists());
}

}  // namespace
