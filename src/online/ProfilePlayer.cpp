/*
 * Reads one player's profile asynchronously and hands it to the table on a child object: Setup
 * starts the read, its callback calls Show, and a missing profile closes the popup with a notice.
 */
#include "online/ProfilePlayer.h"

#include "engine/scene/Scene.h"
#include "engine/ui/Controls.h"
#include "online/OnlineUi.h"
#include "online/community/ProfileBoard.h"

namespace redoubt {

REGISTER_COMPONENT(BoardProfilePlayer)

using engine::GameObject;

void BoardProfilePlayer::Awake() {
    if (GameObject* b = gameObject().Find(buttonClose))
        if (auto* button = b->Get<engine::Button>()) button->onClick.push_back([this] { gameObject().SetActive(false); });
}

void BoardProfilePlayer::Setup(const std::string& playerId) {
    id = playerId;
    engine::ObjectId self = gameObject().id();
    Profile::GetProfile(playerId, [this, self](std::optional<Profile> profile) {
        // The answer may come after this object is gone, so the id copied beforehand is tested
        // before `this` is touched.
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
    if (GameObject* t = gameObject().Find(profileTable))
        if (auto* table = t->Get<ProfileTable>()) table->Setup(p);
}

}  // namespace redoubt
