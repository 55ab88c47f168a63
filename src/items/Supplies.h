#pragma once
// Supplies for the battle. The supplies banner drops in over the battle now and then with a line about
// what is on offer; a tap on it opens the supplies board, which holds the battle while the player picks
// a gift (money, lives, an air strike) to earn by watching a video.
#include <string>
#include <vector>

#include "battle/Screen.h"
#include "engine/core/Math.h"
#include "engine/scene/Registry.h"
#include "foundation/Boards.h"

namespace engine {
class CanvasGroup;
}

namespace redoubt {

/// The supplies banner. Shown, it tells one of its lines for `showTime` seconds of battle time and goes;
/// hidden, it comes back after a random `hideTime` seconds. A tap takes it away for the rest of the
/// battle and opens the supplies board.
class SupplieTable : public engine::Component, public ISuppliesBanner {
public:
    std::string tableSupplie = "Banner";             ///< The banner, its button and its transparency group.
    std::string textSup = "Banner/Ticker/Label";     ///< The running line, with its MoveText.
    float showTime = 20;
    engine::Vec2 hideTime{10, 30};
    int lines = 7;  ///< The banner's lines are the texts "noti_supplies_1" to "noti_supplies_{lines}".
    float animTime = 0.35f;                          ///< Real seconds of the banner's coming and going.
    engine::Vec2 slideFrom{0, -36};                  ///< Where it comes from, off its place.
    FIELDS(tableSupplie, textSup, showTime, hideTime, lines, animTime, slideFrom)

    static constexpr const char* kBoard = "BoardSupplies";

    static SupplieTable* Instance();
    void Show(bool show) override;
    void OnClick();
    /// Out, or coming out (not when going).
    bool shown() const { return shown_; }
    /// The text key of the line shown last.
    const std::string& line() const { return line_; }
    /// Once tapped, the banner keeps away until the battle ends.
    bool tapped() const { return tapped_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine IEHide();
    engine::Routine IEShowAgain(float wait);
    engine::GameObject* Banner() const;
    engine::RoutineId cycle_;
    std::string line_;
    bool shown_ = false, tapped_ = false;
    float look_ = 0;  ///< 0 gone .. 1 fully out, eased towards shown_.
    engine::Vec2 place_{0, 0};
};

/// The supplies board, on the battle's board stack. While it shows the battle stands still; its gift
/// buttons appear one after another, each earning its gift for a video, and its close button goes on
/// with the battle.
class BoardSupplies : public engine::Component, public IBoard {
public:
    std::vector<std::string> buttonGift = {"Frame/Gifts/Money", "Frame/Gifts/Lives", "Frame/Gifts/AirStrike"};
    std::vector<std::string> buttonClose = {"Frame/Close", "Frame/Later"};
    std::string amountText = "Amount";  ///< Child of each gift button showing what it gives.
    float step = 0.2f;                  ///< Real seconds between two buttons appearing.
    FIELDS(buttonGift, buttonClose, amountText, step)

    void OnBegin() override;
    void OnClose() override;
    /// A gift button has given an air strike: the item bar takes it in.
    void OnB52Get();
    void Close();
    /// The gift buttons shown now.
    int buttonsShown() const;

    void Awake() override;

private:
    engine::Routine IEReveal();
    engine::GameObject* Button(size_t i) const;
    engine::RoutineId reveal_;
};

}  // namespace redoubt
