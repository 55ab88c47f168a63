/*
 * Ranks player profiles by one chosen value and shows each ranking as a tab page of rows. Opening
 * the board or pressing a tab goes through SetTab, which shows one page and has its generator ask
 * for the profiles of its type. The answer arrives later in a callback, is sorted, and fills rows
 * taken from a list that the generator keeps between readings. The generator also remembers which
 * row belongs to the local player, so that a second, pinned row can stand in for it while the list
 * scrolls.
 */
#include "online/community/Leaderboard.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/scene/Scene.h"
#include "engine/ui/Controls.h"
#include "foundation/Catalog.h"
#include "foundation/Extensions.h"
#include "foundation/GameDatas.h"
#include "foundation/Language.h"
#include "foundation/ScrollWidgets.h"
#include "foundation/Settings.h"
#include "foundation/Vip.h"
#include "foundation/Widgets.h"
#include "menus/Boards.h"
#include "menus/MenuParts.h"
#include "online/AccountAPI.h"
#include "online/BoardRows.h"
#include "online/OnlineUi.h"
#include "online/ProfilePlayer.h"
#include "online/community/ProfileBoard.h"
#include "online/tournament/BoardTournament.h"

namespace redoubt {

REGISTER_COMPONENT(PlayerLeaderboardItem)
REGISTER_COMPONENT(LeaderboardGenerator)
REGISTER_COMPONENT(BoardLeaderboard)

using engine::GameObject;
using rows::Show;

namespace {

// The number a profile is ranked by. It has to pick the same field as ValueText, or the order of
// the rows would not match the values printed on them.
int ValueOf(const Profile& p, LeaderboardType type) {
    switch (type) {
        case LeaderboardType::gold: return p.gold;
        case LeaderboardType::heroesCount: return p.heroesCount;
        case LeaderboardType::stars: return p.stars;
        case LeaderboardType::vipLevel: return p.vipLevel;
    }
    return 0;
}

}  // namespace

// ---- a row

void PlayerLeaderboardItem::Awake() {
    rows::Bind(&gameObject(), [this] { ShowProfile(); });
    // The ban button is bound whether or not it is visible; Start then decides if it shows.
    if (GameObject* b = gameObject().Find(buttonBan)) rows::Bind(b, [this] { Ban(); });
}

void PlayerLeaderboardItem::Start() {
    // Moderators only: builds with the test switch on.
    Show(gameObject().Find(buttonBan), GameSettings::TestService());
}

std::string PlayerLeaderboardItem::ValueText(const Profile& data, LeaderboardType type) {
    switch (type) {
        case LeaderboardType::gold: return language::TextIcon::gold + " " + Extensions::GroupDigits(data.gold);
        case LeaderboardType::heroesCount: return fmt::format("{}: {}", menus::Text("hero"), data.heroesCount);
        case LeaderboardType::stars: return language::TextIcon::star + " " + std::to_string(data.stars);
        case LeaderboardType::vipLevel: return fmt::format("VIPs: {}", data.vipLevel);
    }
    return {};
}

void PlayerLeaderboardItem::Setup(int rank, const Profile& data, LeaderboardType type) {
    GameObject& g = gameObject();
    GameObject* medal = g.Find(rankIcon);
    Show(medal, rank >= 1 && rank <= 3);
    // The medal's images are indexed from 0, so rank 1 takes image 0 and rank 3 image 2. The range
    // test keeps the index within those three.
    if (medal && rank >= 1 && rank <= 3)
        if (auto* ui = medal->Get<ImageUI>()) ui->SetIndex(rank - 1);
    GameObject* place = g.Find(rankText);
    Show(place, rank > 3);
    rows::SetText(place, std::to_string(rank));
    rows::SetText(g.Find(nameText), Extensions::GetDisplay(data.playerName.empty() ? std::string("-") : data.playerName, 20));
    rows::SetText(g.Find(valueText), ValueText(data, type));
    id = data.id;
    // The empty test keeps a profile without an id from matching a local player id that is empty
    // too.
    mine = !id.empty() && id == GameDatas::playerID();
    Show(g.Find(borderMineObj), mine);
    // Picks an index into backgrounds. The first three ranks keep their own (1 to 3) even when the
    // row is the player's, leaving only the frame to mark it. At rank 7 the player's row gets 0
    // and anyone else's gets 4.
    SetBackground(mine && rank > 3 ? 0 : rank < 4 ? rank : 4);
    if (GameObject* a = g.Find(avatar)) {
        if (auto* view = a->Get<ProfileAvatar>())
            view->SetNational(data.playerAvtIndex);
        else if (const AvatarDatabase* av = ResourcesData::Instance().Avatars(std::max(0, data.playerAvtIndex)))
            menus::SetImage(g, avatar, av->avatar);
    }
    if (const VIPDatabase* vip = ResourcesData::Instance().GetVIPDatabase(std::max(0, data.vipLevel))) menus::SetImage(g, vipIcon, vip->icon);
}

void PlayerLeaderboardItem::SetBackground(int i) {
    background = i;
    rows::ShowOneOf(gameObject(), backgrounds, i);
}

void PlayerLeaderboardItem::ShowProfile() { rows::OpenProfile(id); }

void PlayerLeaderboardItem::Ban() {
    if (id.empty()) return;
    // The id is copied because Setup may give this row to another player while the question is
    // still open. The ban must hit the account that was on the row when the button was pressed.
    const std::string who = id;
    onlineui::Confirm("Ban this account?", [who] { AccountAPI::Ban(who); }, nullptr, false);
}

// ---- a page

void LeaderboardGenerator::Setup() {
    for (GameObject* o : itemObjs_) o->SetActive(false);
    ownRow_ = nullptr;
    Show(gameObject().Find(pinnedRow), false);
    Show(gameObject().Find(noticeNoData), false);
    // Each request takes the next number and its answer counts only while that number is the
    // latest. If the page is opened twice, the answer to request 1 finds asked_ at 2 and is
    // dropped. The IsAlive test comes first because asked_ is read through this, which may be gone
    // by then.
    const int asked = ++asked_;
    engine::ObjectId self = gameObject().id();
    Profile::GetTopProfiles(NameOf(type), [this, self, asked](std::vector<Profile> profiles) {
        // An answer to an earlier opening of the page is not shown over a later one.
        if (!engine::Scene::IsAlive(self) || asked != asked_) return;
        ++fillings;
        Generate(std::move(profiles));
    });
}

void LeaderboardGenerator::Generate(std::vector<Profile> profiles) {
    // A stable sort keeps equal values in the order they arrived: 40, 55, 40 becomes 55, then the
    // first 40, then the second. Places are simply positions in this list, so those two get ranks
    // 2 and 3.
    std::stable_sort(profiles.begin(), profiles.end(), [this](const Profile& a, const Profile& b) { return ValueOf(a, type) > ValueOf(b, type); });
    shown = profiles;
    for (GameObject* o : itemObjs_) o->SetActive(false);
    // ownRow_ is cleared before the early returns below, so LateUpdate does not go on following a
    // row from the previous ranking.
    ownRow_ = nullptr;
    Show(gameObject().Find(noticeNoData), profiles.empty());
    GameObject* parent = gameObject().Find(itemParent);
    if (!parent) return;
    for (int i = 0; i < int(profiles.size()); ++i) {
        GameObject* row = menus::TakeRow(itemObjs_, itemObjSource, *parent);
        if (!row) return;
        rows::ToEnd(row);
        row->transform.SetLocalScale({1, 1});
        if (auto* item = row->Get<PlayerLeaderboardItem>()) {
            item->Setup(i + 1, profiles[i], type);
            // The pinned row is a full copy with the same rank and id, so its tap opens the same
            // profile as the row in the list.
            if (item->mine) {
                ownRow_ = row;
                if (GameObject* pin = gameObject().Find(pinnedRow))
                    if (auto* copy = pin->Get<PlayerLeaderboardItem>()) copy->Setup(i + 1, profiles[i], type);
            }
        }
    }
}

void LeaderboardGenerator::LateUpdate() { PinRowAtEdge(gameObject().Find(pinnedRow), gameObject().Find(list), ownRow_); }

// ---- the board

void BoardLeaderboard::Awake() {
    HookBoard(*this, *this);
    // Pages and buttons are paired by index; entries beyond the shorter of the two lists get no
    // click handler.
    for (size_t i = 0; i < buttonTabs.size() && i < tabs.size(); ++i) {
        GameObject* page = gameObject().Find(tabs[i]);
        const std::string name = page ? page->name : std::string();
        rows::Bind(gameObject().Find(buttonTabs[i]), [this, name] { SetTab(name); });
    }
}

// Must equal the object name of one of the pages, since SetTab compares names and hides every page
// that does not match.
void BoardLeaderboard::OnBegin() { SetTab("LeaderboardGolds"); }

void BoardLeaderboard::SetTab(const std::string& tabName) {
    for (size_t i = 0; i < tabs.size(); ++i) {
        GameObject* page = gameObject().Find(tabs[i]);
        const bool shown = page && page->name == tabName;
        Show(page, shown);
        if (i < buttonTabs.size())
            if (GameObject* b = gameObject().Find(buttonTabs[i]))
                if (auto* tab = b->Get<ButtonTab>()) tab->Activate(shown);
        // Runs after the page is shown, and also when the tab is already open, so pressing it
        // again reads the ranking anew.
        if (shown)
            if (auto* generator = page->Get<LeaderboardGenerator>()) generator->Setup();
    }
}

}  // namespace redoubt
