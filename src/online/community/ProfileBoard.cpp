/*
 * Shows a player's profile and lets the local player edit their own name and flag. BoardProfile
 * makes sure of the sign-in, then hands the local profile to a ProfileTable, which fills the texts
 * and the hero, gun and VIP lists from the catalogs. The flag picker is a board of its own:
 * choosing an item stores the new index in GameDatas. Views that show the flag listen for
 * AvatarChanged instead of being called by the picker. Work that finishes later, such as sign-in
 * or a screenshot, checks that its board still exists before touching it.
 */
#include "online/community/ProfileBoard.h"

#include <algorithm>
#include <fstream>

#include <spdlog/spdlog.h>

#include "engine/content/Content.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Catalog.h"
#include "foundation/Events.h"
#include "foundation/Extensions.h"
#include "foundation/GameDatas.h"
#include "foundation/GunCatalog.h"
#include "foundation/HeroCatalog.h"
#include "foundation/Language.h"
#include "foundation/Vip.h"
#include "menus/Boards.h"
#include "menus/MenuParts.h"
#include "online/Links.h"
#include "online/OnlinePlatform.h"
#include "online/OnlineUi.h"
#include "online/SignIn.h"
#include "online/community/Backup.h"
#include "platform/Picture.h"

namespace redoubt {

REGISTER_COMPONENT(ProfileAvatar)
REGISTER_COMPONENT(ProfileTable)
REGISTER_COMPONENT(BoardProfile)
REGISTER_COMPONENT(FlagItem)
REGISTER_COMPONENT(BoardNationalFlag)

using engine::GameObject;

namespace {

// The pointer form of any_cast gives null for an empty payload or another type instead of
// throwing, so the fallback is used then.
int IndexOf(const std::any& payload, int fallback) {
    if (auto* i = std::any_cast<int>(&payload)) return *i;
    return fallback;
}

/// One cell of a list: its picture, its number (level or rank; a hero's level only when owned), locked or not.
void Cell(GameObject& cell, const engine::SpriteRef& icon, const std::string& number, bool owned, bool numberWhenLocked = true) {
    if (GameObject* i = cell.Find("Icon"))
        if (auto* img = i->Get<engine::Image>()) {
            img->image = icon;
            img->grey = !owned;
            // Without a picture the icon object is hidden, so no blank image is drawn in the cell.
            i->SetActive(!icon.empty());
        }
    // A VIP cell has no number of its own: the level's badge carries it.
    if (GameObject* n = cell.Find("Number")) {
        menus::SetText(cell, "Number", number);
        n->SetActive(owned || numberWhenLocked);
    }
    if (GameObject* lock = cell.Find("Lock")) lock->SetActive(!owned);
}

// Takes a cell from the kept list and puts it last under its parent. A null from TakeRow is passed
// on, and the callers skip that entry.
GameObject* FreshRow(std::vector<GameObject*>& rows, const engine::TemplateRef& source, GameObject& parent) {
    GameObject* cell = menus::TakeRow(rows, source, parent);
    if (cell) {
        // Moved to the end, so the cells stand in the order they were filled.
        cell->SetParent(nullptr, false);
        cell->SetParent(&parent, false);
        cell->transform.SetLocalScale({1, 1});
    }
    return cell;
}

}  // namespace

// ---- the avatar

void ProfileAvatar::SetNational(int index) {
    Loading(true);
    // A negative index draws picture 0, while shown keeps the index as it was given. When the
    // catalog has no such entry the old picture stays.
    if (auto* img = gameObject().Get<engine::Image>())
        if (const AvatarDatabase* a = ResourcesData::Instance().Avatars(std::max(0, index))) img->image = a->avatar;
    shown = index;
    Loading(false);
}

void ProfileAvatar::Loading(bool active) {
    // The loading object is optional; an empty path means this avatar has none.
    if (loading.empty()) return;
    if (GameObject* o = gameObject().Find(loading)) o->SetActive(active);
}

// ---- the profile view

void ProfileTable::Start() {
    if (GameObject* f = gameObject().Find(playerNameInputField))
        if (auto* input = f->Get<engine::TextInput>()) {
            input->maxLength = Profile::kMaxName;
            input->onSubmit.push_back([this](const std::string& text) { Rename(text); });
        }
    EventDispatcher<>::AddEvent(EventID::AvatarChanged, Listener(this, "ProfileTable.avatar", [this](const std::any& p) {
        if (id != GameDatas::playerID()) return;  // another player's profile keeps their flag
        if (GameObject* a = gameObject().Find(avatar))
            if (auto* view = a->Get<ProfileAvatar>()) view->SetNational(IndexOf(p, GameDatas::playerAvartarIndex()));
    }));
}

void ProfileTable::Update() {
    GameObject* f = gameObject().Find(playerNameInputField);
    auto* input = f ? f->Get<engine::TextInput>() : nullptr;
    if (!input) return;
    // Leaving the field counts as submitting it. Rename writes the stored name back into the
    // field, so after a submit the text already equals the name and the loss of focus does not
    // rename or complain a second time.
    if (editing_ && !input->focused() && input->text != GameDatas::playerName()) Rename(input->text);
    editing_ = input->focused();
}

// CheckName returns the reason for a refusal, or an empty string when the name is accepted. Either
// way the field ends up showing the stored name: the cleaned new one, or the old one after a
// refusal.
void ProfileTable::Rename(const std::string& entered) {
    const std::string reason = Profile::CheckName(entered);
    if (reason.empty()) {
        GameDatas::SetPlayerName(Profile::CleanName(entered));
    } else {
        onlineui::Notice(reason);
    }
    if (GameObject* f = gameObject().Find(playerNameInputField))
        if (auto* input = f->Get<engine::TextInput>()) input->text = GameDatas::playerName();
}

std::string ProfileTable::ShownId(const std::string& id) {
    constexpr size_t head = 10, tail = 4;
    // Shortens only when that saves something: up to 15 characters are shown whole, while an id of
    // 28 becomes its first 10, an ellipsis and its last 4. Lengths are counted in bytes, which
    // suits plain ASCII ids.
    return id.size() <= head + tail + 1 ? id : id.substr(0, head) + "\u2026" + id.substr(id.size() - tail);
}

void ProfileTable::Setup(const Profile& profile) {
    GameObject& g = gameObject();
    // The full id is kept because the text shows only a shortened one; CopyId and the
    // AvatarChanged listener both need the whole.
    id = profile.id;
    if (GameObject* a = g.Find(avatar))
        if (auto* view = a->Get<ProfileAvatar>()) view->SetNational(profile.playerAvtIndex);
    menus::SetText(g, idText, "ID: " + ShownId(profile.id));
    // The own board's name is a field to edit; another player's is a plain text.
    if (GameObject* f = g.Find(playerNameInputField)) {
        if (auto* input = f->Get<engine::TextInput>()) input->text = profile.playerName;
        else if (auto* text = f->Get<engine::Text>())  // cut as the rows of the lists cut it
            text->text = Extensions::GetDisplay(profile.playerName.empty() ? std::string("-") : profile.playerName, 20);
    }

    const ResourcesData& catalog = ResourcesData::Instance();
    const int level = std::max(0, profile.vipLevel);
    if (const VIPDatabase* v = catalog.GetVIPDatabase(level)) {
        menus::SetImage(g, vipIcon, v->icon);
        menus::SetText(g, vipLevelText, v->vipName());
    }
    // Experience is shown against what the current level requires: 150 of 600 fills a quarter of
    // the slider. A requirement of 0 would divide by zero, so the slider is set to 0, and anything
    // above the requirement stops at 1.
    const int need = GameDatas::ExpPlayerForLevel(level);
    menus::SetText(g, vipProcessText, fmt::format("{}/{}", profile.playerExpCurrent, need));
    if (GameObject* s = g.Find(vipProcess))
        if (auto* slider = s->Get<engine::Slider>()) slider->value = need > 0 ? std::clamp(float(profile.playerExpCurrent) / float(need), 0.f, 1.f) : 0.f;

    const std::string& star = language::TextIcon::star;
    menus::SetText(g, countStageNormalText, star + " " + std::to_string(profile.starNormal));
    menus::SetText(g, countStageHardText, star + " " + std::to_string(profile.starHard));
    menus::SetText(g, countStageVeryHardText, star + " " + std::to_string(profile.starVeryHard));
    menus::SetText(g, goldText, "<sprite name=gold> " + Extensions::GroupDigits(profile.gold));
    menus::SetText(g, expText, "<sprite name=energy> " + Extensions::GroupDigits(profile.energy));

    // Setup may run again with another profile, so all cells of the last one are hidden before the
    // lists are filled.
    for (auto* rows : {&heroRows_, &gunRows_, &vipRows_})
        for (GameObject* o : *rows) o->SetActive(false);
    if (GameObject* parent = g.Find(heroItemParent))
        for (int pass = 0; pass < 2; ++pass)
            for (const HeroDatabase* h : catalog.GetHeroDatabases()) {
                if (!h) continue;
                auto owned = std::find_if(profile.heroesPack.begin(), profile.heroesPack.end(), [h](auto& e) { return e.first == h->heroID; });
                const bool has = owned != profile.heroesPack.end();
                // Pass 0 takes the owned entries and pass 1 the rest, each in catalog order. With
                // heroes A, B, C in the catalog and only B owned, the list reads B, A, C.
                if (has != (pass == 0)) continue;
                if (GameObject* cell = FreshRow(heroRows_, heroItemSource, *parent))
                    Cell(*cell, h->icon, has ? std::to_string(owned->second) : "1", has, false);
            }
    if (GameObject* parent = g.Find(gunItemParent))
        for (int pass = 0; pass < 2; ++pass)
            for (const GunDatabase* gun : catalog.GetGunDatabases()) {
                if (!gun || gun->hiden) continue;  // the item's gun is not one the player builds
                auto owned = std::find_if(profile.gunsPack.begin(), profile.gunsPack.end(), [gun](auto& e) { return e.first == gun->gunID; });
                const bool has = owned != profile.gunsPack.end();
                // The same two passes as for the heroes: owned guns first, then the locked ones.
                if (has != (pass == 0)) continue;
                // A gun that is not owned shows rank 1 under its lock, because Cell keeps the
                // number visible by default; the hero list passes false and hides it.
                if (GameObject* cell = FreshRow(gunRows_, gunItemSource, *parent))
                    Cell(*cell, gun->iconOnTable, star + std::to_string(has ? owned->second : 1), has);
            }
    if (GameObject* parent = g.Find(vipItemParent))
        for (const VIPDatabase& v : catalog.GetVIPDatabases()) {
            // VIP cells need one pass only, as a level includes all those below it: a player at
            // level 2 sees 2 and lower unlocked, 3 and higher locked.
            if (GameObject* cell = FreshRow(vipRows_, vipItemSource, *parent))
                Cell(*cell, v.icon, std::to_string(v.level), profile.vipLevel >= v.level);
        }
}

void ProfileTable::CopyId() {
    // Copies the full id, not the shortened text on the board.
    platform::Clipboard::SetText(id);
    onlineui::Notice("notice_idCopied");
}

// ---- the own board

void BoardProfile::Awake() {
    HookBoard(*this, *this);
    GameObject& g = gameObject();
    menus::Bind(g, buttonCopy, [this] {
        // The table is looked up at each press, so a missing one merely makes the button do
        // nothing.
        if (GameObject* t = gameObject().Find(profileTable))
            if (auto* table = t->Get<ProfileTable>()) table->CopyId();
    });
    menus::Bind(g, buttonShare, [this] { Share(); });
    menus::Bind(g, buttonGroup, [this] { GoToGroup(); });
    menus::Bind(g, buttonLeaderboard, [] {
        if (Board_UIs::Instance) Board_UIs::Instance->OpenBoard("BoardLeaderboard");
    });
    menus::Bind(g, buttonFlag, [] {
        if (Board_UIs::Instance) Board_UIs::Instance->OpenBoard("BoardNationalFlag");
    });
}

void BoardProfile::OnBegin() {
    if (ServiceManager::IsSignInService()) {
        Fill();
        return;
    }
    // The board is hidden while the sign-in runs, so no unfilled profile is seen. Success shows
    // and fills it; failure closes it by name through Board_UIs.
    gameObject().SetActive(false);
    engine::ObjectId self = gameObject().id();
    GameService::SignInService(
        [this, self] {
            // The board may be destroyed before the sign-in answers, so this must be tested before
            // any member is used.
            if (!engine::Scene::IsAlive(self)) return;
            gameObject().SetActive(true);
            Fill();
        },
        [this, self] {
            if (engine::Scene::IsAlive(self) && Board_UIs::Instance) Board_UIs::Instance->CloseBoard(gameObject().name);
        });
}

void BoardProfile::Fill() {
    ProfileSetup();
    BackupSetup();
}

void BoardProfile::ProfileSetup() {
    if (GameObject* t = gameObject().Find(profileTable))
        if (auto* table = t->Get<ProfileTable>()) table->Setup(Profile::GetMineProfile());
}

void BoardProfile::BackupSetup() {
    if (GameObject* b = gameObject().Find(backupTable))
        if (auto* table = b->Get<BackupTable>()) table->Setup();
}

void BoardProfile::Share() {
    engine::ObjectId self = gameObject().id();
    // The capture answers through a callback that may outlive the board. Writing the file, the
    // clipboard and the notices do not need the board; only the shares counter does, hence the
    // IsAlive test around it alone.
    ScreenShot::Capture([this, self](std::shared_ptr<platform::Picture> image, const std::filesystem::path&) {
        if (!image) {
            onlineui::Notice("notice_shareFail");
            return;
        }
        // The file name is fixed and the file is truncated on opening, so each share replaces the
        // picture of the one before.
        const std::filesystem::path file = OnlinePlatform::Get().folder() / kShareFile;
        const std::vector<unsigned char> png = image->EncodePng();
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        // Closing flushes the remaining bytes, so a failure at that point, such as a full disk,
        // also shows in the stream's state. Testing out before the close could miss it.
        out.close();
        if (png.empty() || !out) {
            spdlog::warn("Profile: the picture for sharing could not be written to {}", file.string());
            onlineui::Notice("notice_shareFail");
            return;
        }
        // The clipboard receives the path of the file as text, not the picture itself.
        platform::Clipboard::SetText(file.string());
        if (engine::Scene::IsAlive(self)) ++shares;
        onlineui::Notice("notice_profileShared");
    });
}

void BoardProfile::GoToGroup() { Link::Open(Link::linkGroup()); }

// ---- the flag picker

void FlagItem::Awake() {
    if (auto* b = gameObject().Get<engine::Button>()) b->onClick.push_back([this] { Select(); });
}

void FlagItem::Start() {
    EventDispatcher<>::AddEvent(EventID::AvatarChanged, Listener(this, "FlagItem.mark", [this](const std::any& p) {
        // Every item hears the event and compares the new index with its own, so the old mark goes
        // out as the new one lights up. The fallback of -1 matches none of the items made by
        // IESetup, whose indexes start at 0.
        if (GameObject* s = gameObject().Find(selectObj)) s->SetActive(IndexOf(p, -1) == avartarIndex);
    }));
}

void FlagItem::SetCountry(int index) {
    avartarIndex = index;
    if (GameObject* f = gameObject().Find(avatar))
        if (auto* view = f->Get<ProfileAvatar>()) view->SetNational(index);
    // Sets the first mark from the stored index; later changes come through the listener in Start.
    if (GameObject* s = gameObject().Find(selectObj)) s->SetActive(index == GameDatas::playerAvartarIndex());
}

void FlagItem::Select() {
    // A negative index means no country has been set on this item, so nothing is stored and no
    // sound plays.
    if (avartarIndex < 0) return;
    GameDatas::SetPlayerAvartarIndex(avartarIndex);
    menus::Sound("click_select");
}

void BoardNationalFlag::Awake() {
    if (auto* basic = gameObject().Get<BasicBoard>()) {
        basic->onBegin = [this] { OnBegin(); };
        basic->onClose = [this] { OnClose(); };
    }
}

void BoardNationalFlag::OnEnable() { StartRoutine(IESetup()); }

// Adds one flag item per frame, so that a long list does not stall the opening of the board. The
// number of children already present is the next index: with 3 items standing and 10 avatars, it
// goes on at 3. For this to hold, the parent must contain nothing but flag items, in catalog
// order.
engine::Routine BoardNationalFlag::IESetup() {
    GameObject* parent = gameObject().Find(flagItemParent);
    if (!parent) co_return;
    const auto& avatars = ResourcesData::Instance().ListAvatars();
    // Items made at earlier openings stay; only the missing ones are added.
    for (int i = int(parent->children().size()); i < int(avatars.size()); ++i) {
        GameObject* item = engine::Content::Get().Instantiate(scene(), flagItemSource.name, parent);
        // If the template cannot be instantiated the routine ends here; the items already made
        // remain, and the next opening continues after them.
        if (!item) co_return;
        item->transform.SetLocalScale({1, 1});
        if (auto* f = item->Get<FlagItem>()) f->SetCountry(i);
        co_await engine::NextFrame();
    }
}

}  // namespace redoubt
