// The player's identity and sign-in: made once and kept, its secret key the player's alone and never in the
// public file, tokens that prove it, and the retry prompt when sign-in fails.
#include <sys/stat.h>

#include "OnlineFixture.h"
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
