#pragma once
// What the catalog asks of the subjects built above it: the language tables, the battle being set up,
// the tournament chosen, the open boards, the running battle's lives and money, advertisements, analytics
// and the reward effects. The subject that owns an answer sets it when it starts; until then each answer is
// the one a fresh menu gives: a text is its own key, the battle set up is a normal one at the normal level,
// no board is open, and nothing is shown, logged or paid.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "foundation/Ids.h"

namespace redoubt {

class Gift;

struct CatalogLinks {
    /// The text of a language key in the current language.
    std::function<std::string(const std::string& key)> text;
    /// The kind and level of the battle set up (or being played).
    std::function<GameMode()> gameMode;
    std::function<GameLevel()> gameLevel;
    /// The lives a battle of that level may lose and still earn two stars.
    std::function<int(GameLevel)> healthy2Star;
    /// Whether the tournament chosen is the one played with fixed heroes at level 20.
    std::function<bool()> myrdexTournament;
    /// Whether a board of that name is open in the board stack.
    std::function<bool(std::string_view board)> boardOpen;
    /// The name of the scene that runs; by default the engine's.
    std::function<std::string()> activeScene;
    /// The running battle's base lives and money, raised by a gift.
    std::function<void(int)> addBattleLives, addBattleMoney;
    /// Shows a rewarded advertisement under a placement name and calls `success` once it was watched.
    std::function<void(const std::string& place, std::function<void()> success)> showRewarded;
    /// The fly effect of a gift just granted, from a point of the screen.
    std::function<void(const Gift& gift, engine::Vec3 from)> flyGift;
    /// The analytics event of a gun unlock.
    std::function<void(GunID)> logUnlockGun;

    static CatalogLinks& Get();
    /// Back to the answers of a fresh menu.
    void Reset();

    // The answers, each falling back to its default when unset.
    std::string Text(const std::string& key) const;
    GameMode Mode() const;
    GameLevel Level() const;
    int Healthy2Star(GameLevel level) const;
    bool Myrdex() const;
    bool BoardOpen(std::string_view board) const;
    std::string ActiveScene() const;
};

}  // namespace redoubt
