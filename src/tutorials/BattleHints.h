#pragma once
// One-off help on chosen stages beyond the first battle: the burn gun introduced and pointed at on stage
// 2, the rocket gun pointed at when nothing is built 10 s into stage 2, and the wave marker pointed at on
// the listed stages whenever an offered wave has waited 5 s. Each decides at its start whether it runs and
// runs every time its battle is played; none saves anything.
#include <vector>

#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"

namespace redoubt {

class GameTutorials_GunHandle;
class GameTutorials_NextWave;

class GamePlay_NewGunHandle : public engine::Component {
public:
    GameTutorials_GunHandle* gunHandle = nullptr;
    bool introduced = false;  ///< The introduction was opened in this battle.
    void Awake() override;
    void Start() override;

private:
    engine::Routine IEStart();
};

class Tutorial_Map2 : public engine::Component {
public:
    GameTutorials_GunHandle* gunHandle = nullptr;
    void Awake() override;
    void Start() override;
    engine::Routine IEAction();
};

class Tutorial_HintNextWave : public engine::Component {
public:
    std::vector<int> stageTutorials;
    FIELDS(stageTutorials)

    GameTutorials_NextWave* nextWave = nullptr;
    int hints = 0;  ///< Times the hand has pointed at a marker in this battle.
    void Awake() override;
    void Start() override;
    engine::Routine IEAction();
};

}  // namespace redoubt
