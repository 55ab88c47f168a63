#pragma once
// The board stack and the popup registry.
//
// Menus are full-screen boards opened and closed by name. Board_UIs keeps them on a stack: opening a
// board shows it and hides the one below, closing it hides it and shows the new top, so exactly one board
// of the stack shows at a time; each board hears through IBoard when it becomes the shown top (OnBegin)
// and when it stops being it (OnClose). Popups (the notice, the confirmation) are not stacked:
// PopupManager knows them by name, lets each set itself up once when the scene starts, and shows one on
// request over whatever is on screen; a popup hides itself. A scene carries one of each.
//
//   Boards:
//     Board_UIs: {}
//     children:
//       BoardHangar: {base: boards/hangar, active: false}
//   Popups:
//     PopupManager: {}
//     children:
//       BoardNotice: {base: popups/notice, active: false}
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Registry.h"

namespace redoubt {

/// A board's component: told when its board becomes the shown top of the stack and when it stops
/// being it, as often as that happens.
struct IBoard {
    virtual ~IBoard() = default;
    virtual void OnBegin() = 0;
    virtual void OnClose() = 0;
};

/// A board with panels of its own over its body (a picker, an information panel): on the desktop, Escape
/// closes the uppermost of those first. Answers true when it closed one, and the board stays.
struct IBoardBack {
    virtual ~IBoardBack() = default;
    virtual bool OnBack() = 0;
};

/// A board with tabs, which the shop's shortcuts open on one of them.
struct IBoardTabs {
    virtual ~IBoardTabs() = default;
    virtual void SetTab(std::string_view tabName) = 0;
};

/// The scene's board stack. The boards are the direct children of `boardParent` that carry an IBoard,
/// known by their object names; the stack starts empty.
class Board_UIs : public engine::Component {
public:
    std::string boardParent;  ///< A child path; empty: this object.
    FIELDS(boardParent)

    static inline Board_UIs* Instance = nullptr;

    /// Opens the board on top of the stack (moving it there when it is already on it) and answers it;
    /// an unknown name logs "{0} is not exits.", shows the coming-soon notice and answers null.
    engine::GameObject* OpenAndReturnBoard(std::string_view boardName);
    void OpenBoard(std::string_view boardName) { OpenAndReturnBoard(boardName); }
    /// Closes a board on the stack; the board then on top is shown again and begins once more.
    void CloseBoard(std::string_view boardName);

    bool IsBoardOpening() const;
    bool IsBoardOpening(const engine::GameObject* board) const;
    bool IsBoardOpening(std::string_view boardName) const;
    /// On the stack and shown.
    bool IsBoardActive(std::string_view boardName) const;
    /// The registered board's component of type T, without opening it.
    template <class T>
    T* GetBoard(std::string_view boardName) {
        engine::GameObject* b = Registered(boardName);
        if (!b) {
            LogUnknown(boardName);
            return nullptr;
        }
        return b->Get<T>();
    }
    /// Opens "BoardShop" on one of its tabs ("TabGold", "TabEnergy").
    void OpenTabShop(std::string_view tabName);
    /// The notice of features still to come.
    void OpenNoticeComing();

    /// The stack, bottom first, by board name.
    std::vector<std::string> StackNames() const;
    const std::map<std::string, engine::ObjectId, std::less<>>& boards() const { return dicBoards_; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::GameObject* Registered(std::string_view name) const;
    static void LogUnknown(std::string_view name);
    std::map<std::string, engine::ObjectId, std::less<>> dicBoards_;
    std::vector<engine::ObjectId> boardsActive_;
};

/// A board with nothing of its own but a close button and the sounds of coming and going.
class BasicBoard : public engine::Component, public IBoard {
public:
    std::string closeButton = "Frame/Close";  ///< A child path; empty: none.
    engine::SoundRef openSound;
    FIELDS(closeButton, openSound)

    int begins = 0, closes = 0;
    std::function<void()> onBegin, onClose;

    void Awake() override;
    void OnBegin() override;
    void OnClose() override;
};

/// A button that works the board stack: opens or closes a board by name (closing with no name closes
/// the board the button sits on), opens the shop on a tab, or shows the coming-soon notice.
class BoardButton : public engine::Component {
public:
    enum class Action : uint8_t { open, close, shopTab, comingSoon };
    Action action = Action::open;
    std::string board;
    std::string tab;
    FIELDS(action, board, tab)

    void Awake() override;
    void Press();
};

/// A popup's part that sets itself up once when the scene starts, shown or not.
struct IPopup {
    virtual ~IPopup() = default;
    virtual void InitPopup() = 0;
};

/// The scene's popups: every direct child of its object, by name.
class PopupManager : public engine::Component {
public:
    static inline PopupManager* Instance = nullptr;

    /// Shows the registered popup and answers its component of type T; null for an unknown name.
    template <class T>
    static T* OpenPopup(std::string_view popupName) {
        engine::GameObject* p = Instance ? Instance->Registered(popupName) : nullptr;
        if (!p) return nullptr;
        p->SetActive(true);
        return p->Get<T>();
    }
    /// Whether any popup shows now.
    bool AnyShown() const;
    engine::GameObject* Registered(std::string_view name) const;
    const std::map<std::string, engine::ObjectId, std::less<>>& popups() const { return dicPopups_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    std::map<std::string, engine::ObjectId, std::less<>> dicPopups_;
};

/// Plays a popup's "Open" and "Close" states on its animator; without one, Open slides its frame in again
/// and Close hides the popup.
class PopupMessage : public engine::Component {
public:
    void Open();
    void Close();
};

}  // namespace redoubt

ENUM_NAMES(redoubt::BoardButton::Action, open, close, shopTab, comingSoon)
