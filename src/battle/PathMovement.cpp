/*
 * Walks an object along a list of points, one step per Update. SetPath stores the list and the
 * first index; Update then derives direction and step from the speed and its factor, and reports
 * through moveNext, end and endRevert. The list is only pointed to, so it must outlive the walk.
 */
#include "battle/PathMovement.h"

#include <algorithm>

#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace redoubt {

REGISTER_COMPONENT(PathMovement)

using engine::Vec3;

namespace {
engine::GameObject* SourceOf(const engine::Component& c, const std::string& path) {
    return path.empty() ? nullptr : c.scene().Find(path);
}
}  // namespace

void PathMovement::SetPath(const std::vector<Vec3>* points, int index) {
    points_ = points;
    currentIndex = index;
    // Remembers where the source stands now, so Shift starts at zero and grows with the source's
    // travel.
    if (engine::GameObject* s = SourceOf(*this, source)) offset = s->transform.position();
    moving = true;
}

Vec3 PathMovement::Shift() const {
    if (engine::GameObject* s = SourceOf(*this, source)) return s->transform.position() - offset;
    return {0, 0, 0};
}

float PathMovement::distanceToEnd() const {
    if (!points_ || points_->empty()) return 0;
    const auto& p = *points_;
    // The index can rest at -1 or at the list's size after a passed end, hence the clamp.
    size_t j = size_t(std::clamp(currentIndex, 0, int(p.size()) - 1));
    float d = glm::length(p[j] - transform().position());
    for (size_t i = j; i + 1 < p.size(); ++i) d += glm::length(p[i + 1] - p[i]);
    return d;
}

bool PathMovement::IsNearEnd(float distance) const {
    if (!points_ || points_->empty()) return 0 < distance;
    const auto& p = *points_;
    size_t j = size_t(std::clamp(currentIndex, 0, int(p.size()) - 1));
    float d = glm::length(p[j] - transform().position());
    for (size_t i = j; i + 1 < p.size() && d < distance; ++i) d += glm::length(p[i + 1] - p[i]);
    return d < distance;
}

void PathMovement::Update() {
    if (!moving || !points_) return;
    const auto& p = *points_;
    float s = speed * (speedMultiply ? speedMultiply() : 1.f);
    if (s == 0) {
        currentSpeed = 0;
        return;
    }
    int dir = s > 0 ? 1 : -1;
    // Walking from point 2 to 3 and turning makes the index 2 again. A zero speed returns before
    // speedOld is written, so a halt in between does not hide the turn.
    if (s * speedOld < 0) currentIndex += dir;  // turned: head for the point just passed
    speedOld = s;
    int count = int(p.size());
    if (currentIndex < 0 || currentIndex >= count) {
        currentSpeed = 0;
        return;
    }
    Vec3 shift = Shift();
    Vec3 target = p[size_t(currentIndex)] + shift;
    Vec3 at = transform().position();
    Vec3 gap = target - at;
    // Arrival is noticed the frame after landing. Beyond either end `target` stays the point just
    // reached, so the last step has no length but is still reported.
    if (glm::dot(gap, gap) < 1e-10f) {
        currentIndex += dir;
        if (currentIndex == count) end.Invoke();
        else if (currentIndex == -1) endRevert.Invoke();
        else target = p[size_t(currentIndex)] + shift;
    }
    currentSpeed = s;
    Vec3 d = target - at;
    float len = glm::length(d), step = std::fabs(s) * engine::Time::deltaTime;
    Vec3 next = len <= step || len == 0 ? target : at + d / len * step;
    moveNext.Invoke(next);
    transform().SetPosition(next);
}

}  // namespace redoubt
