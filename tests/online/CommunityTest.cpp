// The community in the menu, on the embedded store: the own profile board (renaming, the flag picker), the
// leaderboards, chat rooms, gift codes, cloud backup and restore, and the clean-up of banned players. Each
// bad input answers with its notice, writes nothing it should not and loses no saved value.
#include "OnlineFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/UiQuery.h"
#include "engine/ui/Text.h"
#include "foundation/Boards.h"
#include "foundation/Catalog.h"
#include "foundation/GameDatas.h"
#include "foundation/GunCatalog.h"
#include "foundation/SavePrefs.h"
#include "online/community/Backup.h"
#include "online/community/BannedTool.h"
#include "online/community/Chat.h"
#include "online/community/GiftCode.h"
#include "online/community/Leaderboard.h"
#include "online/community/ProfileBoard.h"
#include "online/ProfilePlayer.h"

using namespace onlinetest;
using redoubt::GameDatas;

namespace {

// The one stars argument fills both starNormal and stars, and the other two star counts are 0, so
// the total agrees with its parts. The VIP level is the remainder of gold by 7 and stays within 0
// to 6: gold 1555 gives 1.
json ProfileJson(const std::string& id, int gold, int stars = 3) {
    return json{{"avatar", nullptr}, {"id", id}, {"playerName", "P " + id}, {"playerAvtIndex", 5}, {"countryCode", 0},
                {"starNormal", stars}, {"starHard", 0}, {"starVeryHard", 0}, {"stars", stars},
                {"heroesPack", json::array({{{"Item1", 0}, {"Item2", 3}}})}, {"gunsPack", json::array()}, {"gold", gold},
                {"energy", 1}, {"vipLevel", gold % 7}, {"heroesCount", 1}, {"playerExpCurrent", 0}};
}

}  // namespace

// Each test begins in the menu with a signed-in player whose id is in me. The helpers hand out
// pointers into the live scene, which the scene owns and the tests must not delete.
class CommunityTest : public OnlineTest {
protected:
    std::string me;
    void SetUp() override {
        Start("", "GameMenu");
        SignIn();
        // The id is read after the sign-in, and an empty one stops the test here: paths such as
        // "Profile/" + me would otherwise name the whole node instead of one record.
        me = GameDatas::playerID();
        ASSERT_FALSE(me.empty());
    }
    // The frames between opening and fetching give the board time to build. A test that wants to
    // see a half-built board passes its own count or relies on the short default.
    template <class T>
    T* Open(const char* name, int frames = 3) {
        redoubt::Board_UIs::Instance->OpenBoard(name);
        Frames(frames);
        return redoubt::Board_UIs::Instance->GetBoard<T>(name);
    }
    // Waits for the busy sign to go, for 200 frames at most, then gives two more for the results
    // to show. It does not report a timeout: a request still running after that shows up in the
    // checks that follow.
    void Settle() {
        for (int i = 0; i < 200 && redoubt::onlineui::BusyShown(); ++i) Frames(1);
        Frames(2);
    }
    // A missing object and a missing text component both give an empty string, so a wrong path
    // fails the comparison with the expected text instead of crashing the run.
    std::string TextOf(engine::GameObject& root, const char* path) {
        engine::GameObject* o = root.Find(path);
        auto* t = o ? o->Get<engine::Text>() : nullptr;
        return t ? t->text : "";
    }
    std::string lastNotice() { return redoubt::onlineui::Recorded().lastNotice; }
};

// ---- the own profile and the flag picker

TEST_F(CommunityTest, ANameIsSavedOnlyWhenItCanStand) {
    auto* board = Open<redoubt::BoardProfile>("BoardProfile");
    ASSERT_TRUE(board);
    auto* table = board->gameObject().Find("Frame/Body")->Get<redoubt::ProfileTable>();
    ASSERT_TRUE(table);
    EXPECT_EQ(TextOf(board->gameObject(), "Frame/Body/Id"), "ID: " + redoubt::ProfileTable::ShownId(me));
    EXPECT_EQ(table->id, me) << "the copy button copies the whole id";
    // Every gun a player builds has its cell, owned ones first; the item's own gun has none.
    int buildable = 0, cells = 0;
    // A null entry counts as 0 here, as a hidden gun does, so only guns that can be built add to
    // the total.
    for (auto* g : redoubt::ResourcesData::Instance().GetGunDatabases()) buildable += g && !g->hiden;
    for (auto* c : board->gameObject().Find("Frame/Body/Guns")->children()) cells += c->activeSelf();
    EXPECT_EQ(cells, buildable);
    // The first three cases expect this name to survive, so they have to run before the cases that
    // save a new one.
    const std::string before = GameDatas::playerName();
    struct Case {
        std::string entered, notice, saved;
    } cases[] = {
        {"", "notice_nameEmpty", before},
        {"   \t\u200f ", "notice_nameEmpty", before},
        {std::string(1000, 'n'), "notice_nameTooLong", before},
        {"  Rook\u202e 7 ", "", "Rook 7"},
        {"Кестрел 爱", "", "Кестрел 爱"},
    };
    for (const Case& c : cases) {
        // The last notice is kept until the record is reset. Without this, a good name would seem
        // to raise the notice of the bad one before it.
        redoubt::onlineui::ResetRecord();
        table->Rename(c.entered);
        EXPECT_EQ(lastNotice(), c.notice) << c.entered.size();
        EXPECT_EQ(GameDatas::playerName(), c.saved);
        EXPECT_EQ(board->gameObject().Find("Frame/Body/NameField")->Get<engine::TextInput>()->text, c.saved)
            << "the field shows the saved name again";
    }
    // Leaving the field ends the editing as Return does.
    auto* field = board->gameObject().Find("Frame/Body/NameField")->Get<engine::TextInput>();
    field->Focus();
    Frames(1);
    field->text = "Kestrel";
    field->Blur();
    Frames(1);
    EXPECT_EQ(GameDatas::playerName(), "Kestrel");
    // Puts the name with Cyrillic and Chinese letters back, so that the push below tries the
    // database's rules on more than plain Latin text.
    GameDatas::SetPlayerName("Кестрел 爱");

    // The name the profile record carries is accepted by the database's rules.
    std::optional<bool> pushed;
    redoubt::Profile::PushProfile(redoubt::Profile::GetMineProfile(), [&](bool ok) { pushed = ok; });
    Settle();
    EXPECT_EQ(pushed, true);
    EXPECT_EQ(Read("Profile/" + me + "/playerName"), "Кестрел 爱");
}

TEST_F(CommunityTest, TheFlagPickerMarksTheChosenFlagEverywhere) {
    // The profile is opened first and stays open under the picker, since its avatar is checked
    // again once a flag has been chosen.
    auto* profile = Open<redoubt::BoardProfile>("BoardProfile");
    ASSERT_TRUE(profile);
    auto* picker = Open<redoubt::BoardNationalFlag>("BoardNationalFlag");
    ASSERT_TRUE(picker);
    const size_t count = redoubt::ResourcesData::Instance().ListAvatars().size();
    engine::GameObject* list = picker->gameObject().Find("Frame/Body/List/Content");
    ASSERT_TRUE(list);
    // Only three frames have passed since the opening, so a full list at this point would mean
    // that all items were built at once.
    EXPECT_LT(list->children().size(), count) << "one item a frame";
    // One frame for each item, and five to spare.
    Frames(int(count) + 5);
    ASSERT_EQ(list->children().size(), count);

    // Gathers the index of every marked item, not just the first. Comparing with a list of one
    // therefore also proves that the earlier mark was taken away.
    auto marked = [&] {
        std::vector<int> on;
        for (auto* item : list->children())
            if (item->Find("Select")->activeSelf()) on.push_back(item->Get<redoubt::FlagItem>()->avartarIndex);
        return on;
    };
    EXPECT_EQ(marked(), std::vector<int>{0});
    Put("Profile/rival", ProfileJson("rival", 10));
    auto* other = redoubt::PopupManager::OpenPopup<redoubt::BoardProfilePlayer>("BoardProfilePlayer");
    ASSERT_TRUE(other);
    other->Setup("rival");
    Settle();
    auto* theirs = other->gameObject().Find("Frame/Avatar")->Get<redoubt::ProfileAvatar>();
    // The 5 is the playerAvtIndex that ProfileJson writes. It differs from both the starting flag
    // 0 and the chosen 77, so a mix-up of the two players would show.
    ASSERT_EQ(theirs->shown, 5);
    list->children()[77]->Get<redoubt::FlagItem>()->Select();
    EXPECT_EQ(marked(), std::vector<int>{77});
    EXPECT_EQ(GameDatas::playerAvartarIndex(), 77);
    auto* avatar = profile->gameObject().Find("Frame/Body/Avatar")->Get<redoubt::ProfileAvatar>();
    EXPECT_EQ(avatar->shown, 77) << "the open profile follows at once";
    EXPECT_EQ(theirs->shown, 5) << "another player's profile keeps their flag";
    other->gameObject().SetActive(false);

    redoubt::Board_UIs::Instance->CloseBoard("BoardNationalFlag");
    Open<redoubt::BoardNationalFlag>("BoardNationalFlag", 10);
    EXPECT_EQ(list->children().size(), count) << "a second opening adds nothing";
}

// ---- leaderboards

TEST_F(CommunityTest, EachLeaderboardListsTheHighestWithoutBannedOrForgedRecords) {
    json profiles = json::object();
    // Gold runs from 1000 to 1590 in steps of 10, and stars from 0 to 12. The own 1555 thus falls
    // between p55 and p56, and the own 40 stars beat everyone.
    for (int i = 0; i < 60; ++i) {
        std::string id = "p" + std::to_string(i);
        profiles[id] = ProfileJson(id, 1000 + i * 10, i % 13);
    }
    profiles[me] = ProfileJson(me, 1555, 40);  // fourth by gold, first by stars
    profiles["forger"] = ProfileJson("p3", 999999);  // a record that claims another player's id
    Put("Profile", profiles);
    // An entry of false is not a ban. With p59 left out, p58 has the most gold and must lead the
    // list.
    Put("PlayerBanned", json{{"p59", true}, {"p58", false}});

    auto* board = Open<redoubt::BoardLeaderboard>("BoardLeaderboard");
    ASSERT_TRUE(board);
    Settle();
    auto* gold = board->gameObject().Find("Frame/Body/Pages/LeaderboardGolds")->Get<redoubt::LeaderboardGenerator>();
    ASSERT_TRUE(gold);
    ASSERT_EQ(gold->fillings, 1);
    // The 50 highest by gold hold the forger and p59; both are left out.
    ASSERT_EQ(gold->shown.size(), 48u);
    // Starts at 1 because each entry is compared with the one before it. Equal amounts may stand
    // next to each other.
    for (size_t i = 1; i < gold->shown.size(); ++i) EXPECT_GE(gold->shown[i - 1].gold, gold->shown[i].gold);
    EXPECT_EQ(gold->shown.front().id, "p58");
    // The forged record carries the id p3, as the real p3 does, so it has to be recognised by its
    // gold.
    for (auto& p : gold->shown) EXPECT_TRUE(p.id != "p59" && p.gold != 999999);

    // The own row, at its place, wears the frame and the own background.
    auto* content = gold->gameObject().Find("List/Content");
    redoubt::PlayerLeaderboardItem* own = nullptr;
    // Inactive rows are passed over, since they are not part of the list on show.
    for (auto* row : content->children())
        if (row->activeSelf() && row->Get<redoubt::PlayerLeaderboardItem>()->mine) own = row->Get<redoubt::PlayerLeaderboardItem>();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->background, 0);
    EXPECT_TRUE(own->gameObject().Find("Mine")->activeSelf());
    EXPECT_FALSE(own->gameObject().Find("Ban")->activeSelf()) << "no ban button without the test switch";

    // Stars: another order; back to gold reads the database again and reuses the rows.
    const size_t rows = content->children().size();
    board->SetTab("LeaderboardStars");
    Settle();
    auto* stars = board->gameObject().Find("Frame/Body/Pages/LeaderboardStars")->Get<redoubt::LeaderboardGenerator>();
    ASSERT_FALSE(stars->shown.empty());
    EXPECT_EQ(stars->shown.front().id, me);
    EXPECT_EQ(redoubt::PlayerLeaderboardItem::ValueText(stars->shown.front(), redoubt::LeaderboardType::stars), "<sprite name=\"star\"> 40");
    board->SetTab("LeaderboardGolds");
    Settle();
    // The first filling came with the opening of the board and the second with the return to this
    // tab. The visit to the stars page does not count here.
    EXPECT_EQ(gold->fillings, 2);
    EXPECT_EQ(content->children().size(), rows);
}

// ---- chat

class ChatTest : public CommunityTest {
protected:
    // Returns null when the popup cannot be opened, without trying to join, so a caller should
    // check the result before using it.
    redoubt::BoardChatRoom* Join(const std::string& room) {
        auto* popup = redoubt::PopupManager::OpenPopup<redoubt::BoardChatRoom>("BoardChatRoom");
        if (popup) popup->JoinRoom(room);
        Settle();
        return popup;
    }
    // Puts the text straight into the field and sends it. The frames after settling leave time for
    // the listener to report the message back, which is what fills the list.
    void Type(redoubt::BoardChatRoom& chat, const std::string& text) {
        chat.gameObject().Find("Frame/Input")->Get<engine::TextInput>()->text = text;
        chat.Send();
        Settle();
        Frames(2);
    }
    // Reads what the store holds, which may differ from what the popup shows, so a test can check
    // the two separately.
    json Room(const std::string& room) { return Read("Chat/" + room); }
};

TEST_F(ChatTest, MessagesAreSentCleanAndShownAsTyped) {
    auto* chat = Join("lobby");
    ASSERT_TRUE(chat);
    EXPECT_TRUE(redoubt::ChatAPI::watching());
    Type(*chat, "<color=red>red?</color> \x07 bell\n\u202eevil\u2066");
    ASSERT_EQ(chat->chatMessages.size(), 1u) << "the sender sees it when the listener reports it";
    const redoubt::ChatMessage& m = chat->chatMessages[0];
    // The markup survives as plain characters. The bell character is dropped and leaves the spaces
    // on both sides of it, hence two in a row; the line break becomes one space, and both
    // direction marks vanish.
    EXPECT_EQ(m.message, "<color=red>red?</color>  bell evil");
    EXPECT_EQ(m.sender, me);
    EXPECT_EQ(Room("lobby")[m.id]["message"], m.message);
    auto* row = chat->gameObject().Find("Frame/List/Content")->children().at(0);
    auto* text = row->Find("Bubble/Text")->Get<engine::Text>();
    EXPECT_FALSE(text->richText) << "markup is shown, not applied";
    EXPECT_EQ(text->plainText(), m.message);

    // Too long: refused before anything is written, and the text stays to be shortened.
    redoubt::onlineui::ResetRecord();
    const std::string tenThousand(10000, 'x');
    Type(*chat, tenThousand);
    EXPECT_EQ(lastNotice(), "notice_chatTooLong");
    EXPECT_EQ(chat->gameObject().Find("Frame/Input")->Get<engine::TextInput>()->text, tenThousand);
    EXPECT_EQ(Room("lobby").size(), 1u);
    // Empty (or only marks): nothing at all.
    Type(*chat, " \u200f\t");
    EXPECT_EQ(Room("lobby").size(), 1u);
    // The one notice is that of the long text, counted since the reset above, so the blank message
    // raised none of its own.
    EXPECT_EQ(redoubt::onlineui::Recorded().notices, 1);

    // A message under another player's id is refused by the database and shown to nobody.
    json forged = Room("lobby")[m.id];
    forged["sender"] = "someone";
    forged["id"] = "forged";
    // The request command is held to the database's rules for the signed-in player, whereas Put
    // stores records that such a player could not write.
    EXPECT_FALSE(Ask("request put Chat/lobby/forged " + forged.dump())["ok"].get<bool>());
    Frames(3);
    EXPECT_EQ(chat->chatMessages.size(), 1u);
    EXPECT_TRUE(Read("Chat/lobby/forged").is_null());
}

TEST_F(ChatTest, ALikeCountsOnceAndTheSortsReorderWithoutReading) {
    json room = json::object();
    // Each like is a key of its own under likes, so the number of keys is the number of likes.
    auto msg = [](const std::string& id, const char* time, int likes, int language) {
        json m{{"time", time}, {"message", "m " + id}, {"senderName", "Somebody"}, {"sender", "other"}, {"id", id},
               {"roomName", "lobby"}, {"avartarIndex", 4}, {"countryCode", 0}, {"systemLanguage", language}, {"likes", json::object()}};
        for (int i = 0; i < likes; ++i) m["likes"]["fan" + std::to_string(i)] = true;
        return m;
    };
    room["a"] = msg("a", "2030-01-07T10:00:00Z", 3, 6);
    // Message b is in the reader's language while a and c carry 6. The language sort can tell them
    // apart only as long as the device's language is not 6 itself.
    room["b"] = msg("b", "2030-01-07T09:00:00Z", 0, redoubt::ChatMessage::DeviceLanguage());
    room["c"] = msg("c", "2030-01-07T11:00:00Z", 1, 6);
    Put("Chat/lobby", room);
    auto* chat = Join("lobby");
    ASSERT_EQ(chat->chatMessages.size(), 3u);
    auto order = [&] {
        std::string s;
        for (auto& m : chat->chatMessages) s += m.id;
        return s;
    };
    // Oldest first: 09:00, 10:00, 11:00.
    EXPECT_EQ(order(), "bac");
    chat->ChangeSort(int(redoubt::SortBy::topLike));
    // Fewest likes first, with counts of 0, 1 and 3, which leaves the most liked message at the
    // end of the list.
    EXPECT_EQ(order(), "bca");
    chat->ChangeSort(int(redoubt::SortBy::language));
    // Within the same group the time decides, so a from 10:00 comes before c from 11:00.
    EXPECT_EQ(order(), "acb") << "other languages first, then the reader's";
    chat->ChangeSort(int(redoubt::SortBy::date));
    EXPECT_EQ(order(), "bac");

    // The sort is back to dates, so the first row must be b, the one message without likes. The id
    // is checked before the row is used.
    auto* rowB = chat->gameObject().Find("Frame/List/Content")->children().at(0)->Get<redoubt::ChatMessageItem>();
    ASSERT_EQ(rowB->chatMessage.id, "b");
    EXPECT_EQ(rowB->chatMessage.senderName, "Somebody");
    // The message keeps the whole sender name, and only the label is cut to five characters.
    EXPECT_EQ(TextOf(rowB->gameObject(), "Bubble/Name"), "Someb");
    rowB->Like();
    Settle();
    rowB->Like();  // a second like from this player is not sent
    Settle();
    // The whole node is compared, so a like stored twice or under another key would fail as well.
    EXPECT_EQ(Read("Chat/lobby/b/likes"), json({{me, true}}));
    EXPECT_EQ(TextOf(rowB->gameObject(), "Bubble/Like/Count"), "1");
    // The database holds a like to one per player as well.
    EXPECT_FALSE(Ask("request put Chat/lobby/b/likes/fan9 true")["ok"].get<bool>());
}

// ---- gift codes

class GiftCodeTest : public CommunityTest {
protected:
    redoubt::BoardGiftCode* board = nullptr;
    void SetUp() override {
        // The base set-up has to come first: it starts the menu in which the board is opened and
        // signs the player in.
        CommunityTest::SetUp();
        board = Open<redoubt::BoardGiftCode>("BoardGiftCode");
        ASSERT_TRUE(board);
    }
    // Gives back the board's answer. An empty string means that the code was granted, and anything
    // else is the text of the refusal.
    std::string Redeem(const std::string& code) {
        board->gameObject().Find("Frame/Body/Code")->Get<engine::TextInput>()->text = code;
        board->GetCode();
        Settle();
        return board->lastAnswer;
    }
};

TEST_F(GiftCodeTest, EachCodeGrantsOncePerPlayerAndNoMoreThanItsLimit) {
    const int gold = GameDatas::Gold(), energy = GameDatas::Energy();
    // Apart from the amount "12x" this record is complete and has uses left, so the bad number
    // alone can be the reason for the refusal.
    Put("GiftCode/ODD", json{{"codeId", "ODD"}, {"actions", json::array({{{"key", "gold"}, {"value", "12x"}}})}, {"max", 5}, {"received", json::object()}});
    struct Case {
        std::string code, answer;
    } refused[] = {
        {"", redoubt::BoardGiftCode::kNotAvailable},
        {"NOSUCHCODE", redoubt::BoardGiftCode::kNotAvailable},
        {"REDOUBT500/received", redoubt::BoardGiftCode::kNotAvailable},  // not a code: no other node is read
        {"ODD", redoubt::BoardGiftCode::kNotAvailable},                  // an amount that is not a number
        {"USEDUP", redoubt::BoardGiftCode::kExpired},
    };
    for (const Case& c : refused) EXPECT_EQ(Redeem(c.code), c.answer) << c.code;
    // The answers are fixed texts, shown as they stand.
    std::string shown;
    // Lets the last answer, that of USEDUP, reach the screen before the texts are collected.
    Frames(2);
    const json texts = Ask("texts");
    for (auto& t : texts["texts"]) shown += t["text"].get<std::string>() + "\n";
    // Every collected text ends with a line break, and the search includes it, so the answer must
    // stand at the end of a shown text and not merely inside it.
    EXPECT_NE(shown.find(std::string(redoubt::BoardGiftCode::kExpired) + "\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Have no key"), std::string::npos) << shown;
    EXPECT_EQ(board->granted, 0);
    // A refused code must not use up one of its redemptions either.
    EXPECT_TRUE(Read("GiftCode/ODD/received").empty());

    EXPECT_EQ(Redeem("REDOUBT500"), "");
    // Both amounts are measured against the values read at the start, so whatever the player began
    // with does not matter.
    EXPECT_EQ(GameDatas::Gold(), gold + 500);
    EXPECT_EQ(GameDatas::Energy(), energy + 20);
    EXPECT_EQ(Redeem("REDOUBT500"), redoubt::BoardGiftCode::kAlready);
    EXPECT_EQ(GameDatas::Gold(), gold + 500) << "granted once";
}

TEST_F(GiftCodeTest, TheLastUseTakenMeanwhileByAnotherPlayerGrantsNothing) {
    // The board reads FIRSTONLY with its one use free; before its own redemption lands, another player's does.
    const int gold = GameDatas::Gold();
    // The steps of Redeem are written out here because Redeem settles at once, which would finish
    // the redemption before the rival's record is in place.
    board->gameObject().Find("Frame/Body/Code")->Get<engine::TextInput>()->text = "FIRSTONLY";
    board->GetCode();
    board->GetCode();  // a second press while the first runs does nothing
    Put("GiftCode/FIRSTONLY/received/rival", "rival");
    Settle();
    EXPECT_EQ(board->lastAnswer, redoubt::BoardGiftCode::kExpired);
    EXPECT_EQ(GameDatas::Gold(), gold);
    // Only the rival is listed: the losing redemption must not add this player beyond the limit.
    EXPECT_EQ(Read("GiftCode/FIRSTONLY/received"), json({{"rival", "rival"}}));
}

// ---- cloud backup

class BackupTest : public CommunityTest {
protected:
    std::optional<bool> backedUp;
    // Holds the reason for a failure, and an empty string for success. It is an optional so that a
    // callback that never ran is not taken for a success.
    std::optional<std::string> recovered;
    void Backup() {
        backedUp.reset();
        redoubt::GameCloud::Backup([&](bool ok) { backedUp = ok; });
        Settle();
    }
    void Recover() {
        recovered.reset();
        redoubt::GameCloud::Recover([&](const std::string& f) { recovered = f; });
        Settle();
    }
};

TEST_F(BackupTest, ARestoreBringsBackEveryValueAndAFailedOneChangesNothing) {
    using redoubt::SavePrefs;
    GameDatas::SetGold(4321);
    SavePrefs::SetInt("QuantityItemfreeB52", 7);  // the last item
    SavePrefs::SetString("HeroesUsed", "[0, 2]");
    GameDatas::SetPlayerAvartarIndex(31);
    Backup();
    ASSERT_EQ(backedUp, true);
    // This copy serves twice: the spoilt records below are made from it, and it is stored again
    // unchanged for the restore that must succeed.
    json record = Read("Backup/" + me);
    EXPECT_EQ(record["version"], redoubt::BackupStruct::kVersion);
    EXPECT_FLOAT_EQ(record["keysFloat"]["VolumeMusic"].get<float>(), 0.8f) << "a value never stored goes with its default";
    EXPECT_TRUE(record["keysString"]["TimePopRate"].is_null());

    // Local play goes on; the restore takes the backed-up values back, the stored-later ones away.
    GameDatas::SetGold(10);
    SavePrefs::SetInt("QuantityItemfreeB52", 0);
    SavePrefs::SetInt("StarsLevelhardStage2", 3);
    // Stores the given record, tries to restore it and expects the named notice. It checks one
    // value the backup would overwrite and one it would remove, so a restore that stops halfway is
    // noticed in either direction.
    auto failsWith = [&](const json& stored, const std::string& why) {
        Put("Backup/" + me, stored);
        Recover();
        EXPECT_EQ(recovered, why) << stored.dump().substr(0, 80);
        EXPECT_EQ(GameDatas::Gold(), 10) << "a failed restore leaves every value";
        EXPECT_EQ(SavePrefs::GetInt("StarsLevelhardStage2", 0), 3);
    };
    // Each copy is spoilt in one place only: a version one too high, a text where the gold should
    // be a number, and a list in place of a whole section.
    json newer = record, damaged = record, wrongKind = record;
    newer["version"] = redoubt::BackupStruct::kVersion + 1;
    damaged["keysInt"]["Gold"] = "lots";
    wrongKind["keysString"] = json::array();
    failsWith(newer, "notice_backupNewer");
    failsWith(damaged, "notice_backupDamaged");
    failsWith(wrongKind, "notice_backupDamaged");
    failsWith(json("just text"), "notice_backupDamaged");

    // The good record must be back before the network goes off, so that the lost connection is the
    // only reason left for the failure.
    Put("Backup/" + me, record);
    ASSERT_TRUE(Ask("network off")["ok"].get<bool>());
    Recover();
    EXPECT_EQ(recovered, "notice_recoverFail");
    EXPECT_EQ(GameDatas::Gold(), 10);
    ASSERT_TRUE(Ask("network on")["ok"].get<bool>());

    // The same record that failed offline now goes through, which shows that the failed attempt
    // left nothing behind to block a new one.
    Recover();
    EXPECT_EQ(recovered, "");
    EXPECT_EQ(GameDatas::Gold(), 4321);
    EXPECT_EQ(SavePrefs::GetInt("QuantityItemfreeB52", 0), 7);
    EXPECT_EQ(SavePrefs::GetString("HeroesUsed"), "[0, 2]");
    EXPECT_EQ(GameDatas::playerAvartarIndex(), 31);
    EXPECT_EQ(SavePrefs::GetInt("StarsLevelhardStage2", 0), 0) << "stored after the backup: gone with the restore";
    EXPECT_FLOAT_EQ(SavePrefs::GetFloat("VolumeMusic", 0), 0.8f);
}

TEST_F(BackupTest, NobodyReadsOrWritesAnotherPlayersBackup) {
    Put("Backup/someone", json{{"keysInt", {{"Gold", 99999}}}});
    EXPECT_FALSE(Ask("request get Backup/someone")["ok"].get<bool>());
    EXPECT_FALSE(Ask("request put Backup/someone {\"keysInt\":{\"Gold\":1}}")["ok"].get<bool>());
    // The stored amount is still 99999, so the refused write did not change the record in part.
    EXPECT_EQ(Read("Backup/someone/keysInt/Gold"), 99999);
}

// ---- the clean-up of banned players

TEST_F(CommunityTest, TheCleanUpRemovesOnlyTheBannedPlayersRecords) {
    auto* db = redoubt::OnlinePlatform::Get().embedded();
    ASSERT_TRUE(db);
    // With nobody banned yet, a run must find no ids and remove nothing.
    redoubt::BannedCleanup none = redoubt::ClearBannedProfiles(*db);
    EXPECT_TRUE(none.ids.empty());
    EXPECT_EQ(none.removed, 0);

    Put("Profile/cheat", ProfileJson("cheat", 5));
    Put("Profile/fair", ProfileJson("fair", 5));
    Put("Tournament/normal/playerDatas/cheat", json{{"id", "cheat"}, {"wave", 99}, {"time", "00:01:00"}});
    Put("Tournament/myrdex/playerDatas/fair", json{{"id", "fair"}, {"wave", 3}, {"time", "00:01:00"}});
    // Three kinds of entry: a banned player with records, one whose entry is false, and a banned
    // one who has no records at all.
    Put("PlayerBanned", json{{"cheat", true}, {"fair", false}, {"gone", true}});
    redoubt::BannedCleanup done = redoubt::ClearBannedProfiles(*db);
    EXPECT_EQ(done.ids, (std::vector<std::string>{"cheat", "gone"}));
    // The two are cheat's profile and tournament record. The id gone is listed among the banned,
    // but adds nothing to the count and causes no error.
    EXPECT_EQ(done.removed, 2);
    EXPECT_TRUE(done.errors.empty());
    EXPECT_TRUE(Read("Profile/cheat").is_null());
    EXPECT_TRUE(Read("Tournament/normal/playerDatas/cheat").is_null());
    EXPECT_FALSE(Read("Profile/fair").is_null());
    EXPECT_FALSE(Read("Tournament/myrdex/playerDatas/fair").is_null());

    // The developer scene's button does the same, and is usable again once done.
    Put("Profile/cheat", ProfileJson("cheat", 5));
    Ask("scene BannedTool");
    Frames(2);
    auto tools = Ask("find PlayerBannedManager")["objects"];
    ASSERT_EQ(tools.size(), 1u);
    auto buttons = Ask("buttons")["buttons"];
    auto clear = std::find_if(buttons.begin(), buttons.end(), [](auto& b) { return b["label"] == "Clear banned profile"; });
    // Must come before the tap, because the iterator is dereferenced there to read the button's
    // position.
    ASSERT_NE(clear, buttons.end());
    // The button is pressed through its place on the screen, as a player would do it, so one that
    // is covered or out of reach would fail the test too.
    Ask("tap " + std::to_string(int((*clear)["screen"][0])) + " " + std::to_string(int((*clear)["screen"][1])));
    Frames(5);
    EXPECT_TRUE(Read("Profile/cheat").is_null());
    auto* tool = scene().FindObjectOfType<redoubt::PlayerBannedManager>();
    ASSERT_TRUE(tool);
    EXPECT_FALSE(tool->loading);
    EXPECT_EQ(tool->runs, 1);
}

// ---- the look

// Every community board at three screen shapes: no text clipped, nothing tappable under 44 pixels.
TEST(CommunityLook, EveryBoardIsTidyAtEveryScreenShape) {
    for (auto [w, h] : {std::pair{1280, 720}, {960, 720}, {1680, 720}}) {
        // Declared before the driver, so it is destroyed after it, and the folder exists for as
        // long as the game uses it.
        TempFolder folder;
        redoubt::OnlinePlatform::Reset();
        redoubt::GameOptions o;
        o.data = folder.path();
        o.width = w;
        o.height = h;
        redoubt::Driver d(o);
        auto ask = [&](const std::string& line) { return json::parse(d.Execute(line)); };
        ask("signin");
        ASSERT_TRUE(ask("scene GameMenu")["ok"].get<bool>());
        ask("step 3");
        auto& scene = d.game().engine().scene();
        auto tidy = [&](const std::string& where) {
            for (auto& t : engine::UiQuery::VisibleTexts(scene)) EXPECT_FALSE(t.overflows) << w << "x" << h << " " << where << ": " << t.path;
            // Sizes are divided by this scale so that the limit of 44 counts in the canvas's
            // reference units: on a screen twice the reference height, a control must measure 88
            // screen pixels.
            float scale = engine::Canvas::ScreenSize().y / engine::Canvas::kReferenceHeight;
            for (auto& b : engine::UiQuery::TappableControls(scene)) {
                auto* rt = scene.Find(b.path)->Get<engine::RectTransform>();
                EXPECT_GE(rt->hitRect().w / scale, 44.f) << where << ": " << b.path;
                EXPECT_GE(rt->hitRect().h / scale, 44.f) << where << ": " << b.path;
            }
        };
        // Each board is closed and given half a second before the next one opens, so that the
        // checks see one board at a time.
        for (const char* board : {"BoardProfile", "BoardNationalFlag", "BoardLeaderboard", "BoardGiftCode"}) {
            redoubt::Board_UIs::Instance->OpenBoard(board);
            ask("step 1");
            tidy(board);
            redoubt::Board_UIs::Instance->CloseBoard(board);
            ask("step 0.5");
        }
        auto* chat = redoubt::PopupManager::OpenPopup<redoubt::BoardChatRoom>("BoardChatRoom");
        ASSERT_TRUE(chat);
        chat->JoinRoom("lobby");
        // The 120 letters without a space offer no place to break the line, which is the hardest
        // case for the bubble's width.
        chat->gameObject().Find("Frame/Input")->Get<engine::TextInput>()->text = std::string(120, 'w') + " a long line";
        chat->Send();
        ask("step 1");
        tidy("BoardChatRoom");
        chat->gameObject().SetActive(false);
        // Another player's profile, with a long name and every hero, gun and level owned.
        json rich = ProfileJson("rich", 1234567, 999);
        rich["playerName"] = std::string(64, 'W');
        rich["vipLevel"] = 14;
        // Assigning one past the end makes a JSON array grow by an entry. Index 0 replaces the
        // hero from ProfileJson, and the indices up to 7 add the others.
        for (int i = 0; i < 8; ++i) rich["heroesPack"][i] = {{"Item1", i}, {"Item2", 20}};
        for (int i = 0; i < 13; ++i) rich["gunsPack"][i] = {{"Item1", i}, {"Item2", 5}};
        ask("db put Profile/rich " + rich.dump());
        auto* other = redoubt::PopupManager::OpenPopup<redoubt::BoardProfilePlayer>("BoardProfilePlayer");
        ASSERT_TRUE(other);
        other->Setup("rich");
        ask("step 1");
        tidy("BoardProfilePlayer");
        // An error logged anywhere in the walk through the boards fails the test, even if every
        // layout was in order.
        EXPECT_EQ(ask("state")["errors"], json::array());
    }
    // The last driver is gone by now, as it lives inside the loop, so the platform can be reset
    // for the tests that follow.
    redoubt::OnlinePlatform::Reset();
}
