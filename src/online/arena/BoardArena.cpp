/*
 * Runs the arena board from opening to play, together with its rows, badges, reward panel and
 * rules panel. OnBegin starts a chain of online steps: sign-in, version, the operator's switch,
 * closing the old room, collecting its result, posting an entry and reading the current room. Each
 * step calls the next from its answer and carries the chain number, which Current tests so that
 * answers to an earlier opening are dropped. ShowRoom ends the chain: it pays a collected result
 * first, then fills the list and starts the countdown, whose end starts a new chain. Play uses the
 * map that ShowRoom stored.
 */
#include "online/arena/BoardArena.h"

#include <algorithm>
#include <chrono>

#include <spdlog/spdlog.h>

#include "battle/GameSetup.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/content/Content.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "foundation/AudioManager.h"
#include "foundation/Catalog.h"
#include "foundation/Effects.h"
#include "foundation/Extensions.h"
#include "foundation/GameDatas.h"
#include "foundation/SavePrefs.h"
#include "foundation/GiftScreens.h"
#include "foundation/HeroCatalog.h"
#include "foundation/Language.h"
#include "foundation/Notices.h"
#include "foundation/ScrollWidgets.h"
#include "foundation/Vip.h"
#include "foundation/Widgets.h"
#include "menus/Boards.h"
#include "menus/MenuParts.h"
#include "online/AccountAPI.h"
#include "online/BoardRows.h"
#include "online/Links.h"
#include "online/OnlineUi.h"
#include "online/Profile.h"
#include "online/ProfilePlayer.h"
#include "online/SignIn.h"
#include "online/Version.h"
#include "online/arena/ArenaAPI.h"

namespace redoubt {

REGISTER_DATA(ArenaReward)
REGISTER_COMPONENT(ArenaRankUI)
REGISTER_COMPONENT(ArenaRankSort)
REGISTER_COMPONENT(ArenaPlayerItem)
REGISTER_COMPONENT(ArenaBarrierItem)
REGISTER_COMPONENT(BoardRewardArena)
REGISTER_COMPONENT(BoardInformationArena)
REGISTER_COMPONENT(ArenaRankTitle)
REGISTER_COMPONENT(RewardInfomationItem)
REGISTER_COMPONENT(RewardMaxInfomationItem)
REGISTER_COMPONENT(BoardArena)

using engine::GameObject;
using menus::Part;
using menus::OptionalPart;

namespace {

using rows::Bind;
using rows::SetText;
using rows::Show;
using rows::ToEnd;

const engine::Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kCyan{0, 1, 1, 1}, kYellow{1, 235 / 255.f, 4 / 255.f, 1};

std::string T(const std::string& key) { return language::LanguageManager::GetText(key); }
std::string Fmt(const std::string& key, std::vector<std::string> values) { return language::Format(T(key), values); }


std::string RankChangeText(int rankPlus) {
    return T(rankPlus > 0 ? "arena_rank_increase" : rankPlus < 0 ? "arena_rank_decrease" : "arena_rank_noChange");
}


}  // namespace

// ---- rewards

const std::vector<GiftPack>& ArenaReward::RewardRank::Band(int top) const {
    // Tested from the best place down, so each test needs only its upper bound: place 7 fails the
    // first three and falls in top4_10. Anything up to 1, zero included, counts as first.
    if (top <= 1) return top1;
    if (top == 2) return top2;
    if (top == 3) return top3;
    if (top <= 10) return top4_10;
    if (top <= 39) return top11_39;
    return top40_50;
}

GiftList ArenaReward::GetGift(int rank, int top) const {
    GiftList out;
    // Ranks count from 1 and the table from 0. A rank without an entry yields an empty list, not
    // an error, so callers need no test of their own.
    if (rank < 1 || rank > int(rewardRanks.size())) return out;
    for (const GiftPack& pack : rewardRanks[rank - 1].Band(top))
        if (auto g = pack.GetGift()) out.push_back(std::move(g));
    return out;
}

// GetGift gives nothing for a rank the table lacks, so a short table would cost players their
// rewards silently; this check reports it with the data instead.
void ArenaReward::Check(engine::DataCheck& check) const {
    if (int(rewardRanks.size()) != ArenaLeague::rankMax)
        check.Error("rewardRanks", fmt::format("needs one entry per rank ({}), has {}", ArenaLeague::rankMax, rewardRanks.size()));
}

const ArenaReward* ArenaReward::Get(const std::string& name) { return engine::Content::Get().Data<ArenaReward>(name); }

// ---- badges

void ArenaRankUI::Active(bool active) { Show(gameObject().Find(lockObj), !active); }

void ArenaRankUI::Highlight(bool highlight) {
    const float s = highlight ? 1.f : 0.5f;
    gameObject().transform.SetLocalScale({s, s});
}

void ArenaRankUI::SetRank(int rank) {
    if (rank < 1 || rank > int(sprites.size())) return;
    for (const std::string& path : images)
        if (GameObject* o = gameObject().Find(path))
            if (auto* img = o->Get<engine::Image>()) img->image = sprites[rank - 1];
}

void ArenaRankSort::SetRank(int rank) { StartRoutine(IESetRank(rank)); }

// Badges count as ranks in the order they are found under the body: with rank 4, the first four
// are unlocked, the fourth stands at full size and the rest stay locked. The order of the children
// must therefore follow the ranks.
engine::Routine ArenaRankSort::IESetRank(int rank) {
    rank_ = rank;
    GameObject* holder = gameObject().Find(body);
    std::vector<ArenaRankUI*> badges;
    if (holder) holder->GetAllInChildren<ArenaRankUI>(badges, true);
    GameObject* centre = nullptr;
    for (int i = 0; i < int(badges.size()); ++i) {
        badges[i]->Active(i < rank);
        badges[i]->Highlight(rank == i + 1);
        badges[i]->SetRank(i + 1);
        if (rank == i + 1) centre = &badges[i]->gameObject();
    }
    SetText(gameObject().Find(rankText), ArenaAPI::GetRankTex(rank));
    co_await engine::EndOfFrame();
    if (centre && holder) {
        auto& c = engine::RectTransform::Of(*centre);
        auto& b = engine::RectTransform::Of(*holder);
        // The holder moves by the opposite of the badge's offset: a badge at x 240 puts the holder
        // at -240, which brings that badge to the middle.
        b.anchoredPosition.x = -c.anchoredPosition.x;
    }
}

// ---- rows

void ArenaPlayerItem::Setup(int place, int rankPlus, const Arena::RankData::Room::PlayerData& data) {
    GameObject& g = gameObject();
    GameObject* medal = g.Find(rankIcon);
    Show(medal, place >= 1 && place <= 3);
    if (medal && place >= 1 && place <= 3)
        if (auto* ui = medal->Get<ImageUI>()) ui->SetIndex(place - 1);
    GameObject* placeText = g.Find(rankText);
    Show(placeText, place > 3);
    SetText(placeText, std::to_string(place));
    if (rankPlusObjs.size() >= 2) {
        Show(g.Find(rankPlusObjs[0]), rankPlus > 0);
        Show(g.Find(rankPlusObjs[1]), rankPlus < 0);
    }
    SetText(g.Find(nameText), Extensions::GetDisplay(data.playerName.empty() ? std::string("-") : data.playerName, 20));
    SetText(g.Find(waveText), fmt::format("Wave: {}", data.wave));
    SetText(g.Find(timeText), Extensions::GetDisplay(std::chrono::seconds(int64_t(data.time.TotalSeconds()))));
    const ResourcesData& catalog = ResourcesData::Instance();
    for (size_t k = 0; k < herosUsedItems.size(); ++k) {
        GameObject* slot = g.Find(herosUsedItems[k]);
        const HeroDatabase* hero = k < data.heroesUsed.size() ? catalog.GetHeroDatabase(data.heroesUsed[k]) : nullptr;
        Show(slot, hero != nullptr);
        if (slot && hero)
            if (auto* img = slot->Get<engine::Image>()) img->image = hero->icon;
    }
    id = data.id;
    // An empty id is never the player's own, even while playerID is empty too; otherwise a record
    // without an id would be marked as mine and BuildList would take it for the own row.
    mine = !id.empty() && GameDatas::playerID() == id;
    Show(g.Find(borderMineObj), mine);
    // The medal places keep their backdrops 1 to 3 even for the player's own row, which then only
    // the border marks. At place 12 the own row takes backdrop 0 and another player's takes 4.
    const int back = place >= 1 && place <= 3 ? place : mine ? 0 : 4;
    for (int i = 0; i < int(backgrounds.size()); ++i) Show(g.Find(backgrounds[i]), i == back);
    if (GameObject* a = g.Find(avatar))
        if (auto* img = a->Get<engine::Image>())
            if (const AvatarDatabase* av = catalog.Avatars(data.avartaIndex)) img->image = av->avatar;
    if (GameObject* v = g.Find(vipIcon))
        if (auto* img = v->Get<engine::Image>())
            if (const VIPDatabase* vip = catalog.GetVIPDatabase(std::max(0, data.vipLevel))) img->image = vip->icon;
    index = place;
}

// The click reads id when it happens, so this single binding stays right when the pooled row is
// set up for another player.
void ArenaPlayerItem::Awake() { Bind(&gameObject(), [this] { ShowProfile(); }); }

void ArenaPlayerItem::ShowProfile() {
    if (id.empty()) return;
    if (auto* popup = PopupManager::OpenPopup<BoardProfilePlayer>("BoardProfilePlayer")) popup->Setup(id);
}

void ArenaBarrierItem::Setup(int rankPlus) {
    SetText(gameObject().Find(describe), RankChangeText(rankPlus));
    Show(gameObject().Find(upObj), rankPlus > 0);
    Show(gameObject().Find(downObj), rankPlus < 0);
}

// ---- reward panel

void BoardRewardArena::Awake() { Bind(gameObject().Find(buttonClose), [this] { Close(); }); }

// The gifts were already used by ShowRoom; they are kept here only to be drawn now and to choose
// the effects in Close. rank is the rank held in the closed room, before rankPlus is added.
void BoardRewardArena::Setup(int rank, int rankPlus, int top, GiftList gifts) {
    gameObject().SetActive(true);
    state_ = rankPlus > 0 ? "rank_up" : rankPlus < 0 ? "rank_down" : "rank_noChange";
    PlaySound(rankPlus < 0 ? "rank_down" : "rank_up");
    gifts_ = std::move(gifts);
    GameObject* row = gameObject().Find(giftItemParent);
    rows::FillGifts(pools_, giftItemSource, row, gifts_);
    // The gifts stand in the middle of their row.
    if (auto* layout = row ? row->Get<engine::LayoutGroup>() : nullptr) {
        const float laid = engine::RectTransform::Of(*row).rect().w;
        const float width = laid > 0 ? laid : 580;  // the frame less its margins, before the first layout
        // Each gift takes 110, plus the spacing between neighbours. Three gifts at spacing 10 make
        // 350, so a width of 580 leaves a padding of 115. The size is raised to at least 1 before
        // the subtraction because it is unsigned and an empty list would wrap around.
        const float cells = float(gifts_.size()) * 110 + float(std::max<size_t>(gifts_.size(), 1) - 1) * layout->spacing;
        layout->padding.x = std::max(0.f, (width - cells) / 2);
    }
    const int newRank = std::clamp(rank + rankPlus, ArenaLeague::rankMin, ArenaLeague::rankMax);
    SetText(gameObject().Find(rankText), ArenaAPI::GetRankTex(newRank));
    SetText(gameObject().Find(describeText), Fmt("notice_rewardArena", {Extensions::ForceColorText(top, kGreen)}));
    SetText(gameObject().Find(noticeText), RankChangeText(rankPlus));
    for (auto [path, r] : {std::pair{uiOld, rank}, std::pair{ui, newRank}})
        if (GameObject* o = gameObject().Find(path))
            if (auto* b = o->Get<ArenaRankUI>()) {
                b->Active(true);
                b->Highlight(true);
                b->SetRank(r);
            }
    if (GameObject* a = gameObject().Find(arrow))
        if (auto* ui = a->Get<ImageUI>()) ui->SetIndex(rankPlus > 0 ? 0 : rankPlus < 0 ? 2 : 1);
    // Started last, because Highlight above sets the badge to full size and the routine must scale
    // it after that.
    StartRoutine(IEShow(rankPlus));
}

engine::Routine BoardRewardArena::IEShow(int rankPlus) {
    // The new badge grows in over the old one's place: up with a bounce, down with a drop.
    GameObject* badge = gameObject().Find(ui);
    if (!badge) co_return;
    // With no change the badge stays at full size. Otherwise it grows from 0.2 over about twenty
    // frames; halfway s is 0.6, which a promotion multiplies by 1.25 to 0.75 while a demotion
    // leaves it.
    const float from = rankPlus == 0 ? 1.f : 0.2f;
    for (float t = 0; t < 1; t += 1 / 20.f) {
        const float k = rankPlus > 0 ? 1 + 0.25f * std::sin(t * 3.14159f) : 1.f;
        const float s = from + (1 - from) * t;
        badge->transform.SetLocalScale({s * k, s * k});
        co_await engine::NextFrame();
    }
    badge->transform.SetLocalScale({1, 1});
}

void BoardRewardArena::Close() {
    // Only effects are played here; the gifts took effect when ShowRoom used them. A gift of
    // another type plays nothing, and null entries are skipped.
    for (const auto& g : gifts_) {
        if (!g) continue;
        if (dynamic_cast<const GoldGift*>(g.get())) EffectManager::GoldPop(&gameObject());
        else if (dynamic_cast<const EnergyGift*>(g.get())) EffectManager::EnergyPop(&gameObject());
        else if (dynamic_cast<const BattlePassPointGift*>(g.get())) EffectManager::BattlePassPointPop(&gameObject());
    }
    gameObject().SetActive(false);
}

void BoardRewardArena::PlaySound(const std::string& soundName) { AudioManager::PlaySoundStatic(soundName); }

// ---- rules panel

std::string BoardInformationArena::RulesText() {
    std::string out;
    for (int n = 1; n <= 6; ++n) {
        std::string text = T("arena_rule_" + std::to_string(n));
        // Rules 3, 4 and 5 are filled with 50, 60 and 10, taken from ArenaLeague so that the text
        // follows a change of its constants. timeDelay is in hours, hence the factor of 60.
        if (n == 3) text = language::Format(text, {Extensions::ForceColorText(ArenaLeague::limit, kYellow)});
        if (n == 4) text = language::Format(text, {Extensions::ForceColorText(ArenaLeague::timeDelay * 60, kYellow)});
        if (n == 5) text = language::Format(text, {Extensions::ForceColorText(ArenaLeague::minCountOnRoom, kGreen)});
        out += "- " + text + "\n";
    }
    return out;
}

void BoardInformationArena::Awake() {
    Bind(gameObject().Find(buttonClose), [this] { gameObject().SetActive(false); });
    Setup();
}

void BoardInformationArena::Setup() { SetText(gameObject().Find(rulesText), RulesText()); }

// The rank is not stored but read from the tree: the title's parent is the section, and the
// section's position among its siblings gives the rank, so the third section is rank 3. Adding or
// reordering sections changes the ranks shown and the rewards listed under them.
int ArenaRankTitle::rank() const {
    GameObject* section = gameObject().parent();
    GameObject* list = section ? section->parent() : nullptr;
    if (!list) return 1;
    const auto& sib = list->children();
    return int(std::find(sib.begin(), sib.end(), section) - sib.begin()) + 1;
}

void ArenaRankTitle::Setup() {
    if (GameObject* o = gameObject().Find(ui))
        if (auto* b = o->Get<ArenaRankUI>()) {
            b->Active(true);
            b->Highlight(true);
            b->SetRank(rank());
        }
    SetText(gameObject().Find(nameText), ArenaAPI::GetRankTex(rank()));
}

std::string RewardInfomationItem::Title(int topX, int topY) {
    return fmt::format("Top {}", topX == topY ? std::to_string(topX) : fmt::format("{}-{}", topX, topY));
}

void RewardInfomationItem::Setup() {
    // The rank is that of the section this band sits in: the title among the section's children.
    int rank = 1;
    if (GameObject* bands = gameObject().parent())
        if (GameObject* section = bands->parent())
            if (auto* title = section->GetInChildren<ArenaRankTitle>(true)) rank = title->rank();
    SetText(gameObject().Find(titleText), Title(topX, topY));
    const ArenaReward* reward = ArenaReward::Get();
    // The band's first place stands for the whole band, so topX to topY must lie within one band
    // of ArenaReward: for 4 to 10 the gifts of place 4 are looked up.
    GiftList gifts = reward ? reward->GetGift(rank, topX) : GiftList{};
    rows::FillGifts(pools_, giftItemSource, gameObject().Find(giftItemParent), gifts);
}

void RewardMaxInfomationItem::Setup() {
    gifts_.clear();
    for (const GiftPack& pack : giftPacks)
        if (auto gift = pack.GetGift()) gifts_.push_back(std::move(gift));
    rows::FillGifts(pools_, giftItemSource, gameObject().Find(giftItemParent), gifts_);
}

// ---- the board

std::vector<BoardArena::Line> BoardArena::Lines(int count, int rank) {
    std::vector<Line> lines(std::max(0, count));
    for (int i = 0; i < count; ++i) lines[i].rankPlus = ArenaLeague::RankPlus(i + 1, count, rank);
    // A barrier belongs to the last row before a change. Fifty members of rank 3 give one after
    // place 10 and one after place 40; in rank 10 the first is missing, in rank 1 the second, and
    // a room of ten or fewer has none.
    for (int i = 0; i + 1 < count; ++i) {
        if (lines[i].rankPlus > 0 && lines[i + 1].rankPlus == 0) lines[i].barrierAfter = 1;
        if (lines[i].rankPlus == 0 && lines[i + 1].rankPlus < 0) lines[i].barrierAfter = -1;
    }
    return lines;
}

void BoardArena::Awake() {
    HookBoard(*this, *this);
    Bind(gameObject().Find(buttonPlay), [this] { Play(); });
    Bind(gameObject().Find(buttonRules), [this] {
        if (GameObject* p = gameObject().Find(boardInformation)) p->SetActive(true);
    });
}

void BoardArena::Reset() {
    if (GameObject* s = gameObject().Find(rankSort))
        if (auto* r = s->Get<ArenaRankSort>()) r->SetRank(1);
    Show(gameObject().Find(noticeNoData), true);
    SetText(gameObject().Find(roomText), "***");
    SetText(gameObject().Find(noticeText), "");
    SetText(gameObject().Find(durationText), "");
    if (GameObject* p = gameObject().Find(progress))
        if (auto* s = p->Get<engine::Slider>()) s->SetValue(1, false);
    Show(gameObject().Find(buttonPlay), false);
    Show(gameObject().Find(pinnedRow), false);
    for (GameObject* o : playerRows_) Show(o, false);
    for (GameObject* o : barrierRows_) Show(o, false);
    // The pointer must go with the rows: a pooled row may next hold another player, and LateUpdate
    // would go on pinning it.
    ownRow_ = nullptr;
    if (countdown_) StopRoutine(countdown_);
    countdown_ = {};
}

void BoardArena::OnBegin() {
    shown_ = true;
    const int chain = ++chains;
    reached.clear();
    Reset();
    Step2SignIn(chain);
}

// The countdown has to stop with the board, since its end calls OnBegin and would start a new
// chain behind a closed board.
void BoardArena::OnClose() {
    shown_ = false;
    if (countdown_) StopRoutine(countdown_);
    if (cancelOffer_) StopRoutine(cancelOffer_);
    countdown_ = cancelOffer_ = {};
    Proccessing::CancelButton();
}

void BoardArena::Close() {
    if (Board_UIs::Instance) Board_UIs::Instance->CloseBoard(gameObject().name);
}

void BoardArena::Step2SignIn(int chain) {
    if (ServiceManager::IsSignInService()) return Step3Version(chain);
    GameService::SignInService([this, chain] { if (Current(chain)) Step3Version(chain); },
                               [this, chain] {
                                   if (!Current(chain)) return;
                                   reached = "closed";
                                   Close();
                               });
}

void BoardArena::Step3Version(int chain) {
    if (cancelOffer_) StopRoutine(cancelOffer_);
    // Started before the version request, so the offer covers this step and all later ones.
    // ShowRoom, ShowDisconnected and OnClose stop it, so a chain that ends within twelve seconds
    // shows no button.
    cancelOffer_ = StartRoutine(IECancelOffer(chain));
    GameVersion::GetVersion([this, chain](std::optional<AppVersion> online) {
        if (!Current(chain)) return;
        // An unknown online version does not keep the player out, nor does an installed version
        // equal to or newer than the online one. Only a known newer version ends the chain.
        if (!online || !(GameVersion::Installed() < *online)) return Step4Switch(chain);
        reached = "update";
        onlineui::Confirm(Fmt("notice_updateGame", {online->ToString()}), [] { Link::Open(Link::linkGame()); }, nullptr, false);
        Close();
    });
}

engine::Routine BoardArena::IECancelOffer(int chain) {
    co_await engine::RealSeconds(12);
    if (!Current(chain)) co_return;
    Proccessing::CallButton(T("cancel"), [this] {
        GameVersion::CancelProcess();
        ArenaAPI::CancelAllProcess();
        reached = "cancelled";
        Close();
    });
}

void BoardArena::Step4Switch(int chain) {
    ArenaAPI::CheckServer([this, chain](bool open) {
        if (!Current(chain)) return;
        if (!open) {
            // A switch that is off is maintenance; a switch that could not be read is a lost connection.
            reached = ArenaAPI::checkServerReached ? "maintenance" : "offline";
            Close();
            onlineui::Notice(ArenaAPI::checkServerReached ? "notice_maintenanceSystem" : "notice_arenaDisconnected");
            return;
        }
        Step5CloseOut(chain);
    });
}

void BoardArena::Step5CloseOut(int chain) {
    GameSetup::gameMode = GameMode::arena;
    // The room is closed before the result is asked for, because the members' places are written
    // at the closing. The first answer's value is ignored: the chain goes on either way, and
    // without a result the optional is simply empty.
    ArenaAPI::CaculateAndCleanCurrentRoom([this, chain](bool) {
        if (!Current(chain)) return;
        ArenaAPI::CaculateRewardAndRank([this, chain](std::optional<Arena::RankData::Room::ResultData> result) {
            if (!Current(chain)) return;
            Step7Place(chain, result);
        });
    });
}

void BoardArena::Step7Place(int chain, std::optional<Arena::RankData::Room::ResultData> result) {
    const int maps = int(ResourcesData::Instance().GetMapTournamentNormalDatabases().size());
    // low is 5, or the number of maps if that is smaller, but at least 1. With 12 maps Range gets
    // 5 and 13, with 3 maps 3 and 4. For the battle itself Play replaces this pick with the map of
    // the room shown.
    const int low = std::min(5, std::max(1, maps));
    engine::Random* random = engine::Services::random;
    GameSetup::stageSelect = random ? random->Range(low, std::max(low, maps) + 1) : low;
    Arena::RankData::Room::PlayerData data;
    data.heroesUsed = GameSetup::heroesUsed();
    data.id = GameDatas::playerID();
    data.playerName = GameDatas::playerName();
    data.vipLevel = GameDatas::playerLevel();
    data.avartaIndex = GameDatas::playerAvartarIndex();
    data.countryCode = GameDatas::countryCode();
    // A token result that enters the player without a battle. By CompareTo it loses to any result
    // with more waves, or with one wave and a longer time.
    data.wave = 1;
    data.time = TimeSpan::FromSeconds(1);
    ArenaAPI::PostData(std::move(data), [this, chain, result](bool ok) {
        if (!Current(chain)) return;
        if (!ok) {
            // A collected reward is still paid and shown, though the room could not be read.
            if (result) ShowRoom(chain, result, result->rank, -1, 24, std::nullopt);
            else ShowDisconnected();
            return;
        }
        ArenaAPI::GetRoomCurrent([this, chain, result](ArenaAPI::Current c) {
            if (!Current(chain)) return;
            auto& [rank, room, duration, record] = c;
            ShowRoom(chain, result, rank, room, duration, record);
        });
    });
}

void BoardArena::ShowRoom(int chain, std::optional<Arena::RankData::Room::ResultData> result, int rank, int room,
                          int duration, std::optional<Arena::RankData::RoomRecord> record) {
    // Comes before the tests on the record, so an unreadable room cannot cost the player the
    // collected reward. The gifts are used first and then moved into the panel; the other way
    // round, the loop would find the list already gone.
    if (result) {
        const ArenaReward* reward = ArenaReward::Get(arenaReward);
        GiftList gifts = reward ? reward->GetGift(result->rank, result->top) : GiftList{};
        SaveBatch batch;  // every gift of the result, as one
        for (const auto& g : gifts)
            if (g) g->Use();
        if (GameObject* p = gameObject().Find(boardReward))
            if (auto* b = p->Get<BoardRewardArena>()) b->Setup(result->rank, result->rankPlus, result->top, std::move(gifts));
    }
    if (!record) return ShowDisconnected();
    // A room whose map is none of the arena's maps cannot be played: it is refused as unreadable.
    if (!ResourcesData::Instance().GetMapTournamentNormalDatabase(record->info.map)) {
        spdlog::warn("Arena: room {} of rank {} names map {}, which is no arena map; the room was refused", room, rank,
                     record->info.map);
        return ShowDisconnected();
    }
    reached = "room";
    ArenaSetup::rankCurrent = std::clamp(rank, ArenaLeague::rankMin, ArenaLeague::rankMax);
    stageSelected = record->info.map;
    BuildList(*record, ArenaSetup::rankCurrent);
    if (GameObject* s = gameObject().Find(rankSort))
        if (auto* r = s->Get<ArenaRankSort>()) r->SetRank(ArenaSetup::rankCurrent);
    // The room line and the countdown.
    const int count = int(record->playerDatas.size());
    if (room == -1) {
        SetText(gameObject().Find(roomText), T("notice_noRoomArena"));
    } else {
        const std::string members = Extensions::ForceColorText(fmt::format("{}/{}", count, ArenaLeague::minCountOnRoom),
                                                               count < ArenaLeague::minCountOnRoom ? kRed : kGreen);
        SetText(gameObject().Find(roomText), T("room") + ": " + Extensions::ForceColorText(room, kCyan) +
                                                 fmt::format(" ({} {})", members, language::TextIcon::person));
    }
    const DateTime now = ArenaAPI::Now();
    // A room created at 10:00 with 24 hours runs until 10:00 the next day. Until then Play is
    // offered and the countdown runs to that time; afterwards Play is hidden and the countdown
    // runs to 11:00, one timeDelay later. A missing creation date gives the zero date, so such a
    // room counts as over.
    const DateTime end = record->info.timeCreated() + TimeSpan::FromHours(duration);
    const bool running = now.ToTimePoint() <= end.ToTimePoint();
    Show(gameObject().Find(buttonPlay), running);
    DateTime target = end;
    if (!running) {
        target = end + TimeSpan::FromHours(ArenaLeague::timeDelay);
        SetText(gameObject().Find(noticeText), T("notice_summaryArena"));
    } else {
        SetText(gameObject().Find(noticeText), T("endIn"));
    }
    if (countdown_) StopRoutine(countdown_);
    countdown_ = StartRoutine(IECountTime(now, target));
    if (cancelOffer_) StopRoutine(cancelOffer_);
    cancelOffer_ = {};
    Proccessing::CancelButton();
    (void)chain;
}

// The board stays open with a notice instead of closing. Only the status parts are touched: the
// rows and the countdown were already cleared by Reset when the chain began.
void BoardArena::ShowDisconnected() {
    reached = "offline";
    Show(gameObject().Find(noticeNoData), true);
    SetText(gameObject().Find(noticeText), T("notice_arenaDisconnected"));
    SetText(gameObject().Find(durationText), "");
    if (GameObject* p = gameObject().Find(progress))
        if (auto* s = p->Get<engine::Slider>()) s->SetValue(1, false);
    Show(gameObject().Find(buttonPlay), false);
    if (cancelOffer_) StopRoutine(cancelOffer_);
    cancelOffer_ = {};
    Proccessing::CancelButton();
}

void BoardArena::BuildList(const Arena::RankData::RoomRecord& record, int rank) {
    for (GameObject* o : playerRows_) Show(o, false);
    for (GameObject* o : barrierRows_) Show(o, false);
    ownRow_ = nullptr;
    std::vector<Arena::RankData::Room::PlayerData> members = record.Sorted();
    Show(gameObject().Find(noticeNoData), members.empty());
    GameObject* parent = gameObject().Find(playerItemParent);
    if (!parent) return;
    std::vector<Line> lines = Lines(int(members.size()), rank);
    std::vector<GameObject*> usedBarriers;
    for (int i = 0; i < int(members.size()); ++i) {
        if (GameObject* row = menus::TakeRow(playerRows_, playerItemSource, *parent)) {
            // Each row goes to the end of the parent as it is taken, and a barrier right after its
            // row, so the order on screen follows the sorted members and not the pool.
            ToEnd(row);
            if (auto* item = row->Get<ArenaPlayerItem>()) {
                item->Setup(i + 1, lines[i].rankPlus, members[i]);
                if (item->mine) ownRow_ = row;
            }
        }
        if (lines[i].barrierAfter != 0)
            if (GameObject* b = menus::TakeRow(barrierRows_, barrierItemSource, *parent)) {
                ToEnd(b);
                if (auto* item = b->Get<ArenaBarrierItem>()) item->Setup(lines[i].barrierAfter);
            }
    }
    // The pinned copy of the own row, shown at the list's edge while the row itself is out of view.
    if (GameObject* pin = gameObject().Find(pinnedRow)) {
        pin->SetActive(false);
        if (ownRow_)
            if (auto* own = ownRow_->Get<ArenaPlayerItem>())
                for (int i = 0; i < int(members.size()); ++i)
                    if (members[i].id == own->id)
                        if (auto* item = pin->Get<ArenaPlayerItem>()) item->Setup(i + 1, lines[i].rankPlus, members[i]);
    }
}

void BoardArena::LateUpdate() {
    // The own row, when scrolled out of the list's view, is shown pinned at the edge it left by.
    PinRowAtEdge(gameObject().Find(pinnedRow), gameObject().Find(list), ownRow_);
}

// The clock is read once and then advanced by one second after each wait, so the countdown needs
// no further reading of the time.
engine::Routine BoardArena::IECountTime(DateTime start, DateTime end) {
    auto* slider = gameObject().Find(progress) ? gameObject().Find(progress)->Get<engine::Slider>() : nullptr;
    GameObject* text = gameObject().Find(durationText);
    DateTime now = ArenaAPI::Now();
    while (true) {
        if (now.ToTimePoint() >= end.ToTimePoint()) {
            // Reaching the end restarts the whole chain: after the running time it brings the
            // board back in its waiting state, after the delay it lets Step5CloseOut deal with the
            // room. The new chain starts its own countdown, so this loop ends here.
            OnBegin();
            co_return;
        }
        const double total = std::chrono::duration<double>(end.ToTimePoint() - start.ToTimePoint()).count();
        const double left = std::chrono::duration<double>(end.ToTimePoint() - now.ToTimePoint()).count();
        // The bar is full at the moment the room is shown, not at its creation: with 3600 seconds
        // left then, it stands at 0.75 after 900. The test on total avoids a division by zero.
        if (slider) slider->SetValue(float(std::clamp(total > 0 ? left / total : 0.0, 0.0, 1.0)), false);
        SetText(text, Extensions::GetDisplay(std::chrono::seconds(int64_t(left))));
        now = now + TimeSpan::FromSeconds(1);
        co_await engine::RealSeconds(1);
    }
}

void BoardArena::Play() {
    const std::string me = GameDatas::playerID();
    if (me.empty()) return;
    AccountAPI::GetListBanned([this, me](std::vector<std::string> banned) {
        if (std::find(banned.begin(), banned.end(), me) != banned.end()) {
            onlineui::Notice("notice_banned");
            return;
        }
        // The profile goes out before the stage board opens, but its answer is ignored, so a
        // failed push does not stop the player.
        Profile::GetMineProfile().PushProfile([this](bool) {
            // Set here because Step7Place left its random pick in stageSelect, while the battle
            // belongs on the map of the room shown.
            GameSetup::stageSelect = stageSelected;
            GameSetup::gameLevel = GameLevel::normal;
            GameSetup::gameMode = GameMode::arena;
            if (Board_UIs::Instance) Board_UIs::Instance->OpenBoard("BoardSelectStage");
        });
    });
}

}  // namespace redoubt
