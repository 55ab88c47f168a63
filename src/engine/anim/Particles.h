#pragma once
// Particles: sparks, smoke, flashes and trails, simulated in flat arrays and drawn as one batch.
//
//   # content/templates/fx/spark.yaml
//   components:
//     ParticleSystem: {image: world/fx/spark, blend: additive, bursts: [{count: 12}], lifetime: [0.15, 0.35],
//                      speed: [4, 9], spread: 360, drag: 4, startSize: [0.12, 0.2], alignToVelocity: true,
//                      stretch: 0.03, colors: ["#fff8e0", "#ffb040", "#ff402000"], autoDisable: true}
//
// Ranges are [min, max]: each particle draws its value uniformly between them. Distances are world units,
// angles degrees, times seconds. A particle's size is the width of its picture (its height keeps the
// picture's proportions), `endSize` times its start size at the end of its life; `colors` are 2 to 4 keys
// spread evenly over its life, multiplied by `color`. In `world` space particles stay where they were
// emitted when the emitter moves; in `local` space they move with it (gravity then acts in its frame).
//
// A system on an object with systems in its children plays, stops and finishes as one group: the root's
// Play plays them all, and it is done once every one of them is. When done it stops; with `autoDisable`
// it switches its object off (for a pool: switching it on again plays it again), with `autoDestroy` it
// destroys it.
#include <functional>
#include <vector>

#include "engine/anim/Ease.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Registry.h"

namespace engine {

enum class SimulationSpace : uint8_t { World, Local };

struct ParticleBurst {
    float time = 0;    ///< Seconds into each cycle of emission.
    int count = 10;
    int countMax = 0;  ///< When above count, the count is drawn from count..countMax.
    FIELDS(time, count, countMax)
};

class ParticleSystem : public Component, public Renderable {
public:
    SpriteRef image;
    Blend blend = Blend::Alpha;
    std::string sortingLayer = "Default";
    int order = 0;
    Color color;                        ///< Multiplies the colour over life.
    int maxParticles = 100;
    bool playOnEnable = true;
    bool loop = false;                  ///< Emit cycle after cycle; otherwise one cycle of `duration`.
    float duration = 1;
    float rate = 0;                     ///< Particles a second while emitting.
    float ratePerDistance = 0;          ///< Particles a world unit the emitter travels while emitting.
    std::vector<ParticleBurst> bursts;
    Vec2 lifetime{0.5f, 1};
    Vec2 speed{1, 2};
    float direction = 90;               ///< Centre of the cone, from the object's +x axis.
    float spread = 360;                 ///< Width of the cone.
    float radius = 0;                   ///< Particles start anywhere in a disc of this radius.
    Vec2 gravity{0, 0};                 ///< Units a second squared.
    float drag = 0;                     ///< Share of speed lost a second, roughly.
    Vec2 startSize{0.2f, 0.2f};
    float endSize = 1;
    Ease sizeEase = Ease::Linear;
    std::vector<Color> colors;
    Vec2 startRotation{0, 0};
    Vec2 rotationSpeed{0, 0};
    bool alignToVelocity = false;       ///< Turns each picture's +x along its flight.
    float stretch = 0;                  ///< With alignToVelocity: adds speed times this to the length.
    SimulationSpace space = SimulationSpace::World;
    bool unscaledTime = false;
    bool autoDisable = false;
    bool autoDestroy = false;
    FIELDS(image, blend, sortingLayer, order, color, maxParticles, playOnEnable, loop, duration, rate, ratePerDistance,
           bursts, lifetime, speed, direction, spread, radius, gravity, drag, startSize, endSize, sizeEase, colors,
           startRotation, rotationSpeed, alignToVelocity, stretch, space, unscaledTime, autoDisable, autoDestroy)

    /// Called once when the group has finished, before the object is switched off or destroyed.
    std::function<void()> onFinished;

    /// Starts a new cycle of emission, for the whole group below this object; live particles stay.
    void Play();
    /// Ends emission (of the whole group); with `clear` the live particles vanish too.
    void Stop(bool clear = false);
    /// Emits this many particles now, whether playing or not.
    void Emit(int count);
    void Clear() { count_ = 0; }
    bool emitting() const { return emitting_; }
    /// Emitting, or particles still live, here or in the group.
    bool IsAlive() const;

    struct Particle {
        Vec2 position, velocity;
        float age, life, size, rotation, spin;
        float flown;  ///< The age up to which its flight (position, velocity, rotation) is worked out.
    };
    /// The live particles, oldest first, each where its flight has taken it.
    const Particle* particles() const {
        Fly();
        return particles_.data();
    }
    int particleCount() const { return count_; }

    /// Ages every particle and emits for this many seconds; LateUpdate does it with the frame's delta.
    /// What play reads (how many live, when the system is done, every draw from the seeded stream) is
    /// settled here; where each particle flies matters only to whoever looks at them (a drawing, a read of
    /// `particles()`), so the flight is worked out then, frame by frame since the last look, and a system
    /// that nobody draws never moves its particles. Allocates nothing.
    void Simulate(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void Render(RenderContext& ctx) override;

private:
    void Reserve();
    void Spawn(Vec2 at, float angleBase, float ageAhead);
    /// Brings every particle's flight up to its age, in steps of the last frame's delta at most.
    void Fly() const;
    Vec2 EmitterPosition() const;
    Color ColorAt(float t) const;

    mutable std::vector<Particle> particles_;  ///< Sized to maxParticles; the first count_ live.
    int count_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Ref<ParticleSystem>> group_;
    bool emitting_ = false, running_ = false;
    float time_ = 0, rateDebt_ = 0, distanceDebt_ = 0;
    float step_ = 1 / 60.f;    ///< The last frame's delta: the longest step of a flight caught up.
    Vec2 lastPosition_{0, 0};  ///< Where the emitter stood the last frame it emitted along its path.
    const SpriteFrame* frame_ = nullptr;
    std::string frameName_;
    int layerIndex_ = 0;
    std::string layerName_;
};

}  // namespace engine

ENUM_NAMES(engine::SimulationSpace, world, local)
