#pragma once
// Messages from the game's operators, kept in the online database under "UserMessage/": the folder
// "AllUser" for every player, and one folder per player id for that player alone. When the menu starts
// (past stage 3, signed in) a catcher reads one folder, drops what this player has seen, and shows the rest
// oldest first, one box each. A box's button writes the player's seen mark and runs the box's actions; the
// one action the game knows opens its store page. The operators write the records; the game only reads them
// and writes seen marks.
#include <map>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/DateTime.h"
#include "online/RealtimeDatabase.h"

namespace redoubt {

struct Message {
    struct Action {
        std::string name;
        std::vector<std::string> functions;
    };
    std::string message;
    std::string id;  ///< The folder the record lies in.
    DateTime dateTime;
    Action action;
    std::map<std::string, bool> usersSeen;

    std::string key;  ///< The record's key in its folder, where its seen mark goes.

    bool hasAction() const { return !action.functions.empty(); }
    /// The record's key as the date gives it: the date's text with every "/" as "_".
    std::string name() const;

    /// The records of a downloaded folder, oldest first. A record without a text is dropped; a record
    /// without an id or date takes its folder's and sorts first; one that names another player's folder is
    /// not this player's and is dropped too.
    static std::vector<Message> FromFolder(const Value& folder, const std::string& folderName);
};

class MessageCatcher : public engine::Component {
public:
    engine::TemplateRef messageBoxSource;
    std::string messageBoxParent;  ///< Scene path.
    bool self = false;             ///< The player's own folder; otherwise "AllUser".
    std::string panel;             ///< Scene path of what holds the boxes, shown when there are some.
    FIELDS(messageBoxSource, messageBoxParent, self, panel)

    std::vector<engine::GameObject*> messageBoxesObj;
    std::vector<class MessageBox*> messagesBoxes;

    std::string folder() const;
    void Start() override;
    void CatchSnapshot(Snapshot snapshot);
    void Show(std::vector<Message> messages);
    /// Raised once the boxes are filled: shows `panel`.
    void onShowMessage();
};

class MessageBox : public engine::Component {
public:
    std::string messageText = "Text", actionNameText = "Button/Label", button = "Button";
    FIELDS(messageText, actionNameText, button)

    std::vector<std::string> functions;
    Message message;

    void Awake() override;
    void Setup(const Message& m);
    void Action();
    void Seen(std::function<void(bool)> onSeen);
    static void UpdateGame();
};

/// The panel that holds the message boxes: hides itself once the last box is gone.
class MessagePanel : public engine::Component {
public:
    std::string boxes = "Frame/List/Content";
    FIELDS(boxes)
    void Update() override;
};

}  // namespace redoubt
