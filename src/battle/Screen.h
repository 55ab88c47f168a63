#pragma once
// What the battle core asks of the battle's screen: the camera's opening move and shakes, the wave
// markers, the next-wave button, the music, the banners and the end boards. Each is a face that the screen
// part's component implements; the core finds it in the running scene when it needs it. A part that is not
// in the scene is not asked, and the battle still runs: the opening counts as done, nothing shakes or
// plays, and a wave that waits for its call calls itself when its time is up.
#include <map>
#include <string>
#include <vector>

#include "battle/Map.h"
#include "engine/app/Engine.h"
#include "foundation/Gifts.h"

namespace redoubt {

class EnemyDatabase;
class GunDatabase;
class HeroDatabase;

/// The battle's opening camera move; every battle sequence waits until it is complete.
struct IOpeningView {
    virtual ~IOpeningView() = default;
    virtual bool OpeningComplete() const = 0;
};

/// Camera shake for `time` seconds; a negative intensity asks for the camera's own default.
struct ICameraShake {
    virtual ~ICameraShake() = default;
    virtual void Vibrate(float time, float intensity) = 0;
};

/// The next-wave button: `Action` when a wave waits for its call (with `autoNext` it counts down and
/// presses itself), `Idle` when the wave starts. Its press calls GamePlay_SpawnEnemies::CallNextWave.
struct INextWaveButton {
    virtual ~INextWaveButton() = default;
    virtual void Action(bool autoNext) = 0;
    virtual void Idle() = 0;
};

/// One road entrance of a waiting wave: the movement type, lane 0 of the path, and the kinds and counts
/// that will come from it.
struct WaveEntrance {
    MovementType type = MovementType::road;
    const std::vector<engine::Vec3>* lane = nullptr;
    std::map<const EnemyDatabase*, int> enemies;
};

/// The wave-direction markers and their enemy preview.
struct IWaveMarkers {
    virtual ~IWaveMarkers() = default;
    virtual void CallDirect(const std::vector<WaveEntrance>& entrances) = 0;
    /// Clears the markers and closes the preview.
    virtual void ClearDirect() = 0;
};

struct IBattleMusic {
    virtual ~IBattleMusic() = default;
    /// Boss music for the rest of the battle (unless the battle is ending).
    virtual void PlayMusicBoss() = 0;
};

/// The banner shown at each wave start.
struct IWaveBanner {
    virtual ~IWaveBanner() = default;
    virtual void SetWave(int wave, int maxWave) = 0;
};

struct IBossBanner {
    virtual ~IBossBanner() = default;
    /// Shows the text of the language key of the boss's name.
    virtual void Setup(const std::string& nameKey) = 0;
};

/// The supplies banner, which the opening move shows on stages above 1.
struct ISuppliesBanner {
    virtual ~ISuppliesBanner() = default;
    virtual void Show(bool show) = 0;
};

/// A hero of the battle as it was before the victory's experience.
struct HeroBefore {
    const HeroDatabase* hero = nullptr;
    int level = 0;
    int exp = 0;
};

struct IVictoryBoard {
    virtual ~IVictoryBoard() = default;
    virtual void Setup(int stars, const std::vector<HeroBefore>& heroes, const GiftList& gifts,
                       const GiftList& giftsVideo) = 0;
};

/// The statistics board of tournament and arena battles.
struct IResultBoard {
    virtual ~IResultBoard() = default;
    virtual void Setup(bool success, int wave, float time) = 0;
};

/// The board that introduces a gun newly at hand.
struct INewGunBoard {
    virtual ~INewGunBoard() = default;
    virtual void Setup(const GunDatabase* database) = 0;
};

/// The first component of the running scene that has the face, or null.
template <class I>
I* FindScreenPart() {
    engine::Engine* e = engine::Engine::Get();
    return e ? e->scene().FindObjectOfType<I>() : nullptr;
}

}  // namespace redoubt
