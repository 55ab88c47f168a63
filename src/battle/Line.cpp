/*
 * Places a beam's picture between two points supplied by callbacks and lets it go when its
 * condition fails. Connect stores the callbacks and runs ConnectAction at once, which LateUpdate
 * then repeats each frame. A failed condition clears `active`, so later frames do nothing until
 * Connect is called again.
 */
#include "battle/Line.h"

#include <cmath>

#include "engine/scene/Scene.h"
#include "foundation/Curves.h"
#include "foundation/Extensions.h"

namespace redoubt {

REGISTER_COMPONENT(Line)

using engine::Vec2;
using engine::Vec3;

void Line::Connect(std::function<Vec3()> f, std::function<Vec3()> t, std::function<bool()> c,
                   std::function<void()> onBreak) {
    from = std::move(f);
    to = std::move(t);
    condition = std::move(c);
    onDisconnected = std::move(onBreak);
    z = transform().position().z;
    active = true;
    // A beam that fades out and is connected again before it has gone stays.
    if (auto* off = Get<GameObjectDisable>()) off->StopAllRoutines();
    ConnectAction();
}

void Line::ConnectAction() {
    if (!active) return;
    if (condition && !condition()) {
        // Forgotten before it runs, so a notice that reconnects or switches the beam off cannot come twice.
        auto notice = std::move(onDisconnected);
        onDisconnected = nullptr;
        active = false;
        // The fade starts before the notice runs, so a notice that calls Connect finds the fade
        // and stops it.
        Extensions::SetOff(gameObject(), 0.2f);
        if (notice) notice();
        return;
    }
    Vec3 a = from ? from() : transform().position();
    Vec3 b = to ? to() : transform().position();
    Vec2 v{b.x - a.x, b.y - a.y};
    float d = glm::length(v);
    Vec2 dir = d <= 0.00001f ? Vec2{0, 0} : v / d;
    transform().SetRotation(Quaternion2D::FromToRotation(Vec2{0, 1}, dir));
    transform().SetPosition(Vec3{(a.x + b.x) / 2, (a.y + b.y) / 2, z});
    // Ends 5 apart with a distanceNode of 0.5 give a y scale of 4; the middle stays put, so both
    // ends draw in equally.
    transform().SetLocalScale(Vec2{1, d - 2 * distanceNode});
    auto cap = [&](const std::string& path, Vec3 at) {
        if (path.empty()) return;
        engine::GameObject* o = gameObject().Find(path);
        if (!o) return;
        o->transform.SetPosition(at);
        if (d > 0) o->transform.SetLocalScale(Vec2{1, 1 / d});
    };
    cap(startPointObj, a);
    cap(endPointObj, b);
}

}  // namespace redoubt
