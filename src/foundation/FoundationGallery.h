#pragma once
// The developer scene of the board stack, the popups, the busy overlay and the reward effects: each
// button opens one of them, so the driver and the tests reach them by pointer alone.
#include <string>

#include "engine/scene/Registry.h"

namespace redoubt {

class FoundationGallery : public engine::Component {
public:
    std::string notice = "Menu/Panel/Notice";
    std::string confirm = "Menu/Panel/Confirm";
    std::string busy = "Menu/Panel/Busy";
    std::string reward = "Menu/Panel/Reward";
    std::string boards = "Menu/Panel/Boards";
    std::string noGold = "Menu/Panel/NoGold";
    std::string answer = "Menu/Panel/Answer";
    std::string goldValue = "Menu/Header/Gold/Value";
    std::string hangar = "Boards/BoardHangar";  ///< Leaving the stack, it shrinks into the `boards` button.
    float busySeconds = 2;
    int rewardGold = 250;
    FIELDS(notice, confirm, busy, reward, boards, noGold, answer, goldValue, hangar, busySeconds, rewardGold)

    int gold = 1200;       ///< What the counter will show.
    float shownGold = 0;   ///< What it shows: it counts up once the burst's first icon lands.

    void Awake() override;
    void Update() override;

private:
    void Bind(const std::string& path, std::function<void()> fn);
    void SetAnswer(const std::string& key);
    engine::Routine IEBusy();

    bool hangarOpen_ = false;
};

}  // namespace redoubt
