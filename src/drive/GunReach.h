#pragma once
// The autoplay bot out of reach: a boss's part that stands still over a corner of the field, with the money
// spent and no gun of the bot's within its range, would hold the battle until the hour is out. The bot
// then does what a player does: sells a gun that reaches nothing and builds the strongest gun the money
// then pays for on a point from which that gun reaches the part.

namespace redoubt {

class Driver;

class GunReach {
public:
    /// Battle seconds the bot waits, with nothing but still targets out of every gun's reach, before it acts.
    static constexpr double kPatience = 8;

    /// Looks at the field once; sells and rebuilds when it has been stuck for `kPatience`. Answers whether
    /// it acted.
    bool Step(Driver& d);

private:
    double stuckSince_ = -1;
};

}  // namespace redoubt
