/*
 * Fetches a player's or everyone's server messages, shows the unseen ones as boxes and marks each
 * as seen when its button is tapped. MessageCatcher downloads a folder, Message::FromFolder turns
 * it into sorted records, and Show fills one MessageBox per record before opening the panel. A tap
 * writes the seen mark under the record's folder and key, then runs the message's functions. The
 * box hides itself at once, and MessagePanel closes when no active box is left.
 */
#include "online/Messages.h"

#include <algorithm>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/scene/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "foundation/GameDatas.h"
#include "foundation/Language.h"
#include "foundation/Notices.h"
#include "menus/MenuParts.h"
#include "online/Links.h"

namespace redoubt {

REGISTER_COMPONENT(MessageCatcher)
REGISTER_COMPONENT(MessageBox)
REGISTER_COMPONENT(MessagePanel)

using engine::GameObject;

namespace {

// A missing member and one of another type both read as empty, so a malformed record cannot throw
// here.
std::string StringAt(const Value& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

GameObject* Child(const GameObject& root, const std::string& path) { return path.empty() ? nullptr : root.Find(path); }

}  // namespace

// ---- the record

std::string Message::name() const {
    // The date's short text "MM/dd/yyyy HH:mm:ss", which a key cannot hold with its slashes.
    std::string text = fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", dateTime.Month(), dateTime.Day(), dateTime.Year(),
                                   dateTime.Hour(), dateTime.Minute(), dateTime.Second());
    // A slash would split the key into levels of the database path: month 3, day 5 becomes
    // "03_05_" before the year.
    std::replace(text.begin(), text.end(), '/', '_');
    return text;
}

// Bad records are left out one by one, so one of them does not cost the player the rest. A record
// needs a text, and an id that is absent or equal to the folder's name.
std::vector<Message> Message::FromFolder(const Value& folder, const std::string& folderName) {
    std::vector<Message> out;
    if (!folder.is_object()) return out;
    for (auto it = folder.begin(); it != folder.end(); ++it) {
        const Value& r = it.value();
        if (!r.is_object()) continue;
        Message m;
        m.key = it.key();
        m.message = StringAt(r, "message");
        if (m.message.empty()) {
            spdlog::warn("Server message '{}/{}' has no text; not shown", folderName, m.key);
            continue;
        }
        m.id = StringAt(r, "id");
        if (m.id.empty()) m.id = folderName;
        // Seen builds its path from the id, so a record naming another folder would have its mark
        // written where this folder's next download does not look.
        if (m.id != folderName) {
            spdlog::warn("Server message '{}/{}' names the folder '{}'; not shown", folderName, m.key, m.id);
            continue;
        }
        // A date that cannot be parsed leaves the default in place; the message is still shown and
        // is sorted by that default.
        if (auto d = DateTime::ParseIso(StringAt(r, "dateTime"))) m.dateTime = *d;
        if (auto a = r.find("action"); a != r.end() && a->is_object()) {
            m.action.name = StringAt(*a, "name");
            if (auto f = a->find("functions"); f != a->end() && f->is_array())
                for (const Value& fn : *f)
                    if (fn.is_string()) m.action.functions.push_back(fn.get<std::string>());
        }
        // A mark that is not a boolean counts as not seen.
        if (auto s = r.find("usersSeen"); s != r.end() && s->is_object())
            for (auto u = s->begin(); u != s->end(); ++u) m.usersSeen[u.key()] = u.value().is_boolean() && u.value().get<bool>();
        out.push_back(std::move(m));
    }
    // Oldest first; the stable sort keeps messages of the same time in the folder's order.
    std::stable_sort(out.begin(), out.end(), [](const Message& a, const Message& b) { return a.dateTime < b.dateTime; });
    return out;
}

// ---- the catcher

std::string MessageCatcher::folder() const { return self ? GameDatas::playerID() : std::string("AllUser"); }

void MessageCatcher::Start() {
    // Messages start at stage 4. Without a player id there is no own folder to read and nobody to
    // mark a message for.
    if (GameDatas::StageCurrent() <= 3 || GameDatas::playerID().empty()) return;
    engine::ObjectId me = gameObject().id();
    // The reply may come after this object is gone, so the callback keeps its id and looks it up
    // again instead of holding `this`.
    RealtimeDatabaseManager::DownloadDatabase("UserMessage/" + folder(), [me](Snapshot s) {
        GameObject* o = engine::Scene::Get(me);
        if (auto* c = o ? o->Get<MessageCatcher>() : nullptr) c->CatchSnapshot(std::move(s));
    });
}

void MessageCatcher::CatchSnapshot(Snapshot snapshot) {
    if (!snapshot || !snapshot->HasValue()) return;
    Show(Message::FromFolder(snapshot->value(), folder()));
}

// Drops what this player has seen, then rebuilds the list. With nothing left it returns early,
// leaving the panel and any earlier boxes as they are.
void MessageCatcher::Show(std::vector<Message> messages) {
    std::string player = GameDatas::playerID();
    std::erase_if(messages, [&](const Message& m) {
        auto it = m.usersSeen.find(player);
        return it != m.usersSeen.end() && it->second;
    });
    if (messages.empty()) return;
    GameObject* parent = messageBoxParent.empty() ? nullptr : scene().Find(messageBoxParent);
    if (!parent) {
        spdlog::error("{}: no message parent '{}'", gameObject().name, messageBoxParent);
        return;
    }
    // Boxes from an earlier call are hidden first, so that a shorter list does not leave old
    // messages standing. The component list is rebuilt along with them.
    for (GameObject* o : messageBoxesObj) o->SetActive(false);
    messagesBoxes.clear();
    for (const Message& m : messages) {
        GameObject* box = menus::TakeRow(messageBoxesObj, messageBoxSource, *parent);
        if (!box) return;
        box->SetParent(parent, false);
        box->transform.SetLocalScale({1, 1});
        if (auto* b = box->Get<MessageBox>()) {
            messagesBoxes.push_back(b);
            b->Setup(m);
        }
    }
    // Opened last, with the boxes in place, because a MessagePanel hides itself on an update that
    // finds no active box.
    onShowMessage();
}

void MessageCatcher::onShowMessage() {
    if (GameObject* p = panel.empty() ? nullptr : scene().Find(panel)) p->SetActive(true);
}

// ---- a box

void MessageBox::Awake() {
    // An empty `button` means that the box itself carries the Button.
    if (GameObject* b = button.empty() ? &gameObject() : Child(gameObject(), button))
        if (auto* btn = b->Get<engine::Button>()) btn->onClick.push_back([this] { Action(); });
}

void MessageBox::Setup(const Message& m) {
    message = m;
    if (auto* t = Child(gameObject(), messageText)) t->Get<engine::Text>()->text = m.message;
    std::string caption;
    // A message with an action takes its name as the caption, or the translated "button_ok" when
    // it has none; one without an action reads "Seen".
    if (m.hasAction()) {
        caption = m.action.name.empty() ? language::LanguageManager::GetText("button_ok") : m.action.name;
        functions = m.action.functions;
    } else {
        caption = "Seen";
        // A box can be set up again for another message, so the former one's functions must not
        // stay behind.
        functions.clear();
    }
    if (GameObject* t = Child(gameObject(), actionNameText))
        if (auto* text = t->Get<engine::Text>()) text->text = caption;
}

// Raises the overlay, marks the message, and runs the functions when the upload reports back. The
// reported result is ignored, so a failed upload still runs them and still removes the overlay.
void MessageBox::Action() {
    Proccessing::DisplayProccessing(true);
    // A copy, because by the time of the reply the box may hold another message or be gone; the
    // callback therefore captures nothing of the box itself.
    std::vector<std::string> fns = functions;
    Seen([fns](bool) {
        for (const std::string& f : fns)
            if (f.find("UpdateGame") != std::string::npos) UpdateGame();
        Proccessing::DisplayProccessing(false);
    });
    gameObject().SetActive(false);
}

void MessageBox::Seen(std::function<void(bool)> onSeen) {
    std::string player = GameDatas::playerID();
    if (player.empty()) {
        // Nobody to mark the message for: the actions still run, and the overlay goes.
        onSeen(false);
        return;
    }
    // The record's own key comes first; the name made from the date stands in when the key is
    // empty. For a shared message the path is "UserMessage/AllUser/<key>/usersSeen/<player>",
    // which ends at this player's own entry.
    std::string key = message.key.empty() ? message.name() : message.key;
    RealtimeDatabaseManager::UploadDatabase("UserMessage/" + message.id + "/" + key + "/usersSeen/" + player, Value(true),
                                            std::move(onSeen));
}

void MessageBox::UpdateGame() { Link::Open(Link::linkGame()); }

// ---- the panel

void MessagePanel::Update() {
    GameObject* list = boxes.empty() ? nullptr : gameObject().Find(boxes);
    if (!list) return;
    // Polled on each update, so tapping away the last box closes the panel without the boxes
    // knowing of it. A list with no children closes it as well.
    for (GameObject* c : list->children())
        if (c->activeSelf()) return;
    gameObject().SetActive(false);
}

}  // namespace redoubt
