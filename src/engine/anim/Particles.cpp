#include "engine/anim/Particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Time.h"

namespace engine {

REGISTER_COMPONENT(ParticleSystem)

namespace {

float InRange(Random& r, Vec2 range) { return range.y > range.x ? r.Range(range.x, range.y) : range.x; }

}  // namespace

void ParticleSystem::Reserve() {
    size_t n = size_t(std::max(0, maxParticles));
    if (particles_.size() == n) return;
    particles_.resize(n);
    count_ = std::min(count_, int(n));
    vertices_.resize(n * 4);
    indices_.resize(n * 6);
    for (size_t i = 0; i < n; ++i) {
        int b = int(i * 4);
        int* q = &indices_[i * 6];
        q[0] = b, q[1] = b + 1, q[2] = b + 2, q[3] = b, q[4] = b + 2, q[5] = b + 3;
    }
}

void ParticleSystem::Awake() { Reserve(); }

void ParticleSystem::OnEnable() {
    scene().AddRenderable(this);
    if (playOnEnable) Play();
}

void ParticleSystem::OnDisable() {
    scene().RemoveRenderable(this);
    emitting_ = false;
    running_ = false;
    count_ = 0;
}

Vec2 ParticleSystem::EmitterPosition() const {
    return space == SimulationSpace::World ? transform().position2() : Vec2{0, 0};
}

void ParticleSystem::Play() {
    Reserve();
    emitting_ = true;
    running_ = true;
    time_ = 0;
    rateDebt_ = 0;
    distanceDebt_ = 0;
    lastPosition_ = transform().position2();
    group_.clear();
    std::vector<ParticleSystem*> below;
    for (auto* ch : gameObject().children()) ch->GetAllInChildren(below);
    for (auto* p : below) {
        group_.emplace_back(p);
        p->Play();
    }
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    if (clear) count_ = 0;
    for (auto& g : group_)
        if (auto* p = g.Get()) p->Stop(clear);
}

bool ParticleSystem::IsAlive() const {
    if (emitting_ || count_ > 0) return true;
    for (auto& g : group_)
        if (auto* p = g.Get(); p && p->isActiveAndEnabled() && p->IsAlive()) return true;
    return false;
}

void ParticleSystem::Emit(int n) {
    Reserve();
    running_ = true;
    float base = space == SimulationSpace::World ? transform().rotation() : 0.f;
    Vec2 at = EmitterPosition();
    for (int i = 0; i < n; ++i) Spawn(at, base, 0);
}

void ParticleSystem::Spawn(Vec2 at, float angleBase, float ageAhead) {
    if (count_ >= int(particles_.size())) return;
    Random& r = Rng();
    Particle& p = particles_[count_++];
    float a = (angleBase + direction + (r.Value() - 0.5f) * spread) * kDeg2Rad;
    Vec2 dir{std::cos(a), std::sin(a)};
    p.position = at;
    if (radius > 0) {
        // Uniform in the disc: the square root keeps the centre from crowding.
        float ra = r.Value() * 2 * kPi, rr = radius * std::sqrt(r.Value());
        p.position += Vec2{std::cos(ra), std::sin(ra)} * rr;
    }
    p.velocity = dir * InRange(r, speed);
    p.life = std::max(1e-3f, InRange(r, lifetime));
    p.size = InRange(r, startSize);
    p.rotation = InRange(r, startRotation);
    p.spin = InRange(r, rotationSpeed);
    p.age = ageAhead;
    p.flown = ageAhead;
}

void ParticleSystem::Fly() const {
    float keepPerSecond = drag, limit = std::max(step_, 1e-4f);
    Particle* ps = particles_.data();
    for (int i = 0; i < count_; ++i) {
        Particle& p = ps[i];
        float left = p.age - p.flown;
        if (left <= 0) continue;
        int n = std::max(1, int(std::ceil(left / limit - 1e-3f)));
        float dt = left / float(n);
        float keep = keepPerSecond > 0 ? std::max(0.f, 1 - keepPerSecond * dt) : 1.f;
        Vec2 g = gravity * dt;
        for (int k = 0; k < n; ++k) {
            p.velocity = (p.velocity + g) * keep;
            p.position += p.velocity * dt;
            p.rotation += p.spin * dt;
        }
        p.flown = p.age;
    }
}

void ParticleSystem::Simulate(float dt) {
    // Age what lives; the dead drop out, keeping the order of emission (oldest drawn first). The flight
    // waits for someone to look (Fly).
    if (dt > 0) step_ = dt;
    int w = 0;
    Particle* ps = particles_.data();
    for (int i = 0; i < count_; ++i) {
        Particle& p = ps[i];
        p.age += dt;
        if (p.age >= p.life) continue;
        if (w != i) ps[w] = p;  // moves down only past the dead
        ++w;
    }
    count_ = w;

    // Where the emitter is matters only while it emits: Play starts the path over.
    if (!emitting_) return;
    // The emitter's pose walks the hierarchy, and most frames of most systems spawn nothing: it is read the
    // first time a spawn or the path needs it. A local system spawns at its own origin, unturned.
    const bool world = space == SimulationSpace::World;
    bool posed = false;
    Vec2 now{0, 0}, at{0, 0};
    float base = 0;
    auto pose = [&] {
        if (posed) return;
        posed = true;
        now = transform().position2();
        if (world) {
            base = transform().rotation();
            at = now;
        }
    };
    float prev = time_;
    time_ += dt;
    // Bursts whose time falls in [prev, time_), cycle after cycle when looping.
    float len = std::max(duration, 1e-3f);
    while (true) {
        float end = std::min(time_, len);
        for (auto& b : bursts)
            if (b.time >= prev && b.time < end) {
                int n = b.countMax > b.count ? Rng().Range(b.count, b.countMax + 1) : b.count;
                if (n > 0 && world) pose();
                for (int k = 0; k < n; ++k) Spawn(at, base, 0);
            }
        if (time_ < len) break;
        if (!loop) {
            emitting_ = false;
            break;
        }
        time_ -= len;
        prev = 0;
    }
    if (rate > 0) {
        rateDebt_ += rate * dt;
        int n = int(rateDebt_);
        rateDebt_ -= float(n);
        if (n > 0 && world) pose();
        // Spread over the frame, so a steady stream has no seams.
        for (int k = 0; k < n; ++k) Spawn(at, base, dt * (float(k) + 0.5f) / float(n));
    }
    if (ratePerDistance > 0) {
        pose();
        // One particle every 1 / ratePerDistance units of the path, the share of one that the last
        // frames left over carried on, so that the spacing is even whatever the speed.
        Vec2 moved = now - lastPosition_;
        float d = glm::length(moved);
        float before = distanceDebt_, total = before + d * ratePerDistance;
        int n = int(total);
        distanceDebt_ = total - float(n);
        for (int k = 0; k < n && d > 0; ++k) {
            float f = ((float(k) + 1 - before) / ratePerDistance) / d;
            Vec2 p = space == SimulationSpace::World ? lastPosition_ + moved * f : at;
            Spawn(p, base, dt * (1 - f));
        }
        // The path is followed only by a system that emits along it (Play starts it over).
        lastPosition_ = now;
    }
}

void ParticleSystem::LateUpdate() {
    if (!running_) return;
    Simulate(unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
    if (IsAlive()) return;
    running_ = false;
    if (onFinished) onFinished();
    if (autoDestroy) gameObject().Destroy();
    else if (autoDisable && gameObject().activeSelf()) gameObject().SetActive(false);
}

Color ParticleSystem::ColorAt(float t) const {
    size_t n = colors.size();
    if (n == 0) return color;
    if (n == 1) return colors[0] * color;
    float s = Clamp01(t) * float(n - 1);
    size_t i = std::min(size_t(s), n - 2);
    return Color::Lerp(colors[i], colors[i + 1], s - float(i)) * color;
}

void ParticleSystem::Render(RenderContext& ctx) {
    if (count_ == 0 || !ctx.renderer().attached()) return;
    Fly();
    if (!frame_ || frameName_ != image.name) {
        frameName_ = image.name;
        frame_ = Services::renderer ? Services::renderer->Sprite(image.name) : nullptr;
    }
    if (!frame_) return;
    if (layerName_ != sortingLayer) {
        layerName_ = sortingLayer;
        layerIndex_ = std::max(0, Layers::Sorting(sortingLayer));
    }
    const SpriteFrame& f = *frame_;
    Affine m = space == SimulationSpace::Local ? ctx.view() * transform().World() : ctx.view();
    Vec2 ts = ctx.renderer().TextureSize(f.texture);
    float u0 = f.src.x / ts.x, v0 = f.src.y / ts.y, u1 = (f.src.x + f.src.w) / ts.x, v1 = (f.src.y + f.src.h) / ts.y;
    float aspect = f.size.x > 0 ? f.size.y / f.size.x : 1.f;
    int nv = 0;
    for (int i = 0; i < count_; ++i) {
        const Particle& p = particles_[i];
        float t = p.age / p.life;
        Color c = ColorAt(t);
        if (c.a <= 0.002f) continue;
        float w = p.size * Lerp(1, endSize, Evaluate(sizeEase, t)), h = w * aspect;
        float angle = p.rotation * kDeg2Rad;
        if (alignToVelocity) {
            float v = glm::length(p.velocity);
            if (v > 1e-5f) angle = std::atan2(p.velocity.y, p.velocity.x);
            w += v * stretch;
        }
        float cs = std::cos(angle), sn = std::sin(angle);
        Vec2 ax{cs, sn}, ay{-sn, cs};
        // Corners from the pivot, y up: top-left, top-right, bottom-right, bottom-left.
        float l = -f.pivot.x * w, r = l + w, top = f.pivot.y * h, b = top - h;
        auto corner = [&](float x, float y) { return m.Apply(p.position + ax * x + ay * y); };
        Vertex* v = &vertices_[size_t(nv)];
        v[0] = MakeVertex(corner(l, top), c, u0, v0);
        v[1] = MakeVertex(corner(r, top), c, u1, v0);
        v[2] = MakeVertex(corner(r, b), c, u1, v1);
        v[3] = MakeVertex(corner(l, b), c, u0, v1);
        nv += 4;
    }
    if (nv == 0) return;
    SortKey key{layerIndex_, order, transform().position().z, 0};
    ctx.DrawTriangles(f.texture, vertices_.data(), nv, indices_.data(), nv / 4 * 6, blend, key);
}

}  // namespace engine
