#pragma once
// A beam stretched between two moving points: the beams of the laser, lightning and mini guns, guide lines,
// links between nodes. Each frame, after everything has moved, it asks both ends again, so the beam
// follows shooter and target; when its condition fails it says so once and fades out.
#include <functional>
#include <string>

#include "battle/Combat.h"

namespace redoubt {

/// The beam's picture is one unit long along the object's up axis, so its y scale is its length.
class Line : public engine::Component {
public:
    std::string startPointObj, endPointObj;  ///< Child paths of the caps drawn at the two ends; may be empty.
    float distanceNode = 0;                  ///< How much the beam is shortened at each end.
    FIELDS(startPointObj, endPointObj, distanceNode)

    std::function<void()> onDisconnected;
    std::function<engine::Vec3()> from, to;
    std::function<bool()> condition;  ///< May be empty: the beam lasts until its owner switches it off.
    float z = 0;
    bool active = false;

    /// Takes the ends, the condition and its break notice, keeps the object's present z and places the
    /// beam at once.
    void Connect(std::function<engine::Vec3()> from, std::function<engine::Vec3()> to, std::function<bool()> condition,
                 std::function<void()> onDisconnected);
    /// Places the beam between its ends, or lets it go when the condition fails.
    void ConnectAction();

    void LateUpdate() override { ConnectAction(); }
};

}  // namespace redoubt
