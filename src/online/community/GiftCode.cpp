/*
 * Redeems a typed gift code against its record in the realtime database and pays out gold and
 * energy. GetCode reads the record, checks its amounts, its receivers and its limit, writes the
 * player's id under "received", and pays through HandleAction only once that write has succeeded.
 * A refused write leads to a second read, which finds the fitting answer. busy_ spans the whole
 * chain, so each path that ends it while the board lives must clear it.
 */
#include "online/community/GiftCode.h"

#include <charconv>

#include <spdlog/spdlog.h>

#include "engine/scene/Scene.h"
#include "engine/ui/Controls.h"
#include "foundation/Effects.h"
#include "foundation/GameDatas.h"
#include "foundation/SavePrefs.h"
#include "menus/Boards.h"
#include "menus/MenuParts.h"
#include "online/OnlineUi.h"
#include "online/OnlinePlatform.h"
#include "online/RealtimeDatabase.h"
#include "online/SignIn.h"

namespace redoubt {

REGISTER_COMPONENT(BoardGiftCode)

using engine::GameObject;

// Adds up the gold and energy actions and ignores other keys. One bad value voids the whole code,
// so nothing is paid in part: gold "100", gold "50" and energy "5" give {150, 5}, while a single
// "100x", "-1" or empty value gives none. A code without such actions gives {0, 0}, which still
// counts as valid.
std::optional<std::pair<int, int>> GiftCode::Amounts() const {
    int gold = 0, energy = 0;
    for (const Action& a : actions) {
        if (a.key != "gold" && a.key != "energy") continue;
        int n = 0;
        auto [end, ec] = std::from_chars(a.value.data(), a.value.data() + a.value.size(), n);
        // from_chars stops at the first character that is no digit without reporting an error, so
        // the end must be compared too. A number too large for int is reported through ec. The
        // upper bound holds for each action, not for the sum.
        if (ec != std::errc() || end != a.value.data() + a.value.size() || n < 0 || n > 1'000'000) return std::nullopt;
        (a.key == "gold" ? gold : energy) += n;
    }
    return std::pair{gold, energy};
}

bool GiftCode::IsCodeText(const std::string& text) {
    if (text.empty() || text.size() > 64) return false;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // have for bytes above 127.
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

void GiftCodeAPI::Get(const std::string& codeId, std::function<void(std::optional<GiftCode>)> complete) {
    // A typed text goes into a path only when it can be a code: "A/received" must not read another node.
    if (!GiftCode::IsCodeText(codeId)) {
        if (complete) complete(std::nullopt);
        return;
    }
    onlineui::Busy(true);
    RealtimeDatabaseManager::DownloadDatabase(std::string(path) + codeId, [codeId, complete](Snapshot s) {
        onlineui::Busy(false);
        std::optional<GiftCode> code;
        if (s && s->value().is_object()) {
            code = JsonParse::FromJson<GiftCode>(s->GetRawJsonValue());
            // A record that names no code takes the one asked for; one that names a different code
            // is treated as if there were none.
            if (code->codeId.empty()) code->codeId = codeId;
            if (code->codeId != codeId) {
                spdlog::warn("Gift codes: the record under '{}' names the code '{}' and was refused", codeId, code->codeId);
                code.reset();
            }
        }
        if (complete) complete(std::move(code));
    });
}

void GiftCodeAPI::InsertId(const std::string& codeId, const std::string& id, std::function<void(bool)> complete) {
    onlineui::Busy(true);
    // Each player has an entry of their own, keyed by id, so the number of entries is the number
    // of uses and two players redeeming together do not overwrite each other. The id must not be
    // empty; GetCode sees to that.
    RealtimeDatabaseManager::UploadDatabase(std::string(path) + codeId + "/received/" + id + "/", id, [complete](bool ok) {
        onlineui::Busy(false);
        if (complete) complete(ok);
    });
}

void GiftCodeAPI::Push(const GiftCode& giftCode, std::function<void(bool)> callback) {
    // The same test as in Get, since a code that fails it could never be redeemed.
    if (!GiftCode::IsCodeText(giftCode.codeId)) {
        if (callback) callback(false);
        return;
    }
    RealtimeDatabaseManager::UploadDatabaseJson(std::string(path) + giftCode.codeId, JsonParse::ToJson(giftCode),
                                                [callback](bool ok) {
                                                    if (callback) callback(ok);
                                                });
}

// ---- the board

void BoardGiftCode::Awake() {
    HookBoard(*this, *this);
    menus::Bind(gameObject(), buttonGet, [this] { GetCode(); });
    if (GameObject* f = gameObject().Find(inputField))
        if (auto* input = f->Get<engine::TextInput>()) input->onSubmit.push_back([this](const std::string&) { GetCode(); });
}

void BoardGiftCode::OnBegin() {
    if (GameObject* f = gameObject().Find(inputField))
        if (auto* input = f->Get<engine::TextInput>()) input->text.clear();
    lastAnswer.clear();
}

void BoardGiftCode::Answer(const std::string& text) {
    lastAnswer = text;
    onlineui::NoticeText(text);  // the board's answers are fixed texts, not language keys
}

void BoardGiftCode::GetCode() {
    if (busy_) return;  // one redemption at a time: a second press waits for the first answer
    std::string code;
    if (GameObject* f = gameObject().Find(inputField))
        if (auto* input = f->Get<engine::TextInput>()) code = input->text;
    const std::string me = GameDatas::playerID();
    engine::ObjectId self = gameObject().id();
    if (me.empty()) {
        // Once signed in, the redemption starts over and reads the field again. busy_ is not set
        // yet, so the second call is not turned away, and a cancelled sign-in leaves nothing to
        // undo.
        GameService::SignInService(
            [this, self] {
                if (engine::Scene::IsAlive(self)) GetCode();
            },
            [] {});
        return;
    }
    // Set before the read, because Get answers within the call when the text cannot be a code; set
    // afterwards, it would stay true and block later presses.
    busy_ = true;
    GiftCodeAPI::Get(code, [this, self, me](std::optional<GiftCode> record) {
        if (!engine::Scene::IsAlive(self)) return;
        // An unknown code and one with unusable amounts get the same answer, and no use is
        // recorded for either.
        auto amounts = record ? record->Amounts() : std::nullopt;
        if (!record || !amounts) {
            busy_ = false;
            Answer(kNotAvailable);
            return;
        }
        // Asked before the limit, so that a player who took the last use hears that they already
        // have it: with a limit of 2 and two receivers, one of them gets kAlready and a third
        // player kExpired.
        if (record->received.contains(me)) {
            busy_ = false;
            Answer(kAlready);
            return;
        }
        if (int(record->received.size()) >= record->max) {
            busy_ = false;
            Answer(kExpired);
            return;
        }
        const std::string codeId = record->codeId;
        GiftCodeAPI::InsertId(codeId, me, [this, self, me, codeId, amounts](bool ok) {
            if (!engine::Scene::IsAlive(self)) return;
            // The entry is stored by now, so paying cannot come before the use is recorded.
            if (ok) {
                busy_ = false;
                HandleAction(amounts->first, amounts->second);
                return;
            }
            // Refused: most likely another player took the last use, or this player another device's way.
            GiftCodeAPI::Get(codeId, [this, self, me](std::optional<GiftCode> now) {
                if (!engine::Scene::IsAlive(self)) return;
                busy_ = false;
                // The fresh record picks the words, in the same order as above. A code still open
                // to this player means that the write failed for another reason.
                if (now && now->received.contains(me))
                    Answer(kAlready);
                else if (now && int(now->received.size()) >= now->max)
                    Answer(kExpired);
                else
                    Answer(kError);
            });
        });
    });
}

void BoardGiftCode::HandleAction(int gold, int energy) {
    {
        SaveBatch batch;
        if (gold) GameDatas::SetGold(GameDatas::Gold() + gold);
        if (energy) GameDatas::SetEnergy(GameDatas::Energy() + energy);
    }
    // Counts successful redemptions, also one worth nothing, while an empty lastAnswer shows that
    // no refusal was given.
    ++granted;
    lastAnswer.clear();
    GameObject* from = gameObject().Find(buttonGet);
    if (gold) EffectManager::GoldPop(from ? from : &gameObject());
    if (energy) EffectManager::EnergyPop(from ? from : &gameObject());
    menus::Sound("claim");
}

}  // namespace redoubt
