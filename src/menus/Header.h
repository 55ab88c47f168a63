#pragma once
// The menu's header: gold, energy, VIP points, total stars and the player's panel (name, flag, VIP level
// and progress). Each part reads the saved progress when it starts and follows the bus afterwards. Gold and
// energy count to a new balance over 50 frames, and wait while a burst of coins or cells is still flying
// to them. Also a small look of the menu: a scan line sweeping a panel now and then.
#include <any>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"

namespace engine {
class Text;
}

namespace redoubt {

/// A counter that counts from the value it shows to a new balance in 50 frames, once its gate is open.
class BalanceCounter : public engine::Component {
public:
    int shown = 0;  ///< The value shown last.
    void DisplayText(int value);
    engine::Routine IEAction(int old, int current);
    void Awake() override;

protected:
    void OnBalanceChanged(int current);
    virtual bool gateOpen() const = 0;
    engine::Text* text = nullptr;
};

class Gold : public BalanceCounter {
public:
    /// False while coins fly to the counter: the same gate the reward effects hold.
    static bool active();
    void Awake() override;
    void Start() override;
    void OnGoldChanged(const std::any& payload);

protected:
    bool gateOpen() const override { return active(); }
};

class Energy : public BalanceCounter {
public:
    static bool active();
    void Awake() override;
    void Start() override;
    void OnEnergyChanged(const std::any& payload);

protected:
    bool gateOpen() const override { return active(); }
};

class VipPoint : public engine::Component {
public:
    void Start() override;
    void OnPlayerExpCurrentChanged(const std::any& payload);
};

/// The total stars, read once when the menu starts.
class Stars : public engine::Component {
public:
    void Start() override;
};

/// The player's panel; parts by child path. The player's level and the VIP level are one count: `vipText`
/// shows it as the player's level, from 1, and `levelText` and `vipIcon` as the VIP level, from 0.
class PlayerProfile : public engine::Component {
public:
    std::string playerNameText = "Name";
    std::string levelText = "Level";
    std::string vipText = "PlayerLevel/Value";
    std::string avatar = "Avatar";
    std::string expProgess = "Progress/Fill";
    std::string vipIcon = "Badge";
    FIELDS(playerNameText, levelText, vipText, avatar, expProgess, vipIcon)

    void Start() override;
    void OnPlayerNameChanged(const std::any& payload);
    void OnCountryCodeChanged(const std::any& payload);
    void OnPlayerExpCurrentChanged(const std::any& payload);
    void VipSetup();

private:
    void SetText(const std::string& path, const std::string& value) const;
    void SetNational(int avatarIndex) const;
};

/// A scan line that sweeps its image now and then: "_Position" runs from range.x to range.y at `speed`
/// a real second, then waits a random real time in [timeLoop.x, timeLoop.y]. A child "Line" shows it.
class ScifiNet : public engine::Component {
public:
    engine::Vec2 range{-1, 1};
    engine::Vec2 timeLoop{1, 5};
    float speed = 1;
    FIELDS(range, timeLoop, speed)
    float position = 0;
    void OnEnable() override;

private:
    engine::Routine IEAction();
};

}  // namespace redoubt
