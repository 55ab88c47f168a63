/*
 * Carries chat messages between the realtime database and a popup's list of rows. ChatAPI writes,
 * reads and watches "Chat/<room>/<id>" and lets each incoming record through Read before anyone
 * sees it. The popup starts the watch, then reads the recent messages, merges both by id, sorts
 * them and fills reused rows. The watch is shared static state, so one room at most is watched at
 * a time, and disabling the popup ends it. Database answers can come late, so the popup and its
 * rows check that their object still lives, and that the answer still concerns them, before using
 * it.
 */
#include "online/community/Chat.h"

#include <algorithm>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/scene/Scene.h"
#include "engine/text/Utf8.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Extensions.h"
#include "foundation/GameDatas.h"
#include "foundation/ScrollWidgets.h"
#include "menus/MenuParts.h"
#include "online/BoardRows.h"
#include "online/OnlineUi.h"
#include "online/RealtimeDatabase.h"
#include "online/community/ProfileBoard.h"
#include "online/tournament/BoardTournament.h"
#include "platform/Device.h"

namespace redoubt {

REGISTER_COMPONENT(ImageUIColor)
REGISTER_COMPONENT(ChatMessageItem)
REGISTER_COMPONENT(BoardChatRoom)
REGISTER_COMPONENT(ChatRoomButton)

using engine::GameObject;

// ---- the record

int ChatMessage::likeCount() const {
    // An entry may be stored as false, so the values are counted and not the entries: {a: true, b:
    // false} is one like.
    return int(std::count_if(likes.begin(), likes.end(), [](auto& l) { return l.second; }));
}

// An empty player has liked nothing, which keeps the heart unlit for a reader who is not signed
// in.
bool ChatMessage::likedBy(const std::string& player) const {
    auto it = likes.find(player);
    return !player.empty() && it != likes.end() && it->second;
}

std::string ChatMessage::Clean(const std::string& text) { return engine::utf8::PlainLine(text, true); }

// Next moves i past one whole UTF-8 character, so n counts characters and not bytes: "é!" takes
// three bytes and has length 2.
int ChatMessage::Length(const std::string& text) {
    int n = 0;
    for (size_t i = 0; i < text.size(); ++n) engine::utf8::Next(text, i);
    return n;
}

std::string ChatMessage::MakeId(const DateTime& utc, const std::string& sender) {
    // A millisecond is 10,000 ticks, and the remainder drops the whole seconds: 12,345,678 ticks
    // give 1234, then 234. The zero padding in the id below keeps text order equal to time order,
    // which Get's key query relies on.
    const int ms = int(utc.ticks / 10'000 % 1000);
    return fmt::format("{:04}{:02}{:02}_{:02}{:02}{:02}_{:03}_{}", utc.Year(), utc.Month(), utc.Day(), utc.Hour(), utc.Minute(),
                       utc.Second(), ms, sender);
}

// The position in the table is the number stored in messages and compared by the language sort, so
// reordering it would change what stored messages mean. "de" gives 1, a language outside the table
// 6.
int ChatMessage::DeviceLanguage() {
    static const char* codes[] = {"en", "de", "fr", "es", "ru", "zh"};
    const std::string mine = platform::Device::SystemLanguage();
    for (int i = 0; i < 6; ++i)
        if (mine == codes[i]) return i;
    return 6;
}

// ---- the client

bool ChatAPI::Read(const std::string& key, const platform::Value& value, ChatMessage& out) {
    if (!value.is_object() || !value.contains("message") || !value["message"].is_string()) return false;
    out = JsonParse::FromJson<ChatMessage>(value.dump());
    // A record without an id takes its key. One that names another id is refused, because the id
    // later builds the path of a like and tells duplicates apart; a wrong one would send likes to
    // some other message.
    if (out.id.empty()) out.id = key;
    if (out.id != key) {
        spdlog::warn("Chat: the message under '{}' names the id '{}' and was left out", key, out.id);
        return false;
    }
    return true;
}

void ChatAPI::Send(ChatMessage message, const std::string& roomName, std::function<void(bool)> callback) {
    // The message is a copy, so the room and id set here do not reach the caller's own. The id
    // comes from the message's time, which must therefore be set before the call.
    message.roomName = roomName;
    message.id = ChatMessage::MakeId(message.time.ToUniversalTime(), message.sender);
    RealtimeDatabaseManager::UploadDatabaseJson(std::string(chatPath) + roomName + "/" + message.id, JsonParse::ToJson(message),
                                                [callback](bool ok) {
                                                    if (!ok) spdlog::warn("Chat: a message was refused: {}", RealtimeDatabaseManager::lastError());
                                                    if (callback) callback(ok);
                                                });
}

void ChatAPI::Get(const std::string& roomName, int limit, std::function<void(std::vector<ChatMessage>)> callback) {
    auto ref = RealtimeDatabaseManager::GetReference(std::string(chatPath) + roomName);
    if (!ref) {
        // Without a reference the callback runs at once, inside this call, with an empty list.
        if (callback) callback({});
        return;
    }
    onlineui::Busy(true);
    // Keys begin with the send time, so the last keys are the newest messages. A limit of zero or
    // less asks for all of them.
    auto query = limit > 0 ? ref->OrderByKey().LimitToLast(std::size_t(limit)) : ref->OrderByKey();
    RealtimeDatabaseManager::DownloadQuery(query, [callback](Snapshot s) {
        onlineui::Busy(false);
        std::vector<ChatMessage> list;
        if (s && s->value().is_object())
            for (auto& [key, v] : s->value().items()) {
                ChatMessage m;
                // Records that Read refuses are dropped after the query, so the list can hold
                // fewer than the limit.
                if (Read(key, v, m)) list.push_back(std::move(m));
            }
        if (callback) callback(std::move(list));
    });
}

void ChatAPI::MessageAdded(const std::string& roomName, MessageCallback callback) {
    // Must come before the new callback is stored, since Disconnect clears the callback along with
    // the old listener.
    Disconnect();
    messagedAddedCallback_ = std::move(callback);
    auto ref = RealtimeDatabaseManager::GetReference(std::string(chatPath) + roomName);
    if (!ref) return;
    listener_ = ref->ChildAdded([](const std::string& key, const platform::Value& value) {
        ChatMessage m;
        if (value.is_null() || !Read(key, value, m)) return;
        // The listener captures nothing and looks up the shared callback on each event, so once
        // Disconnect has emptied it a late event does nothing.
        if (messagedAddedCallback_) messagedAddedCallback_(std::move(m));
    });
}

// May be called at any time, also twice in a row: a listener number of zero means that none is
// set.
void ChatAPI::Disconnect() {
    if (listener_) DatabaseReference::RemoveListener(listener_);
    listener_ = 0;
    messagedAddedCallback_ = nullptr;
}

void ChatAPI::LikeMessage(const ChatMessage& message, std::function<void(bool)> callback) {
    const std::string me = GameDatas::playerID();
    if (me.empty()) {
        if (callback) callback(false);
        return;
    }
    // Only this player's own entry under likes is written, never the whole map, so players who
    // like a message at the same moment do not overwrite each other.
    RealtimeDatabaseManager::UploadDatabase(std::string(chatPath) + message.roomName + "/" + message.id + "/likes/" + me, true,
                                            [callback](bool ok) {
                                                if (callback) callback(ok);
                                            });
}

void ChatAPI::ClearRoom(const std::string& roomName, std::function<void(bool)> callback) {
    RealtimeDatabaseManager::DeleteDatabase(std::string(chatPath) + roomName, [callback](bool ok) {
        if (callback) callback(ok);
    });
}

// ---- the rows

void ImageUIColor::SetIndex(int index) {
    // An index without a colour leaves the image as it is.
    if (index < 0 || index >= int(colors.size())) return;
    if (auto* img = gameObject().Get<engine::Image>()) img->color = colors[size_t(index)];
}

void ChatMessageItem::Awake() {
    if (GameObject* b = gameObject().Find(buttonLike)) rows::Bind(b, [this] { Like(); });
}

// Rows are used again for other messages, so each choice between two looks is set both ways here;
// setting only the special case would leave the last message's side or colour behind.
void ChatMessageItem::Setup(const ChatMessage& message) {
    chatMessage = message;
    hasMessage = true;
    GameObject& g = gameObject();
    // A name that is empty once cleaned is shown as "-", so the row never lacks a sender.
    const std::string name = ChatMessage::Clean(message.senderName);
    menus::SetText(g, nameText, Extensions::GetDisplay(name.empty() ? std::string("-") : name, 5));
    if (engine::Text* t = menus::TextAt(g, messageText)) {
        t->richText = false;  // the sender's text is shown as typed, markup and all
        t->text = ChatMessage::Clean(message.message);
    }
    menus::SetText(g, likeCountText, std::to_string(message.likeCount()));
    if (GameObject* a = g.Find(avatar))
        if (auto* view = a->Get<ProfileAvatar>()) view->SetNational(message.avartarIndex);
    const std::string me = GameDatas::playerID();
    // The test for an empty id keeps a reader who is not signed in from owning a message whose
    // sender is empty.
    const bool own = !me.empty() && me == message.sender;
    if (GameObject* b = g.Find(bg))
        if (auto* c = b->Get<ImageUIColor>()) c->SetIndex(own ? 0 : 1);
    if (GameObject* l = g.Find(like))
        if (auto* c = l->Get<ImageUIColor>()) c->SetIndex(message.likedBy(me) ? 0 : 1);
    // Own messages sit at the right, with the flag beside them; others' at the left.
    using Anchor = engine::RectTransform::Anchor;
    if (GameObject* bubble = g.Find(group)) {
        auto& r = engine::RectTransform::Of(*bubble);
        r.anchor = own ? Anchor::right : Anchor::left;
        r.SetAnchor(r.anchor);
        r.anchoredPosition = {own ? -80.f : 80.f, 0.f};
    }
    if (GameObject* a = g.Find(avatar)) {
        auto& r = engine::RectTransform::Of(*a);
        r.anchor = own ? Anchor::right : Anchor::left;
        r.SetAnchor(r.anchor);
        r.anchoredPosition = {own ? -12.f : 12.f, 0.f};
    }
}

void ChatMessageItem::LateUpdate() {
    // The bubble and the row grow with the text's lines.
    engine::Text* t = menus::TextAt(gameObject(), messageText);
    GameObject* bubble = gameObject().Find(group);
    if (!t || !bubble) return;
    // The text's rectangle is measured as drawn, so its height is divided by the draw scale to get
    // back to the units of sizeDelta. Text drawn 120 high at scale 2 gives 60 + 44 = 104 for the
    // row and 96 for the bubble; a short line of 20 at scale 1 gives 64, raised to 72.
    const float scale = engine::RectTransform::Of(t->gameObject()).drawScale().y;
    // Skips a scale that cannot be divided by, and a text with nothing to measure; the row then
    // keeps its height.
    if (scale <= 0 || t->text.empty()) return;
    const float h = std::max(72.f, t->textRect().h / scale + 44.f);
    auto& row = engine::RectTransform::Of(gameObject());
    auto& b = engine::RectTransform::Of(*bubble);
    if (row.sizeDelta.y != h) row.sizeDelta.y = h;
    if (b.sizeDelta.y != h - 8) b.sizeDelta.y = h - 8;
}

void ChatMessageItem::Like() {
    const std::string me = GameDatas::playerID();
    if (!hasMessage || chatMessage.likedBy(me)) return;
    GameObject* b = gameObject().Find(buttonLike);
    auto* button = b ? b->Get<engine::Button>() : nullptr;
    // Off until the answer comes, so one press sends one write. For a player who is not signed in,
    // LikeMessage answers false within the call and the button is on again at once.
    if (button) button->interactable = false;
    engine::ObjectId self = gameObject().id();
    const std::string messageId = chatMessage.id;
    ChatAPI::LikeMessage(chatMessage, [this, self, button, me, messageId](bool ok) {
        // Must stay first: when the row is gone, both this and the button pointer are invalid.
        if (!engine::Scene::IsAlive(self)) return;
        if (button) button->interactable = true;
        // The row may show another message by now. The button belongs to the row and is freed in
        // any case, but the like must not be counted on the newcomer.
        if (!ok || chatMessage.id != messageId) return;
        chatMessage.likes[me] = true;
        menus::SetText(gameObject(), likeCountText, std::to_string(chatMessage.likeCount()));
        if (GameObject* l = gameObject().Find(like))
            if (auto* c = l->Get<ImageUIColor>()) c->SetIndex(0);
    });
}

// ---- the popup

void ChatRoomButton::Awake() {
    rows::Bind(&gameObject(), [this] { JoinChat(room); });
}

void ChatRoomButton::JoinChat(const std::string& roomName) {
    if (auto* popup = PopupManager::OpenPopup<BoardChatRoom>("BoardChatRoom")) popup->JoinRoom(roomName);
}

void BoardChatRoom::Awake() {
    GameObject& g = gameObject();
    menus::Bind(g, buttonSend, [this] { Send(); });
    menus::Bind(g, buttonClose, [this] { gameObject().SetActive(false); });
    if (GameObject* input = g.Find(messageInput))
        if (auto* field = input->Get<engine::TextInput>()) {
            field->maxLength = ChatMessage::kMaxLength;
            field->onSubmit.push_back([this](const std::string&) { Send(); });
        }
    // The position of a child is its SortBy number, so the order of the buttons in the scene
    // matters.
    if (GameObject* sorts = g.Find(sortButtons))
        for (size_t i = 0; i < sorts->children().size(); ++i) rows::Bind(sorts->children()[i], [this, i] { ChangeSort(int(i)); });
}

// Closing only deactivates the popup, so the watch is ended here; JoinRoom starts a new one.
void BoardChatRoom::OnDisable() { ChatAPI::Disconnect(); }

void BoardChatRoom::JoinRoom(const std::string& roomName) {
    room = roomName;
    // Emptied before the new watch starts, because whatever this list holds when the read returns
    // is merged into the new room.
    chatMessages.clear();
    for (GameObject* o : messageItemObjs_) o->SetActive(false);
    menus::SetText(gameObject(), roomTitle, "# " + roomName);
    rows::Show(gameObject().Find(noticeEmpty), false);
    if (GameObject* sorts = gameObject().Find(sortButtons))
        for (size_t i = 0; i < sorts->children().size(); ++i)
            if (auto* tab = sorts->children()[i]->Get<ButtonTab>()) tab->Activate(int(i) == int(sortBy));
    // Numbers each join, so that a slow read can be told from the current one: if room A's answer
    // arrives after room B was joined, it carries 1 while joins_ is 2, and it is dropped.
    const int join = ++joins_;
    engine::ObjectId self = gameObject().id();
    // The listener first, so that nothing added while the room is read is missed; what both bring is
    // shown once.
    ChatAPI::MessageAdded(room, [this, self](ChatMessage m) {
        if (engine::Scene::IsAlive(self)) OnReceivedMessage(m);
    });
    ChatAPI::Get(room, 50, [this, self, join](std::vector<ChatMessage> list) {
        if (!engine::Scene::IsAlive(self) || join != joins_) return;
        // Adds what the listener heard and the read did not bring: a read of a, b and a heard b, c
        // make a, b, c. Setup then replaces the whole list, so anything left out here would vanish
        // from view.
        for (const ChatMessage& heard : chatMessages)
            if (std::none_of(list.begin(), list.end(), [&](const ChatMessage& m) { return m.id == heard.id; })) list.push_back(heard);
        Setup(std::move(list));
    });
}

void BoardChatRoom::Send() {
    GameObject* input = gameObject().Find(messageInput);
    auto* field = input ? input->Get<engine::TextInput>() : nullptr;
    if (!field) return;
    const std::string me = GameDatas::playerID();
    // Cleaned before it is tested and measured, so blanks alone send nothing and the limit applies
    // to the text that is really stored: 300 characters pass, 301 do not.
    const std::string text = ChatMessage::Clean(field->text);
    if (text.empty() || me.empty()) return;
    if (ChatMessage::Length(text) > ChatMessage::kMaxLength) {
        onlineui::Notice("notice_chatTooLong");  // the text stays in the field, to be shortened
        return;
    }
    ChatMessage m;
    m.message = text;
    m.senderName = GameDatas::playerName();
    m.sender = me;
    m.countryCode = int(GameDatas::countryCode());
    m.avartarIndex = GameDatas::playerAvartarIndex();
    m.systemLanguage = ChatMessage::DeviceLanguage();
    m.time = DateTime::Now();
    field->text.clear();
    // No row is added here; the player's own message appears when the room's listener reports it.
    // The callback captures nothing, so it may run after the popup is gone.
    ChatAPI::Send(m, room, [](bool ok) {
        if (!ok) onlineui::Notice("notice_chatSendFail");
    });
}

// Each order puts what matters most at the end, because the list rests at its bottom: the newest,
// the most liked, or the reader's own language. The sorts are stable, so messages with equal likes
// keep the order they came in.
void BoardChatRoom::Sort(std::vector<ChatMessage>& list, SortBy by, int reader) {
    auto byTime = [](const ChatMessage& a, const ChatMessage& b) { return a.time.ToUniversalTime() < b.time.ToUniversalTime(); };
    switch (by) {
        case SortBy::date: std::stable_sort(list.begin(), list.end(), byTime); break;
        case SortBy::topLike:
            std::stable_sort(list.begin(), list.end(), [](const ChatMessage& a, const ChatMessage& b) { return a.likeCount() < b.likeCount(); });
            break;
        case SortBy::language:
            std::stable_sort(list.begin(), list.end(), [&](const ChatMessage& a, const ChatMessage& b) {
                const bool ma = a.systemLanguage == reader, mb = b.systemLanguage == reader;
                // Messages in other languages go first. With reader 1, languages 1, 0, 1 sent at
                // times 1, 2, 3 come out as times 2, 1, 3.
                if (ma != mb) return !ma;
                return byTime(a, b);
            });
            break;
    }
}

void BoardChatRoom::ChangeSort(int index) {
    sortBy = SortBy(std::clamp(index, 0, 2));
    if (GameObject* sorts = gameObject().Find(sortButtons))
        for (size_t i = 0; i < sorts->children().size(); ++i)
            if (auto* tab = sorts->children()[i]->Get<ButtonTab>()) tab->Activate(int(i) == index);
    // Setup takes its list by value, so it sorts a copy and then moves that back into
    // chatMessages.
    Setup(chatMessages);
}

void BoardChatRoom::Setup(std::vector<ChatMessage> list) {
    Sort(list, sortBy, ChatMessage::DeviceLanguage());
    chatMessages = std::move(list);
    // Old rows are hidden, not destroyed, and stay in the pool that ShowMessage hands to TakeRow.
    for (GameObject* o : messageItemObjs_) o->SetActive(false);
    for (const ChatMessage& m : chatMessages) ShowMessage(m);
    rows::Show(gameObject().Find(noticeEmpty), chatMessages.empty());
}

void BoardChatRoom::ShowMessage(const ChatMessage& message) {
    GameObject* parent = gameObject().Find(messageParent);
    if (!parent) return;
    GameObject* row = menus::TakeRow(messageItemObjs_, messageItemSource, *parent);
    if (!row) return;
    // A row used again still has its old place among the children, so it is moved to the end to
    // follow the message shown before it.
    rows::ToEnd(row);
    row->transform.SetLocalScale({1, 1});
    if (auto* item = row->Get<ChatMessageItem>()) item->Setup(message);
    rows::Show(gameObject().Find(noticeEmpty), false);
    scrollFrames_ = 3;  // the list rests at its bottom once the new row has been laid out
}

void BoardChatRoom::OnReceivedMessage(const ChatMessage& message) {
    for (ChatMessage& m : chatMessages)
        if (m.id == message.id) return;  // already shown (read with the room)
    // A new message goes to the bottom whatever the chosen sort; it takes its sorted place at the
    // next Setup.
    chatMessages.push_back(message);
    ShowMessage(message);
}

void BoardChatRoom::LateUpdate() {
    // Holds the view at its bottom for the few frames ShowMessage asked for, then leaves it alone
    // so that the reader can scroll up.
    if (scrollFrames_ <= 0) return;
    --scrollFrames_;
    if (GameObject* s = gameObject().Find(scrollRect))
        if (auto* view = s->Get<engine::ScrollView>()) {
            engine::Vec2 lo, hi;
            view->Bounds(lo, hi);
            // Stops a running scroll, which could otherwise carry the view off again; the sideways
            // position is kept.
            view->StopMovement();
            view->SetPosition({view->position().x, lo.y});
        }
}

}  // namespace redoubt
