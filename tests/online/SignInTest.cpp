// The player's identity and sign-in: made once and kept, its secret key the player's alone and never in the
// public file, tokens that prove it, and the retry prompt when sign-in fails.
#include <sys/stat.h>

#include <functional>

#include "OnlineFixture.h"
#include "engine/ui/Text.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/Settings.h"
#include "online/SignIn.h"

using namespace onlinetest;

TEST(Identity, IsMadeOnceKeptAndTheSecretStaysPrivate) {
    TempFolder dir;
    auto first = platform::Identity::LoadOrCreate(dir.path());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->created());
    auto again = platform::Identity::LoadOrCreate(dir.path());
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->created());
    EXPECT_EQ(again->id(), first->id());
    EXPECT_EQ(again->name(), first->name());
    EXPECT_EQ(first->id().size(), 25u);

    struct stat st{};
    ASSERT_EQ(::stat((dir / "identity.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string secret = ReadBytes(dir / "identity.key");
    std::string pub = ReadBytes(dir / "identity.json");
    while (!secret.empty() && secret.back() == '\n') secret.pop_back();
    EXPECT_EQ(pub.find(secret), std::string::npos) << "the public file holds no secret";
    EXPECT_NE(pub.find(first->id()), std::string::npos);

    // A name is kept; a key file others could read is made private again.
    ASSERT_TRUE(first->SetName("Major Tom"));
    ::chmod((dir / "identity.key").c_str(), 0644);
    auto renamed = platform::Identity::LoadOrCreate(dir.path());
    EXPECT_EQ(renamed->name(), "Major Tom");
    ::stat((dir / "identity.key").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A damaged key is moved aside, never deleted, and a new identity takes its place.
    WriteBytes(dir / "identity.key", "not a key\n");
    auto fresh = platform::Identity::LoadOrCreate(dir.path());
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->created());
    EXPECT_NE(fresh->id(), first->id());
    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        aside += e.path().filename().string().rfind("identity.key.damaged-", 0) == 0;
    EXPECT_EQ(aside, 1);
}

// Every way a key file can be damaged, bytes flipped in its seed or in its public half among them: the file
// is kept byte for byte, the old public file beside it, and the new identity says what it set aside.
TEST(Identity, ADamagedKeyIsKeptAsideAndNeverReadAsAnotherPlayer) {
    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
    };
    auto flip = [](size_t at) {
        return [at](std::string key) {
            key[at] = key[at] == 'A' ? 'B' : 'A';
            return key;
        };
    };
    const Case cases[] = {
        {"a character of the seed", flip(10)},
        {"a character of the public half", flip(60)},
        {"zeros", [](std::string key) { return std::string(key.size(), '\0'); }},
        {"cut short", [](std::string key) { return key.substr(0, 40); }},
        {"garbage", [](std::string) { return std::string("\xff\xfe not a key at all"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        auto first = platform::Identity::LoadOrCreate(dir.path());
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->setAside().empty());
        std::string key = ReadBytes(dir / "identity.key");
        std::string damaged = c.damage(key);
        WriteBytes(dir / "identity.key", damaged);

        auto next = platform::Identity::LoadOrCreate(dir.path());
        ASSERT_TRUE(next);
        EXPECT_TRUE(next->created());
        EXPECT_NE(next->id(), first->id());
        ASSERT_FALSE(next->setAside().empty()) << "the player must be told";
        EXPECT_EQ(ReadBytes(dir / next->setAside()), damaged) << "kept byte for byte";
        bool oldPublicKept = false;
        for (auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("identity.json.damaged-", 0) == 0)
                oldPublicKept = ReadBytes(e.path()).find(first->id()) != std::string::npos;
        EXPECT_TRUE(oldPublicKept) << "the old player's public file is kept beside it";
        auto again = platform::Identity::LoadOrCreate(dir.path());
        EXPECT_EQ(again->id(), next->id());
        EXPECT_TRUE(again->setAside().empty()) << "told once";
    }
}

TEST(Identity, TokensProveTheirPlayerAndNothingElse) {
    TempFolder dir;
    auto me = *platform::Identity::LoadOrCreate(dir / "a");
    auto other = *platform::Identity::LoadOrCreate(dir / "b");
    const std::int64_t now = 1900000000;
    std::string token = me.Token(now);
    EXPECT_EQ(platform::Identity::VerifyToken(token, now), me.id());
    EXPECT_EQ(platform::Identity::VerifyToken(token, now + 590), me.id());

    std::string forgedId = token;
    forgedId.replace(3, me.id().size(), other.id());  // another player's id on my key and signature
    std::string otherTail = other.Token(now);
    const std::pair<std::string, const char*> bad[] = {
        {token.substr(0, token.size() - 2) + (token.back() == 'A' ? "BB" : "AA"), "a changed signature"},
        {forgedId, "an id that is not the key's"},
        {token.substr(0, token.rfind('.')) + otherTail.substr(otherTail.rfind('.')), "another key's signature"},
        {me.Token(now - 3600), "an hour old"},
        {me.Token(now + 3600), "from the future"},
        {"v1.garbage", "no form at all"},
        {"", "empty"},
    };
    for (auto& [t, why] : bad) EXPECT_FALSE(platform::Identity::VerifyToken(t, now)) << why;
}

TEST_F(OnlineTest, SignInWithoutAServerMakesTheIdentityThePlayer) {
    EXPECT_TRUE(redoubt::GameDatas::playerID().empty()) << "nobody is signed in at first";
    EXPECT_FALSE(redoubt::ServiceManager::IsSignInService());
    int ok = 0, events = 0;
    redoubt::EventDispatcher<>::AddEvent(redoubt::EventID::ServiceChanged,
                                         redoubt::Listener(nullptr, "count", [&](const std::any& p) { events += *redoubt::PayloadAs<bool>(p); }));
    redoubt::GameService::SignInService([&] { ++ok; }, nullptr);
    EXPECT_TRUE(redoubt::Proccessing::IsShown());
    Frames(2);
    EXPECT_FALSE(redoubt::Proccessing::IsShown());
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(events, 1);
    std::string id = redoubt::GameDatas::playerID();
    EXPECT_EQ(id, redoubt::OnlinePlatform::Get().identity()->id());
    EXPECT_TRUE(redoubt::ServiceManager::IsSignInService());
    EXPECT_EQ(redoubt::GameDatas::playerName(), redoubt::OnlinePlatform::Get().identity()->name());

    // The next run finds the same player.
    Start();
    SignIn();
    EXPECT_EQ(redoubt::GameDatas::playerID(), id);
}

TEST_F(OnlineTest, OfflineSignInOffersARetryAndCancelGoesOn) {
    Ask("network off");
    int ok = 0, failed = 0;
    redoubt::GameService::SignInService([&] { ++ok; }, [&] { ++failed; });
    auto& rec = redoubt::onlineui::Recorded();
    EXPECT_EQ(rec.confirms, 1) << "fails at once, without a dialogue";
    EXPECT_EQ(rec.lastConfirm, redoubt::onlineui::Text("notice_signIn"));
    EXPECT_FALSE(rec.lastMustFollow);
    EXPECT_FALSE(redoubt::Proccessing::IsShown());
    EXPECT_TRUE(scene().Find("Popups/BoardConfirm")->activeInHierarchy());
    rec.confirmOK();  // again: fails again at once
    EXPECT_EQ(rec.confirms, 2);
    rec.confirmCancel();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(redoubt::GameDatas::playerID().empty());
}

TEST_F(OnlineTest, TheTestUserIsSignedInUnderItsFixedId) {
    redoubt::GameSettings::SetValue(false, true);
    EXPECT_EQ(redoubt::GameDatas::playerID(), redoubt::TestUser::kId);
    redoubt::GameSettings::ClearValues();
    EXPECT_TRUE(redoubt::GameDatas::playerID().empty());
}

// A damaged settings file and a damaged key found at one start: each is set aside and told in the first
// scene, one notice after the other, and nothing is replaced silently.
TEST_F(OnlineTest, ADamagedSaveAndADamagedKeyAreEachToldInTheFirstScene) {
    Start();
    SignIn();
    const std::string before = redoubt::OnlinePlatform::Get().identity()->id();
    driver.reset();
    redoubt::OnlinePlatform::Reset();
    WriteBytes(folder / "prefs.db", "this is not a settings file");
    std::string key = ReadBytes(folder / "identity.key");
    key[60] = key[60] == 'A' ? 'B' : 'A';
    WriteBytes(folder / "identity.key", key);

    Start("", "GameLoadStart");
    Seconds(1);
    auto message = [&] {
        engine::GameObject* m = scene().Find("Popups/BoardNotice/Frame/Message");
        auto* t = m && m->activeInHierarchy() ? m->Get<engine::Text>() : nullptr;
        return t ? t->text : std::string();
    };
    std::string first = message();
    EXPECT_NE(first.find("saved progress on this computer could not be read"), std::string::npos) << first;
    EXPECT_NE(first.find("prefs.db.damaged-"), std::string::npos) << "names the file kept";
    ASSERT_TRUE(Ask("key Return")["ok"].get<bool>());
    Seconds(1);
    std::string second = message();
    EXPECT_NE(second.find("a new player was made"), std::string::npos) << second;
    EXPECT_NE(second.find("identity.key.damaged-"), std::string::npos);
    EXPECT_NE(redoubt::OnlinePlatform::Get().identity()->id(), before);
    ASSERT_TRUE(Ask("key Return")["ok"].get<bool>());
    Seconds(1);
    EXPECT_EQ(message(), "") << "each is told once";
}
