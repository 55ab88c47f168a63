#pragma once
// Chat rooms at "Chat/<room>/<message id>": the popup joins one room, shows its last 50 messages and those
// added while it is open, sends the player's messages, lets each player like a message once, and sorts
// by date, by likes or by language.
//
// A message is shown as plain text, never as markup, and both the sender and every reader drop control
// characters and direction marks from it, so that nobody's text can dress itself as another's name or
// turn the rows around. The database's rules hold a message to its sender's own id and to 300 characters.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Registry.h"
#include "foundation/Boards.h"
#include "foundation/DateTime.h"
#include "foundation/JsonParse.h"

namespace redoubt {

class ChatMessage {
public:
    DateTime time;
    std::string message;
    std::string senderName;
    std::string sender;
    std::string id;
    std::string roomName;
    int avartarIndex = 0;
    int countryCode = 0;
    int systemLanguage = 0;
    std::map<std::string, bool> likes;
    JSON_FIELDS(time, message, senderName, sender, id, roomName, avartarIndex, countryCode, systemLanguage, likes)

    static constexpr int kMaxLength = 300;

    int likeCount() const;
    bool likedBy(const std::string& player) const;
    /// The text as it may be sent and shown: without control characters (a line break becomes a blank),
    /// direction marks or replacement characters, and without blanks at its ends.
    static std::string Clean(const std::string& text);
    /// Characters of a text.
    static int Length(const std::string& text);
    /// A message id: the send time in universal time to the millisecond, then the sender, so that ids sort
    /// by time and two players' messages of one moment never share one.
    static std::string MakeId(const DateTime& utc, const std::string& sender);
    /// The device's language as a number (the six languages of the game, then 6 for any other).
    static int DeviceLanguage();
};

enum class SortBy { date = 0, topLike = 1, language = 2 };

class ChatAPI {
public:
    static constexpr const char* chatPath = "Chat/";
    using MessageCallback = std::function<void(ChatMessage)>;

    /// Sets the id and the room, then writes the message.
    static void Send(ChatMessage message, const std::string& roomName, std::function<void(bool)> callback);
    /// The last `limit` messages in key order (-1: all), or none when the room is empty or unreadable.
    static void Get(const std::string& roomName, int limit, std::function<void(std::vector<ChatMessage>)> callback);
    /// Watches one room: every message added from now on reaches the callback. Replaces the last watch.
    static void MessageAdded(const std::string& roomName, MessageCallback callback);
    static void Disconnect();
    static bool watching() { return listener_ != 0; }
    static void LikeMessage(const ChatMessage& message, std::function<void(bool)> callback);
    /// The operator's: removes the whole room.
    static void ClearRoom(const std::string& roomName, std::function<void(bool)> callback);
    /// A stored message as the room may show it; false for anything that is not one.
    static bool Read(const std::string& key, const nlohmann::ordered_json& value, ChatMessage& out);

private:
    static inline std::uint64_t listener_ = 0;
    static inline MessageCallback messagedAddedCallback_;
};

/// A colour switch for an image: one of its colours by index.
class ImageUIColor : public engine::Component {
public:
    std::vector<engine::Color> colors;
    FIELDS(colors)
    void SetIndex(int index);
};

/// One message: the sender's flag and name, the text in a bubble (own ones at the right), and the likes.
class ChatMessageItem : public engine::Component {
public:
    std::string group = "Bubble";
    std::string nameText = "Bubble/Name";
    std::string messageText = "Bubble/Text";
    std::string likeCountText = "Bubble/Like/Count";
    std::string bg = "Bubble";
    std::string like = "Bubble/Like/Heart";
    std::string buttonLike = "Bubble/Like";
    std::string avatar = "Avatar";
    FIELDS(group, nameText, messageText, likeCountText, bg, like, buttonLike, avatar)

    ChatMessage chatMessage;
    bool hasMessage = false;

    void Awake() override;
    void Setup(const ChatMessage& message);
    void Like();
    void LateUpdate() override;
};

/// A button that opens the chat popup on its room (the tournament board's chat button).
class ChatRoomButton : public engine::Component {
public:
    std::string room = "lobby";
    FIELDS(room)
    void Awake() override;
    /// Opens the popup "BoardChatRoom" and joins the room.
    static void JoinChat(const std::string& roomName);
};

class BoardChatRoom : public engine::Component, public IPopup {
public:
    engine::TemplateRef messageItemSource;
    std::string messageParent = "Frame/List/Content";
    std::string messageInput = "Frame/Input";
    std::string scrollRect = "Frame/List";
    std::string buttonSend = "Frame/Send";
    std::string sortButtons = "Frame/Sort";  ///< Its children, in order, choose date, likes and language.
    std::string roomTitle = "Frame/Room";
    std::string noticeEmpty = "Frame/Empty";
    std::string buttonClose = "Frame/Close";
    FIELDS(messageItemSource, messageParent, messageInput, scrollRect, buttonSend, sortButtons, roomTitle, noticeEmpty, buttonClose)

    std::string room;
    std::vector<ChatMessage> chatMessages;
    SortBy sortBy = SortBy::date;

    void InitPopup() override {}
    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;
    void JoinRoom(const std::string& roomName);
    void Send();
    void ChangeSort(int index);
    void Setup(std::vector<ChatMessage> list);
    void ShowMessage(const ChatMessage& message);
    void OnReceivedMessage(const ChatMessage& message);
    /// The list in the order of a sort; `reader` is the reader's device language.
    static void Sort(std::vector<ChatMessage>& list, SortBy by, int reader);

private:
    std::vector<engine::GameObject*> messageItemObjs_;
    int scrollFrames_ = 0;
    int joins_ = 0;
};

}  // namespace redoubt
