/*
 * Runs the tournament pages by a chain of answers: sign-in, version check, download, then the
 * time, which decides whether the page offers play, a wait or a reset. BoardTournament shows one
 * page and calls its OnBegin; each link of the chain checks that its opening is still the current
 * one before it touches the page. Update takes in the time that arrives from a worker thread and
 * carries out closings that were asked for. Results, rewards and claims draw on the page's sorted
 * result list and on a reward record looked up by name, while playing hands over through the
 * static GameSetup fields.
 */
#include "online/tournament/BoardTournament.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include <spdlog/spdlog.h>

#include "battle/GameSetup.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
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
#include "foundation/TimeOnline.h"
#include "foundation/Vip.h"
#include "foundation/Widgets.h"
#include "menus/Boards.h"
#include "menus/MenuParts.h"
#include "online/AccountAPI.h"
#include "online/BoardRows.h"
#include "online/Links.h"
#include "online/OnlineUi.h"
#include "online/Profile.h"
#include "online/community/Chat.h"
#include "online/ProfilePlayer.h"
#include "online/SignIn.h"
#include "online/Version.h"
#include "online/tournament/TournamentAPI.h"

namespace redoubt {

// TournamentPage has no entry because its kind() is pure virtual; scene objects carry one of the
// two derived pages, and Get<TournamentPage>() finds them by the base.
REGISTER_COMPONENT(ButtonTab)
REGISTER_COMPONENT(HeroRankDisplayItem)
REGISTER_COMPONENT(PlayerRankItem)
REGISTER_COMPONENT(TournamentRewardItem)
REGISTER_COMPONENT(BoardRewardTournament)
REGISTER_COMPONENT(BoardNoticeRewardTournament)
REGISTER_COMPONENT(NormalTournament)
REGISTER_COMPONENT(MyrdexTournament)
REGISTER_COMPONENT(BoardTournament)
REGISTER_COMPONENT(BoardNoticeTournament)
REGISTER_COMPONENT(GameModeTournamentItem)

using engine::GameObject;

namespace {

using rows::Bind;
using rows::SetText;
using rows::Show;
using rows::ToEnd;

std::string T(const std::string& key) { return language::LanguageManager::GetText(key); }

// A missing object or one without an Image is skipped, so callers can pass the result of Find
// straight in.
void SetImage(GameObject* o, const engine::SpriteRef& sprite) {
    if (o)
        if (auto* img = o->Get<engine::Image>()) img->image = sprite;
}
// Slots without a hero are hidden: with three slots and two heroes the third goes, and a null list
// hides all three. A hero the catalog does not know hides its slot as well.
void ShowHeroes(GameObject& root, const std::vector<std::string>& slots, const std::vector<HeroID>* heroes) {
    const ResourcesData& catalog = ResourcesData::Instance();
    for (size_t k = 0; k < slots.size(); ++k) {
        GameObject* slot = root.Find(slots[k]);
        const HeroDatabase* hero = heroes && k < heroes->size() ? catalog.GetHeroDatabase((*heroes)[k]) : nullptr;
        Show(slot, hero != nullptr);
        if (hero) SetImage(slot, hero->icon);
    }
}
// Drops fractions of a second and turns a negative span into zero, so 61.9 seconds is displayed as
// 61 and a moment already past as 0.
std::string Display(TimeSpan span) {
    return Extensions::GetDisplay(std::chrono::seconds(std::max<int64_t>(0, int64_t(span.TotalSeconds()))));
}
// Signed: the result is negative when `to` lies before `from`.
double SecondsBetween(const DateTime& from, const DateTime& to) {
    return std::chrono::duration<double>(to.ToTimePoint() - from.ToTimePoint()).count();
}

}  // namespace

// ---- cells and rows

void ButtonTab::Activate(bool value) {
    // Both colours are needed, index 0 for an inactive tab and 1 for the active one; with a
    // shorter list the image keeps its colour.
    if (colors.size() < 2) return;
    if (auto* img = gameObject().Get<engine::Image>()) img->color = colors[value ? 1 : 0];
}

void HeroRankDisplayItem::Setup(const HeroDatabase& database) {
    SetImage(gameObject().Find(icon), database.icon);
    SetText(gameObject().Find(levelText), language::Format(T("tournament_heroLevel"), {std::to_string(database.level())}));
}

void PlayerRankItem::Awake() { Bind(&gameObject(), [this] { ShowProfile(); }); }

// Fills list rows and the pinned copy alike. It sets both the shown and the hidden state of medal,
// place and border, so a row that is filled again keeps none of these from its former player.
void PlayerRankItem::Setup(int rank, const PlayerRankStruct& data) {
    GameObject& g = gameObject();
    GameObject* medal = g.Find(rankIcon);
    Show(medal, rank >= 1 && rank <= 3);
    // Places 1 to 3 use medal pictures 0 to 2; from place 4 on the number is shown instead.
    if (medal && rank >= 1 && rank <= 3)
        if (auto* ui = medal->Get<ImageUI>()) ui->SetIndex(rank - 1);
    GameObject* place = g.Find(rankText);
    Show(place, rank > 3);
    SetText(place, std::to_string(rank));
    SetText(g.Find(nameText), Extensions::GetDisplay(data.playerName.empty() ? std::string("-") : data.playerName, 20));
    SetText(g.Find(waveText), fmt::format("Wave: {}", data.wave));
    SetText(g.Find(timeText), Display(data.time));
    ShowHeroes(g, herosUsedItems, &data.heroesUsed);
    id = data.id;
    // The empty check matters: a record without an id would otherwise count as the player's own
    // whenever no player id is set.
    mine = !id.empty() && id == GameDatas::playerID();
    Show(g.Find(borderMineObj), mine);
    // The index follows the order of `backgrounds`. The top three keep their medal background even
    // when the row is the player's own: own place 2 gives 2, own place 7 gives 0, and another
    // player's place 7 gives 4.
    SetBackground(mine && rank > 3 ? 0 : rank < 4 ? rank : 4);
    const ResourcesData& catalog = ResourcesData::Instance();
    if (const AvatarDatabase* av = catalog.Avatars(data.avt)) SetImage(g.Find(avatar), av->avatar);
    // A negative VIP level is looked up as level 0.
    if (const VIPDatabase* vip = catalog.GetVIPDatabase(std::max(0, data.vipLevel))) SetImage(g.Find(vipIcon), vip->icon);
    index = rank;
}

void PlayerRankItem::SetBackground(int i) {
    background = i;
    rows::ShowOneOf(gameObject(), backgrounds, i);
}

void PlayerRankItem::ShowProfile() { rows::OpenProfile(id); }

std::string TournamentRewardItem::TopLabel(int topIndex) {
    // Places 1 to 5 have a label each; from 6 on one label stands for the whole range.
    return topIndex < 6 ? "Top " + std::to_string(topIndex) : language::Format("Top {0} - {1}", {"6", "50"});
}

// With a player record the row shows that player's name and heroes; with null it shows the place
// label and hides the hero slots.
void TournamentRewardItem::Setup(const GiftList& gifts, const PlayerRankStruct* data, int topIndex) {
    GameObject& g = gameObject();
    rows::FillGifts(pool_, rewardSource, g.Find(rewardParent), gifts, true);
    // Places 1 to 3 take pictures 0 to 2, and every later place shares picture 3.
    if (GameObject* medal = g.Find(rankIcon))
        if (auto* ui = medal->Get<ImageUI>()) ui->SetIndex(std::clamp(topIndex - 1, 0, 3));
    if (data) {
        SetText(g.Find(playerNameText), Extensions::GetDisplay(data->playerName.empty() ? std::string("-") : data->playerName, 20));
        ShowHeroes(g, herosUsedItems, &data->heroesUsed);
    } else {
        SetText(g.Find(playerNameText), TopLabel(topIndex));
        ShowHeroes(g, herosUsedItems, nullptr);
    }
}

void BoardRewardTournament::Awake() {
    Bind(gameObject().Find(buttonClose), [this] { gameObject().SetActive(false); });
}

// Row i stands for place i + 1. `data` must name the page's reward record before this runs; if no
// such record is found, the rows are filled with empty gift lists.
void BoardRewardTournament::Setup(const std::vector<PlayerRankStruct>& top) {
    const RewardTournament* reward = RewardTournament::Get(data);
    for (int i = 0; i < int(tournamentRewardItems.size()); ++i) {
        GameObject* row = gameObject().Find(tournamentRewardItems[i]);
        auto* item = row ? row->Get<TournamentRewardItem>() : nullptr;
        if (!item) continue;
        const int place = i + 1;
        // Rows beyond the end of `top` get a null player, so with three results the fourth row
        // shows its place label.
        GiftList gifts = reward ? reward->GetGift(place) : GiftList{};
        item->Setup(gifts, i < int(top.size()) ? &top[i] : nullptr, place);
    }
}

void BoardNoticeRewardTournament::Awake() {
    Bind(gameObject().Find(buttonClose), [this] { gameObject().SetActive(false); });
}

std::string BoardNoticeRewardTournament::DescribeText(int topIndex) {
    const std::string place = Extensions::ForceColorText(Extensions::ForceSizeText(topIndex, 40), engine::Color{0, 1, 1, 1});
    return language::Format(T("notice_claimRewardTopTournament"), {place});
}

// Reads `rewardTournament`, so the page sets that name first. This only displays the gifts;
// ClaimReward has already granted them.
void BoardNoticeRewardTournament::Setup(int topIndex) {
    SetText(gameObject().Find(describeText), DescribeText(topIndex));
    const RewardTournament* reward = RewardTournament::Get(rewardTournament);
    rows::FillGifts(pool_, giftItemSource, gameObject().Find(giftItemParent), reward ? reward->GetGift(topIndex) : GiftList{}, true);
}

// ---- the page

GameObject* TournamentPage::Board() const {
    // The reward and claim panels are children of the board and not of the page, so the page
    // climbs to the nearest ancestor that carries BoardTournament and searches from there.
    for (GameObject* o = gameObject().parent(); o; o = o->parent())
        if (o->Get<BoardTournament>()) return o;
    return nullptr;
}

void TournamentPage::Awake() {
    Bind(gameObject().Find(buttonPlay), [this] { Play(); });
    Bind(gameObject().Find(buttonClaim), [this] { ClaimReward(); });
    Bind(gameObject().Find(buttonReward), [this] { OpenBoardReward(); });
}

void TournamentPage::OnDisable() {
    // Both handles are cleared after stopping, so a second call, as InitSetup makes, finds nothing
    // left to stop.
    for (engine::RoutineId* h : {&building_, &countTime_}) {
        if (*h) StopRoutine(*h);
        *h = {};
    }
    // A pending `time_` means GetTime has switched the busy sign on and Update has not yet
    // switched it off. Testing it before the reset keeps the two calls paired.
    if (time_) onlineui::Busy(false);
    time_.reset();
}

// Brings the page back to an empty state before anything is requested, so results, times or
// buttons of an earlier opening cannot be taken for the new one.
void TournamentPage::InitSetup() {
    // Called directly as the clean-up: it stops row building and the countdown and drops a time
    // still awaited.
    OnDisable();
    Show(gameObject().Find(noticeNoData), false);
    Show(gameObject().Find(pinnedRow), false);
    for (GameObject* o : rows_) Show(o, false);
    // LateUpdate hands this pointer to the pinning every frame, so it must not keep pointing at
    // the row of an earlier list.
    ownRow_ = nullptr;
    SetText(gameObject().Find(noticeText), "");
    SetText(gameObject().Find(durationText), "");
    SetText(gameObject().Find(stageText), "");
    if (GameObject* p = gameObject().Find(progress))
        if (auto* s = p->Get<engine::Slider>()) s->SetValue(1, false);
    SetPlayLook(false);
    claimable = false;
    if (GameObject* b = gameObject().Find(buttonClaim))
        if (auto* btn = b->Get<engine::Button>()) btn->interactable = false;
    started = ended = false;
    // Stores the page's kind for the code that reads these statics; BoardTournament::OnBegin picks
    // its tab from the same value.
    GameTournamentSetup::tournamentType = kind();
    GameSetup::gameMode = GameMode::tournament;
}

// Changes look and interactability together, so a greyed button cannot be pressed.
void TournamentPage::SetPlayLook(bool running) {
    // Greyed while the tournament does not run; the button's own picture is dimmed with it.
    GameObject* b = gameObject().Find(buttonPlay);
    if (!b) return;
    if (auto* m = b->Get<ImageMaterial>()) m->SetFloat("_EffectAmount", running ? 0 : 1);
    if (auto* button = b->Get<engine::Button>()) button->interactable = running;
}

void TournamentPage::CloseBoard() {
    // Closed at the next frame: an answer may come while the board stack is still opening the board.
    closePending_ = true;
}

void TournamentPage::OnBegin() {
    // Each opening takes a new number and its callbacks keep a copy. If the page is opened a
    // fourth time while the third still waits, the late answer finds 3 != 4 and is dropped.
    const int opening = ++openings;
    reached.clear();
    closePending_ = false;
    // Besides the number, the page must still be active in the scene, so an answer that comes
    // after the tab was left changes nothing.
    auto current = [this, opening] { return opening == openings && gameObject().activeInHierarchy(); };
    InitSetup();
    if (GameDatas::playerID().empty()) {
        reached = "signin";
        // A successful sign-in starts OnBegin afresh, which takes a new opening number; this run
        // ends at the return below.
        GameService::SignInService([this, current] { if (current()) OnBegin(); },
                                   [this, current] {
                                       if (!current()) return;
                                       reached = "closed";
                                       CloseBoard();
                                   });
        return;
    }
    GameVersion::GetVersion([this, current, opening](std::optional<AppVersion> online) {
        if (!current()) return;
        // Only a known, newer online version stops the opening. When no version could be fetched,
        // the page goes on to the download.
        if (online && GameVersion::Installed() < *online) {
            reached = "update";
            onlineui::Confirm(language::Format(T("notice_updateGame"), {online->ToString()}),
                              [] { Link::Open(Link::linkGame()); }, nullptr, false);
            CloseBoard();
            return;
        }
        TournamentAPI::DownloadData(kind(), [this, current, opening](TournamentData data) {
            if (current()) OnGetData(opening, std::move(data));
        });
    });
}

void TournamentPage::OnGetData(int opening, TournamentData data) {
    // Data without a setup is treated as a failed connection: there would be no stage, start or
    // end to show.
    if (!data.setup) {
        reached = "offline";
        CloseBoard();
        onlineui::Notice("notice_canNotConnectToServer");
        return;
    }
    reached = "shown";
    std::vector<PlayerRankStruct> list;
    // The map's key is dropped; a row takes the player's id from the record itself.
    for (auto& [id, r] : data.playerDatas) list.push_back(r);
    // Rows are built over several frames while the setup and the reward button are handled at
    // once, so the rest of the page does not wait for a long list.
    building_ = StartRoutine(IEGeneratePlayers(std::move(list)));
    GenerateSetup(opening, *data.setup);
    SetupReward(data.playerTops);
}

// Makes one row a frame, which spreads the cost of a long list. The handle in `building_` lets
// OnDisable cut it short.
engine::Routine TournamentPage::IEGeneratePlayers(std::vector<PlayerRankStruct> list) {
    Show(gameObject().Find(noticeNoData), list.empty());
    if (list.empty()) co_return;
    // Sorting must come first, since a row's place is simply its position plus one.
    list = SortedBestFirst(std::move(list));
    // The whole sorted list is stored before the first row is made, so the reward board and the
    // reset do not depend on how many rows are finished.
    playerDatas = list;
    GameObject* parent = gameObject().Find(playerRankItemParent);
    if (!parent) co_return;
    for (int i = 0; i < int(list.size()); ++i) {
        GameObject* row = menus::TakeRow(rows_, playerRankItemSource, *parent);
        if (!row) co_return;
        ToEnd(row);
        row->transform.SetLocalScale({1, 1});
        if (auto* item = row->Get<PlayerRankItem>()) {
            item->Setup(i + 1, list[i]);
            if (item->mine) {
                // The own row is remembered and copied into the pinned row; until the loop reaches
                // it, `ownRow_` stays null.
                ownRow_ = row;
                if (GameObject* pin = gameObject().Find(pinnedRow))
                    if (auto* copy = pin->Get<PlayerRankItem>()) copy->Setup(i + 1, list[i]);
            }
        }
        co_await engine::NextFrame();
    }
}

void TournamentPage::GenerateSetup(int opening, const TournamentSetup& setup) {
    if (kind() == TournamentType::myrdex) {
        // A setup without heroes gives an empty list, which hides every hero cell below.
        heroesUsed = setup.heroesUsed.value_or(std::vector<HeroID>{});
        const ResourcesData& catalog = ResourcesData::Instance();
        for (size_t i = 0; i < heroesDisplay.size(); ++i) {
            GameObject* cell = gameObject().Find(heroesDisplay[i]);
            const HeroDatabase* hero = i < heroesUsed.size() ? catalog.GetHeroDatabase(heroesUsed[i]) : nullptr;
            Show(cell, hero != nullptr);
            if (cell && hero)
                if (auto* item = cell->Get<HeroRankDisplayItem>()) item->Setup(*hero);
        }
    }
    stage = setup.stage;
    SetText(gameObject().Find(stageText), language::Format(T("tournament_stage"), {std::to_string(stage)}));
    GetTime(opening, setup);
}

void TournamentPage::GetTime(int opening, TournamentSetup setup) {
    // The network time arrives on the request's worker thread, which only stores it and raises the flag;
    // the page polls the flag once a frame.
    auto arrival = std::make_shared<TimeArrival>();
    // The worker's callback shares ownership of this record, so it can still write to it after the
    // page has dropped `time_`.
    arrival->opening = opening;
    arrival->setup = std::move(setup);
    arrival->time = DateTime::UtcNow();
    onlineui::Busy(true);
    time_ = arrival;
    // A clock set on TournamentAPI replaces the network request. The result still passes through
    // Update, so both ways end on the same path.
    if (TournamentAPI::clock) {
        arrival->time = TournamentAPI::clock();
        arrival->loaded = true;
    } else {
        TimeOnline::GetValueUTC([arrival](DateTime t) {
            // The time is stored before the atomic flag is raised; a frame that sees the flag set
            // therefore also sees the finished time.
            arrival->time = t;
            arrival->loaded = true;
        });
    }
}

void TournamentPage::Update() {
    // A requested closing comes first and ends this update, so an arrived time is not acted on in
    // the same frame.
    if (closePending_) {
        closePending_ = false;
        if (Board_UIs::Instance) Board_UIs::Instance->CloseBoard("BoardTournament");
        return;
    }
    if (!time_ || !time_->loaded.load()) return;
    // Taken off the page before OnTime runs, so each arrival is handled once and a new opening can
    // set its own.
    std::shared_ptr<TimeArrival> arrival = std::move(time_);
    time_.reset();
    onlineui::Busy(false);
    if (arrival->opening == openings) OnTime(arrival->opening, arrival->setup, arrival->time);
}

void TournamentPage::OnTime(int opening, const TournamentSetup& setup, DateTime now) {
    (void)opening;
    // With a start at 10:00 and an end at 12:00, 9:00 gives neither flag, 11:00 only `started`,
    // and 12:30 both. Both comparisons are strict, so play is still open at exactly 12:00.
    started = setup.start.ToTimePoint() < now.ToTimePoint();
    ended = setup.end.ToTimePoint() < now.ToTimePoint();
    const bool running = canPlay();
    if (running) SetText(gameObject().Find(noticeText), T("notice_tournament_goingOn"));
    else if (ended) SetText(gameObject().Find(noticeText), T("notice_tournament_ended"));
    else SetText(gameObject().Find(noticeText), language::Format(T("notice_tournament_startIn"), {Display(setup.start - now)}));
    SetPlayLook(running);
    if (!running) {
        if (GameObject* p = gameObject().Find(progress))
            if (auto* s = p->Get<engine::Slider>()) s->SetValue(1, false);
        SetText(gameObject().Find(durationText), "");
    } else {
        // Stops a countdown still running, so two of them never write the same slider and text.
        if (countTime_) StopRoutine(countTime_);
        countTime_ = StartRoutine(IECountTime(setup.start, setup.end));
    }
    // With an end at 12:00, an opening at 12:20 only shows the ended state, while one at 12:31
    // starts the reset.
    if (ended && SecondsBetween(setup.end, now) > 30 * 60) ResetTournament(now);
}

// Reads the time once and then adds a second after each real second waited, without asking for the
// time again.
engine::Routine TournamentPage::IECountTime(DateTime start, DateTime end) {
    auto* slider = gameObject().Find(progress) ? gameObject().Find(progress)->Get<engine::Slider>() : nullptr;
    GameObject* text = gameObject().Find(durationText);
    DateTime now = TournamentAPI::Now();
    const double total = SecondsBetween(start, end);
    while (now.ToTimePoint() < end.ToTimePoint()) {
        const double left = SecondsBetween(now, end);
        // The slider shows the share of time left: one day left of five gives 0.2. A zero or
        // negative length counts as 0 instead of being divided by.
        if (slider) slider->SetValue(float(std::clamp(total > 0 ? left / total : 0.0, 0.0, 1.0)), false);
        SetText(text, Display(end - now));
        now = now + TimeSpan::FromSeconds(1);
        co_await engine::RealSeconds(1);
    }
    // Having ended by itself, the routine forgets its handle, so neither OnTime nor OnDisable
    // tries to stop it later.
    countTime_ = {};
}

TournamentSetup TournamentPage::NewSetup(TournamentType kind, DateTime now) {
    TournamentSetup s;
    engine::Random* random = engine::Services::random;
    const int stages = std::max(1, ResourcesData::Instance().GetCountStageTournament());
    // The upper bound is exclusive, hence the + 1: twelve stages draw from 1 to 12. An empty
    // catalog or a missing random service gives stage 1.
    s.stage = random ? random->Range(1, stages + 1) : 1;
    s.start = now + TimeSpan::FromMinutes(10);
    // Counted from `now` and not from the start, so the normal kind is open for five days less ten
    // minutes.
    s.end = now + TimeSpan::FromDays(kind == TournamentType::normal ? 5 : 7);
    if (kind == TournamentType::myrdex) {
        // Two different heroes of the catalog, drawn one after the other.
        std::vector<HeroID> all;
        for (const HeroDatabase* h : ResourcesData::Instance().GetHeroDatabases())
            if (h && h->heroID != HeroID::none && std::find(all.begin(), all.end(), h->heroID) == all.end())
                all.push_back(h->heroID);
        std::vector<HeroID> drawn;
        // Fewer than two heroes in the catalog end the loop early, with one or none drawn.
        for (int k = 0; k < 2 && !all.empty(); ++k) {
            const int i = random ? random->Range(0, int(all.size())) : 0;
            drawn.push_back(all[i]);
            // Removing the drawn hero keeps the second draw from repeating it.
            all.erase(all.begin() + i);
        }
        s.heroesUsed = drawn;
    }
    return s;
}

// The order of the writes matters: places first, then the clearing of the results they were
// computed from, then the new setup.
void TournamentPage::ResetTournament(DateTime now) {
    reached = "reset";
    const TournamentType type = kind();
    std::map<std::string, int> places = PlacesOf(playerDatas);
    TournamentAPI::UploadPlayerTops(places, type, [this, type, now](bool ok) {
        // Stopping here leaves the results undeleted, so a later opening can try the reset again.
        if (!ok) {
            spdlog::warn("Tournament: the places of the closed '{}' tournament could not be written; no reset", NameOf(type));
            return;
        }
        TournamentAPI::DeletePlayerDatas(type, [this, type, now](bool) {
            TournamentAPI::UploadSetup(type, NewSetup(type, now), [this](bool written) {
                // Reopening downloads the new setup and shows it; a page that is no longer active
                // is left alone.
                if (written && gameObject().activeInHierarchy()) OnBegin();
            });
        });
    });
}

void TournamentPage::SetupReward(const std::map<std::string, int>& playerTops) {
    // Only players listed among the stored places of the last tournament can press the claim
    // button.
    claimable = playerTops.count(GameDatas::playerID()) > 0;
    if (GameObject* b = gameObject().Find(buttonClaim))
        if (auto* btn = b->Get<engine::Button>()) btn->interactable = claimable;
}

// Checks the ban list, then pushes the profile, and only then opens the stage board. The outcome
// of the push is not looked at, so a failed one does not hold the player back.
void TournamentPage::Play() {
    const std::string me = GameDatas::playerID();
    if (!canPlay() || me.empty()) return;
    AccountAPI::GetListBanned([this, me](std::vector<std::string> banned) {
        if (std::find(banned.begin(), banned.end(), me) != banned.end()) {
            onlineui::Notice("notice_banned");
            return;
        }
        Profile::GetMineProfile().PushProfile([this](bool) {
            // The statics are written just before the stage board opens, since other boards may
            // have changed them while the answers were awaited.
            GameSetup::stageSelect = stage;
            GameSetup::gameLevel = GameLevel::normal;
            GameSetup::gameMode = GameMode::tournament;
            GameTournamentSetup::tournamentType = kind();
            if (kind() == TournamentType::myrdex) GameSetup::heroesUsedMyrdexTournament = heroesUsed;
            if (Board_UIs::Instance) Board_UIs::Instance->OpenBoard("BoardSelectStage");
        });
    });
}

void TournamentPage::ClaimReward() {
    const std::string me = GameDatas::playerID();
    // The place is given up first and the gifts follow in the answer; a place of 0 or less grants
    // nothing.
    TournamentAPI::ResignTop(kind(), me, [this](int place) {
        if (place <= 0) {
            // A lost connection keeps the place for a later claim and says so.
            onlineui::Notice(TournamentAPI::resignUnreached ? "notice_canNotConnectToServer" : "notice_rewardClaimed");
            return;
        }
        const RewardTournament* reward = RewardTournament::Get(rewardTournament);
        GiftList gifts = reward ? reward->GetGift(place) : GiftList{};
        GameObject* from = gameObject().Find(buttonClaim);
        SaveBatch batch;  // every gift of the place, as one
        for (const auto& g : gifts) {
            if (!g) continue;
            // The gift is granted here, and its type then picks the effect: gold and energy pop
            // from the claim button, other gifts have an effect of their own.
            g->Use();
            if (dynamic_cast<const GoldGift*>(g.get())) EffectManager::GoldPop(from);
            else if (dynamic_cast<const EnergyGift*>(g.get())) EffectManager::EnergyPop(from);
            else EffectManager::GiftPop(*g);
        }
        AudioManager::PlaySoundStatic("tournament_claim");
        spdlog::info("Tournament: place {} of the last '{}' tournament claimed", place, NameOf(kind()));
        GameObject* board = Board();
        // The panel only reports the claim; without it the gifts are granted all the same.
        if (GameObject* panel = board ? board->Find(boardNoticeReward) : nullptr) {
            panel->SetActive(true);
            if (auto* b = panel->Get<BoardNoticeRewardTournament>()) {
                b->rewardTournament = rewardTournament;
                b->Setup(place);
            }
        }
    });
}

void TournamentPage::OpenBoardReward() {
    GameObject* board = Board();
    GameObject* panel = board ? board->Find(boardReward) : nullptr;
    if (!panel) return;
    panel->SetActive(true);
    if (auto* b = panel->Get<BoardRewardTournament>()) {
        // The name must be set before Setup, which uses it to look up the reward record.
        b->data = rewardTournament;
        // Passes at most five players, and fewer when the list is shorter, so a sixth row shows
        // its range label.
        std::vector<PlayerRankStruct> top(playerDatas.begin(), playerDatas.begin() + std::min<size_t>(5, playerDatas.size()));
        b->Setup(top);
    }
}

void TournamentPage::LateUpdate() {
    // The own row, when scrolled out of the list's view, is shown pinned at the edge it left by.
    PinRowAtEdge(gameObject().Find(pinnedRow), gameObject().Find(list), ownRow_);
}

// ---- the boards

void BoardTournament::Awake() {
    HookBoard(*this, *this);
    // Tabs are numbered from 1, so the button at index 0 selects tab 1.
    for (size_t i = 0; i < buttonTabs.size(); ++i) Bind(gameObject().Find(buttonTabs[i]), [this, i] { SelectTab(int(i) + 1); });
}

TournamentPage* BoardTournament::Page(int index) const {
    if (index < 0 || index >= int(tabs.size())) return nullptr;
    GameObject* o = gameObject().Find(tabs[index]);
    return o ? o->Get<TournamentPage>() : nullptr;
}

// Opens on the kind last stored in GameTournamentSetup; the + 1 turns it into a tab number.
void BoardTournament::OnBegin() { SelectTab(int(GameTournamentSetup::tournamentType) + 1); }

void BoardTournament::SelectTab(int tabIndex) {
    GameTournamentSetup::tournamentType = tabIndex == 2 ? TournamentType::myrdex : TournamentType::normal;
    for (int i = 0; i < int(tabs.size()); ++i) {
        const bool shown = tabIndex == i + 1;
        // The page must be shown before its OnBegin, because the answers to its requests are
        // dropped while it is inactive.
        Show(gameObject().Find(tabs[i]), shown);
        if (shown)
            if (TournamentPage* page = Page(i)) page->OnBegin();
        if (i < int(buttonTabs.size()))
            if (GameObject* b = gameObject().Find(buttonTabs[i]))
                if (auto* tab = b->Get<ButtonTab>()) tab->Activate(shown);
    }
}

void BoardTournament::JoinChat(const std::string& roomName) { ChatRoomButton::JoinChat(roomName); }

void BoardTournament::OnClose() {
    // Nothing in OnBegin hides these panels, so one left open would still be there at the next
    // opening.
    for (const char* panel : {"RewardPanel", "ClaimPanel"}) Show(gameObject().Find(panel), false);
    if (GameObject* hint = scene().Find(posHint)) EffectManager::BoardHint(&gameObject(), hint);
}

void BoardNoticeTournament::Awake() {
    HookBoard(*this, *this);
    Bind(gameObject().Find(buttonView), [this] { ViewGameMode(); });
}

void BoardNoticeTournament::OnClose() {
    if (GameObject* hint = scene().Find(posHint)) EffectManager::BoardHint(&gameObject(), hint);
}

void BoardNoticeTournament::ViewGameMode() {
    if (!Board_UIs::Instance) return;
    Board_UIs::Instance->CloseBoard(gameObject().name);
    Board_UIs::Instance->OpenBoard("BoardGameMode");
}

// The unlock stage itself counts: with an unlock at stage 10, a player at 10 gets in and one at 9
// does not.
bool GameModeTournamentItem::unlocked() const { return GameDatas::StageCurrent() >= GameDatas::StageUnlockTournament; }

// The lock is set here and again whenever the card is enabled, so progress made in between shows
// up.
void GameModeTournamentItem::Awake() {
    Setup();
    Bind(&gameObject(), [this] { OpenBoardTournament(); });
}

void GameModeTournamentItem::Setup() {
    Show(gameObject().Find(lockObj), !unlocked());
    SetText(gameObject().Find(describeLockText),
            language::Format(T("notice_requireUnlockTournament"), {std::to_string(GameDatas::StageUnlockTournament)}));
}

void GameModeTournamentItem::OpenBoardTournament() {
    // Tested again at the tap, as the card stays tappable while locked: a refused tap gets a sound
    // and a shake, and no board opens.
    if (!unlocked()) {
        AudioManager::PlaySoundStatic("click_fail");
        RefusalShake::Refuse(&gameObject());
        return;
    }
    if (Board_UIs::Instance) Board_UIs::Instance->OpenBoard("BoardTournament");
}

}  // namespace redoubt
