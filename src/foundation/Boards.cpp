/*
 * Keeps the stack of open boards, the buttons that open and close them, and the list of popups.
 * Board_UIs::Awake registers the children that carry an IBoard under their object names; opening
 * puts a board on top and hides the one below, and closing shows that one again, with OnBegin and
 * OnClose called on the way. BoardButton and BasicBoard reach the stack through
 * Board_UIs::Instance. PopupManager keeps a registry of its own, which Board_UIs::Update asks
 * before Escape may close a board.
 */
#include "foundation/Boards.h"

#include <algorithm>
#include <functional>
#include <spdlog/spdlog.h>

#include "engine/anim/Animator.h"
#include "engine/core/Services.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Layout.h"
#include "foundation/AudioManager.h"
#include "foundation/CatalogLinks.h"
#include "foundation/Language.h"
#include "foundation/Notices.h"

namespace redoubt {

REGISTER_COMPONENT(Board_UIs)
REGISTER_COMPONENT(BasicBoard)
REGISTER_COMPONENT(BoardButton)
REGISTER_COMPONENT(PopupManager)
REGISTER_COMPONENT(PopupMessage)

using engine::GameObject;
using engine::ObjectId;
using engine::Scene;

namespace {

// Answers the first live component that is an IBoard. Null is a normal answer: Awake uses it to
// pass over children that are not boards.
IBoard* BoardOf(GameObject* o) {
    for (auto& c : o->components())
        if (!c->destroyed())
            if (auto* b = dynamic_cast<IBoard*>(c.get())) return b;
    return nullptr;
}

}  // namespace

// ---- Board_UIs ----------------------------------------------------------------------------------

void Board_UIs::Awake() {
    Instance = this;
    // The catalog asks whether a board is open (a hero's level in the tournament board, say).
    CatalogLinks::Get().boardOpen = [](std::string_view board) { return Instance && Instance->IsBoardOpening(board); };
    GameObject* parent = boardParent.empty() ? &gameObject() : gameObject().Find(boardParent);
    if (!parent) {
        spdlog::error("Board_UIs on '{}': no child '{}' holds the boards", gameObject().Path(), boardParent);
        return;
    }
    for (GameObject* child : parent->children()) {
        if (!BoardOf(child)) continue;
        // Ids are kept rather than pointers, and Registered resolves them through Scene::Get at
        // each lookup. On a repeated name emplace changes nothing and the first child keeps it.
        if (!dicBoards_.emplace(child->name, child->id()).second)
            spdlog::error("Board_UIs: two boards are named '{}'", child->name);
    }
}

void Board_UIs::OnDestroy() {
    // If a newer Board_UIs has taken over Instance, the link to the catalog is its own and must
    // stay.
    if (Instance != this) return;
    Instance = nullptr;
    CatalogLinks::Get().boardOpen = nullptr;
}

GameObject* Board_UIs::Registered(std::string_view name) const {
    auto it = dicBoards_.find(name);
    return it == dicBoards_.end() ? nullptr : Scene::Get(it->second);
}

void Board_UIs::LogUnknown(std::string_view name) { spdlog::warn("{} is not exits.", name); }

GameObject* Board_UIs::OpenAndReturnBoard(std::string_view boardName) {
    GameObject* board = Registered(boardName);
    if (!board) {
        LogUnknown(boardName);
        GameNoticePopup::PushNotice(language::LanguageManager::GetText("comingSoon"));
        return nullptr;
    }
    // The board is active before its OnBegin runs, and both come before the OnClose of the board
    // it covers.
    board->SetActive(true);
    if (IBoard* b = BoardOf(board)) b->OnBegin();
    // Removing the board first keeps it from being hidden as its own predecessor and from standing
    // in the stack twice. With [Shop, Hero], opening Shop leaves [Hero], hides Hero and ends as
    // [Hero, Shop].
    std::erase(boardsActive_, board->id());
    if (!boardsActive_.empty())
        if (GameObject* top = Scene::Get(boardsActive_.back())) {
            top->SetActive(false);
            if (IBoard* b = BoardOf(top)) b->OnClose();
        }
    boardsActive_.push_back(board->id());
    return board;
}

void Board_UIs::CloseBoard(std::string_view boardName) {
    GameObject* board = Registered(boardName);
    // A board that is not on the stack gets no OnClose, so a second close does nothing.
    if (!board || !IsBoardOpening(board)) return;
    board->SetActive(false);
    if (IBoard* b = BoardOf(board)) b->OnClose();
    std::erase(boardsActive_, board->id());
    // With [Shop, Hero], closing Hero leaves Shop on top, which is shown and begins again.
    if (!boardsActive_.empty())
        if (GameObject* top = Scene::Get(boardsActive_.back())) {
            top->SetActive(true);
            if (IBoard* b = BoardOf(top)) b->OnBegin();
        }
}

bool Board_UIs::IsBoardOpening() const { return !boardsActive_.empty(); }

bool Board_UIs::IsBoardOpening(const GameObject* board) const {
    return board && std::find(boardsActive_.begin(), boardsActive_.end(), board->id()) != boardsActive_.end();
}

// Covered boards count too: they are inactive but still on the stack. IsBoardActive asks for one
// that is active as well.
bool Board_UIs::IsBoardOpening(std::string_view boardName) const {
    for (ObjectId id : boardsActive_)
        if (GameObject* b = Scene::Get(id); b && b->name == boardName) return true;
    return false;
}

bool Board_UIs::IsBoardActive(std::string_view boardName) const {
    for (ObjectId id : boardsActive_)
        if (GameObject* b = Scene::Get(id); b && b->name == boardName && b->activeInHierarchy()) return true;
    return false;
}

void Board_UIs::OpenTabShop(std::string_view tabName) {
    // The shop opens first, so its OnBegin has run by the time the tab is set.
    GameObject* shop = OpenAndReturnBoard("BoardShop");
    if (!shop) return;
    for (auto& c : shop->components())
        if (auto* tabs = dynamic_cast<IBoardTabs*>(c.get()); tabs && !c->destroyed()) {
            tabs->SetTab(tabName);
            return;
        }
}

void Board_UIs::OpenNoticeComing() { GameNoticePopup::PushNotice(language::LanguageManager::GetText("comingSoon")); }

std::vector<std::string> Board_UIs::StackNames() const {
    std::vector<std::string> out;
    for (ObjectId id : boardsActive_)
        if (GameObject* b = Scene::Get(id)) out.push_back(b->name);
    return out;
}

void Board_UIs::Update() {
    // On the desktop, Escape closes the top board, unless the busy overlay or a popup is over it.
    auto* input = engine::Services::input;
    if (!input || !input->KeyDown("Escape") || boardsActive_.empty()) return;
    if (Proccessing::IsShown()) return;
    if (PopupManager::Instance && PopupManager::Instance->AnyShown()) return;
    GameObject* top = Scene::Get(boardsActive_.back());
    if (!top) return;
    // The board's own OnBack comes first; a component that answers true has used the key, and
    // CloseBoard is not called here.
    for (auto& c : top->components())
        if (auto* back = dynamic_cast<IBoardBack*>(c.get()); back && !c->destroyed() && back->OnBack()) return;
    CloseBoard(top->name);
}

// ---- BasicBoard ---------------------------------------------------------------------------------

void BasicBoard::Awake() {
    if (closeButton.empty()) return;
    GameObject* b = gameObject().Find(closeButton);
    auto* button = b ? b->Get<engine::Button>() : nullptr;
    if (!button) {
        spdlog::error("BasicBoard '{}': no button at '{}'", gameObject().Path(), closeButton);
        return;
    }
    // CloseBoard looks the board up by the name it had in Board_UIs::Awake, so an object renamed
    // since then would not be found.
    button->onClick.push_back([this] {
        if (Board_UIs::Instance) Board_UIs::Instance->CloseBoard(gameObject().name);
    });
}

void BasicBoard::OnBegin() {
    // This runs at opening and also when the board above closes, so the count and the sound cover
    // both.
    ++begins;
    if (!openSound.empty()) AudioManager::PlaySoundStatic(openSound.name);
    if (onBegin) onBegin();
}

void BasicBoard::OnClose() {
    // Being covered by another board counts as a close as well, not just leaving the stack.
    ++closes;
    if (onClose) onClose();
}

// ---- BoardButton --------------------------------------------------------------------------------

void BoardButton::Awake() {
    if (auto* b = gameObject().Get<engine::Button>()) b->onClick.push_back([this] { Press(); });
    else spdlog::error("BoardButton on '{}': no Button beside it", gameObject().Path());
}

void BoardButton::Press() {
    Board_UIs* stack = Board_UIs::Instance;
    if (!stack) return;
    switch (action) {
        case Action::open: stack->OpenBoard(board); break;
        case Action::shopTab: stack->OpenTabShop(tab); break;
        case Action::comingSoon: stack->OpenNoticeComing(); break;
        case Action::close:
            if (!board.empty()) {
                stack->CloseBoard(board);
            } else {
                // Without a name, the button closes the nearest board around it, its own object
                // included.
                for (GameObject* o = &gameObject(); o; o = o->parent())
                    if (BoardOf(o)) {
                        stack->CloseBoard(o->name);
                        break;
                    }
            }
            break;
    }
}

// ---- PopupManager -------------------------------------------------------------------------------

void PopupManager::Awake() {
    Instance = this;
    for (GameObject* child : gameObject().children())
        if (!dicPopups_.emplace(child->name, child->id()).second)
            spdlog::error("PopupManager: two popups are named '{}'", child->name);
}

void PopupManager::Start() {
    // Every component exists by now; popups still hidden set up too, so they can listen before they show.
    std::function<void(GameObject*)> init = [&](GameObject* o) {
        // Only the first live IPopup of an object is set up; the break leaves just this loop, and
        // the children are still visited.
        for (auto& c : o->components())
            if (auto* p = dynamic_cast<IPopup*>(c.get()); p && !c->destroyed()) {
                p->InitPopup();
                break;
            }
        for (GameObject* ch : o->children()) init(ch);
    };
    // A child that lost its name to an earlier one is passed over with everything below it.
    for (GameObject* child : gameObject().children())
        if (Registered(child->name) == child) init(child);
}

void PopupManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

GameObject* PopupManager::Registered(std::string_view name) const {
    auto it = dicPopups_.find(name);
    return it == dicPopups_.end() ? nullptr : Scene::Get(it->second);
}

// A popup counts by its own active flag, whatever its parents are.
bool PopupManager::AnyShown() const {
    for (auto& [name, id] : dicPopups_)
        if (GameObject* p = Scene::Get(id); p && p->activeSelf()) return true;
    return false;
}

// ---- PopupMessage -------------------------------------------------------------------------------

void PopupMessage::Open() {
    if (auto* anim = gameObject().Get<engine::Animator>()) {
        anim->Play("Open", true);
    } else if (auto* slide = gameObject().GetInChildren<engine::SlideIn>()) {
        // Without an animator, the popup's frame slides in again.
        slide->SetEnabled(false);
        slide->SetEnabled(true);
    }
}

// With an Animator this only starts the animation. The object is not deactivated here, so AnyShown
// goes on counting the popup until that happens elsewhere.
void PopupMessage::Close() {
    if (auto* anim = gameObject().Get<engine::Animator>()) anim->Play("Close", true);
    else gameObject().SetActive(false);
}

}  // namespace redoubt
