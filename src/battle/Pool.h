#pragma once
// The life of pooled battle objects, and the few services the battle takes from the game around it.
//
// Units, shots and effects are not made and destroyed one by one: they come from the scene's BattlePool and
// go back to it by being switched off. Taken from the pool and placed, a unit is initialised through every
// IObjectInit of it; removed, it is cleaned up through every IObjectDestroy and switched off (ObjectInit in
// battle/Combat.h runs both).
//
// The services below each go through one function, so that the foundation's own pool, time scale, audio
// keys and scene curtain take over by changing that function alone.
#include <string>
#include <vector>

#include "engine/scene/Registry.h"

namespace redoubt {

/// The initialisation of a component of an object taken from the pool, every time it is taken.
struct IObjectInit {
    virtual ~IObjectInit() = default;
    virtual void Init() = 0;
};

/// The clean-up of a component of an object before it goes back to the pool.
struct IObjectDestroy {
    virtual ~IObjectDestroy() = default;
    virtual void OnDestroyObject() = 0;
};

/// The scene's pool of battle objects: per template, the copies it has made; a request takes the first copy
/// that is switched off, or makes a new one. Effects are asked for by name: the last part of a template of
/// `sources` ("fx/status/Burn" is "Burn"). Without a pool in the scene nothing is made.
class BattlePool : public engine::Component {
public:
    std::vector<engine::TemplateRef> sources;
    FIELDS(sources)

    static BattlePool* Instance();
    /// A copy, switched on, at its template's own place, or null.
    static engine::GameObject* Get(const engine::TemplateRef& source);
    static engine::GameObject* Get(const engine::TemplateRef& source, engine::Vec3 position);
    /// Made a child of `parent` at local position 0 and scale 1.
    static engine::GameObject* Get(const engine::TemplateRef& source, engine::GameObject& parent);
    /// By name, among `sources`; an unknown name is logged once.
    static engine::GameObject* Get(const std::string& name);
    static engine::GameObject* Get(const std::string& name, engine::Vec3 position);

    /// Copies made of a template so far.
    size_t MadeCount(const std::string& templateName) const;

    void Awake() override;
    void OnDestroy() override;

private:
    struct Copies {
        std::vector<engine::ObjectId> made;
    };
    engine::GameObject* Take(const std::string& templateName);
    std::vector<std::pair<std::string, Copies>> pools_;
    std::vector<std::string> unknown_;
};

/// Initialises every IObjectInit of the object and of its active descendants: the object first, then
/// depth-first, on each object in the order of its components.
void InitObject(engine::GameObject& g);
/// Cleans up through every IObjectDestroy collected the same way, then switches the object off.
void DestroyObject(engine::GameObject& g);

/// Sets the battle's factor of the global time scale.
void SetBattleTimeScale(float factor);
/// Plays a sound by its key (a key the game names, or a clip's own name).
void PlaySound(const std::string& key);
/// Silences every sound while the battle is paused, and gives it back.
void PauseSounds(bool paused);
/// Ends the music (fading it out).
void StopMusic();
/// Leaves the battle for another scene.
void LoadScene(const std::string& name);

}  // namespace redoubt
