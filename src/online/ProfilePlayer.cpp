#include "online/ProfilePlayer.h"

#include <algorithm>

#include "engine/scene/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Extensions.h"
#include "foundation/Catalog.h"
#include "foundation/GameDatas.h"
#include "foundation/GunCatalog.h"
#include "foundation/HeroCatalog.h"
#include "foundation/Language.h"
#include "foundation/Vip.h"
#include "menus/MenuParts.h"
#include "online/OnlineUi.h"

namespace redoubt {

REGISTER_COMPONENT(BoardProfilePlayer)

using engine::GameObject;

namespace {

void SetText(GameObject& root, const std::string& path, const std::string& text) {
    if (GameObject* o = root.Find(path))
        if (auto* t = o->Get<engine::Text>()) t->text = text;
}

void SetImage(GameObject& root, const std::string& path, const engine::SpriteRef& sprite, bool grey = false) {
    if (GameObject* o = root.Find(path))
        if (auto* i = o->Get<engine::Image>()) {
            i->image = sprite;
            i->grey = grey;
        }
}

/// One cell of a list: its picture, its number (level or rank), locked or not.
void Cell(GameObject& cell, const engine::SpriteRef& icon, const std::string& number, bool owned) {
    SetImage(cell, "Icon", icon, !owned);
    if (GameObject* i = cell.Find("Icon")) i->SetActive(!icon.empty());
    SetText(cell, "Number", owned ? number : "");
    if (GameObject* lock = cell.Find("Lock")) lock->SetActive(!owned);
}

}  // namespace

void BoardProfilePlayer::Awake() {
    if (GameObject* b = gameObject().Find(buttonClose))
        if (auto* button = b->Get<engine::Button>()) button->onClick.push_back([this] { gameObject().SetActive(false); });
}

void BoardProfilePlayer::Setup(const std::string& playerId) {
    id = playerId;
    engine::ObjectId self = gameObject().id();
    Profile::GetProfile(playerId, [this, self](std::optional<Profile> profile) {
        if (!engine::Scene::IsAlive(self)) return;
        if (!profile) {
            gameObject().SetActive(false);
            onlineui::Notice("notice_noDataProfile");
            return;
        }
        Show(*profile);
    });
}

void BoardProfilePlayer::Show(const Profile& p) {
    GameObject& g = gameObject();
    const ResourcesData& catalog = ResourcesData::Instance();
    if (const AvatarDatabase* a = catalog.Avatars(p.playerAvtIndex)) SetImage(g, "Frame/Avatar", a->avatar);
    SetText(g, "Frame/Name", p.playerName.empty() ? std::string("-") : p.playerName);
    SetText(g, "Frame/Id", "ID: " + p.id);
    if (const VIPDatabase* vip = catalog.GetVIPDatabase(std::max(0, p.vipLevel))) {
        SetImage(g, "Frame/Vip", vip->icon);
        SetText(g, "Frame/VipName", vip->vipName());
    }
    const std::string& star = language::TextIcon::star;
    SetText(g, "Frame/Stats/Normal", star + " " + std::to_string(p.starNormal));
    SetText(g, "Frame/Stats/Hard", star + " " + std::to_string(p.starHard));
    SetText(g, "Frame/Stats/VeryHard", star + " " + std::to_string(p.starVeryHard));
    SetText(g, "Frame/Stats/Gold", "<sprite name=gold> " + Extensions::GroupDigits(p.gold));
    SetText(g, "Frame/Stats/Energy", "<sprite name=energy> " + Extensions::GroupDigits(p.energy));

    for (GameObject* o : heroRows_) o->SetActive(false);
    for (GameObject* o : gunRows_) o->SetActive(false);
    if (GameObject* parent = g.Find(heroItemParent)) {
        // Owned heroes first with their levels, then the others locked.
        for (int pass = 0; pass < 2; ++pass)
            for (const HeroDatabase* h : catalog.GetHeroDatabases()) {
                if (!h) continue;
                auto owned = std::find_if(p.heroesPack.begin(), p.heroesPack.end(), [h](auto& e) { return e.first == h->heroID; });
                if ((owned != p.heroesPack.end()) != (pass == 0)) continue;
                if (GameObject* cell = menus::TakeRow(heroRows_, heroItemSource, *parent)) {
                    cell->SetParent(nullptr, false);
                    cell->SetParent(parent, false);
                    Cell(*cell, h->icon, owned != p.heroesPack.end() ? std::to_string(owned->second) : "", pass == 0);
                }
            }
    }
    if (GameObject* parent = g.Find(gunItemParent)) {
        for (int pass = 0; pass < 2; ++pass)
            for (const GunDatabase* gun : catalog.GetGunDatabases()) {
                if (!gun || gun->hiden) continue;  // the item's gun is not one the player builds
                auto owned = std::find_if(p.gunsPack.begin(), p.gunsPack.end(), [gun](auto& e) { return e.first == gun->gunID; });
                if ((owned != p.gunsPack.end()) != (pass == 0)) continue;
                if (GameObject* cell = menus::TakeRow(gunRows_, gunItemSource, *parent)) {
                    cell->SetParent(nullptr, false);
                    cell->SetParent(parent, false);
                    Cell(*cell, gun->iconOnTable, owned != p.gunsPack.end() ? language::TextIcon::star + std::to_string(owned->second) : "",
                         pass == 0);
                }
            }
    }
}

}  // namespace redoubt
