#pragma once
// The wave-direction markers. While a wave waits for its call, one marker per road entrance it will use
// sits on the screen's edge nearest that entrance, with an arrow toward it, the icon of its movement type
// and a fill that counts down to the automatic call. A tap selects a marker and opens the panel of the
// enemies coming from there, with a flowing line along the entrance's lane; a second tap on the same
// marker calls the wave.
//
// Markers live on the battle's canvas, in its units (720 high). Distances of the rules are in marker
// units of `unit` canvas units each.
#include <map>
#include <string>
#include <vector>

#include "battle/Screen.h"
#include "engine/input/Pointer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Registry.h"

namespace redoubt {

class Direct;
class DirectLine;

/// Places and clears the markers: the face the wave engine asks.
class DirectManager : public engine::Component, public IWaveMarkers {
public:
    engine::TemplateRef directSource;     ///< The marker.
    engine::TemplateRef directLineSource; ///< The lane line, on the map.
    /// The frame markers sit on, inset from the screen's edges (left, top, right, bottom; canvas units).
    engine::Vec2 boundMin{44, 96}, boundMax{44, 132};
    float unit = 64;  ///< Canvas units of one marker unit.
    FIELDS(directSource, directLineSource, boundMin, boundMax, unit)

    static DirectManager* Instance() { return instance_; }
    static bool IsAction() { return instance_ && instance_->action; }

    bool action = false;
    std::vector<engine::ObjectId> directObjs;

    void CallDirect(const std::vector<WaveEntrance>& entrances) override;
    void ClearDirect() override;
    /// The point of the frame nearest `point` (a point inside it is its own nearest).
    engine::Vec2 GetClosetPoint(engine::Vec2 point) const;
    /// A world point on the canvas, through the battle camera.
    engine::Vec2 ToCanvas(engine::Vec3 world) const;
    std::vector<Direct*> markers() const;

    void Awake() override;
    void OnDestroy() override;

private:
    engine::GameObject* TakeMarker();
    std::vector<engine::ObjectId> pool_;
    static inline DirectManager* instance_ = nullptr;
};

/// One marker.
class Direct : public engine::Component, public engine::IPointerClick {
public:
    std::string directionObj = "Arrow", bodyObj = "Body", imageUI = "Body/Icon", selectObj = "Body/Select",
                load = "Body/Load";
    std::vector<engine::SpriteRef> icons;    ///< By movement type: road, air, sea, underground.
    std::vector<engine::SpriteRef> arrows;   ///< Eight, clockwise from up.
    float arrowRadius = 44;                  ///< Canvas units from the centre to the arrow when selected.
    FIELDS(directionObj, bodyObj, imageUI, selectObj, load, icons, arrows, arrowRadius)

    float time = 40, t = 40;
    MovementType type = MovementType::road;
    engine::Vec3 entrance{0, 0, 0};
    std::map<const EnemyDatabase*, int> enemyDatas;
    std::vector<engine::Vec3> points;
    engine::ObjectId transAnchor{};
    engine::Vec2 dirAnchor{0, 0};
    bool selected = false;

    void SetTime(float seconds) { time = t = seconds; }
    void SetType(MovementType movement);
    void SetPath(const std::vector<engine::Vec3>& lane);
    void SetData(const std::map<const EnemyDatabase*, int>& data) { enemyDatas = data; }
    void Select(bool on);
    void TurnOff();

    /// Where the marker stands and where its entrance lies, on the canvas.
    engine::Vec2 position() const;
    engine::Vec2 target() const;
    bool arrowShown() const;
    float fill() const;

    void OnPointerClick(engine::PointerEventData& e) override;
    void Update() override;
    void LateUpdate() override;
    void Place();

private:
    float scale_ = 0.7f;
};

/// The panel of the selected marker: the kinds and counts coming from its entrance, weakest first, and
/// a button that calls the wave.
class DirectShowEnemies : public engine::Component {
public:
    engine::TemplateRef enemyItemSource;
    std::string enemyListTrans = "List", buttonCall = "Call";
    float topClear = 72;  ///< Canvas units the panel keeps free at the top of the screen.
    FIELDS(enemyItemSource, enemyListTrans, buttonCall, topClear)

    static DirectShowEnemies* Instance() { return instance_; }
    /// The tap on a marker (null closes the panel); the second tap on the selected one calls the wave.
    static void Show(Direct* direct);
    /// As a tap on the selected marker.
    static void Select();

    Direct* direct() const;
    int rows() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    void Setup(Direct* direct);
    void Follow();
    engine::ObjectId direct_{}, line_{};
    bool justShown_ = false;
    static inline DirectShowEnemies* instance_ = nullptr;
};

/// One row of the panel.
class EnemyItem : public engine::Component {
public:
    std::string icon = "Icon", countText = "Count";
    FIELDS(icon, countText)
    void Setup(const engine::SpriteRef& iconSpr, int count);
};

/// A lane drawn as chevrons that flow from the entrance toward the base, in real time, so they flow
/// while the battle is paused too.
class DirectLine : public engine::Component {
public:
    engine::SpriteRef chevron;
    float spacing = 0.7f;  ///< World units between chevrons.
    float speed = 1.2f;    ///< World units a real second.
    int most = 60;
    FIELDS(chevron, spacing, speed, most)

    void SetPath(const std::vector<engine::Vec3>& points);
    void LateUpdate() override;

private:
    std::vector<engine::Vec3> points_;
    std::vector<float> lengths_;
    std::vector<engine::ObjectId> marks_;
    float offset_ = 0;
};

/// Every road of the map drawn at once as flowing lane lines; the view-map button shows them with the
/// map's highlight.
class MapDirection : public engine::Component {
public:
    engine::TemplateRef directLineSource;
    FIELDS(directLineSource)

    static MapDirection* Instance() { return instance_; }
    void Show();
    void Hide();
    /// The lines shown now.
    size_t shownLines() const;

    void Awake() override;
    void OnDestroy() override;

private:
    std::vector<engine::ObjectId> lines;
    static inline MapDirection* instance_ = nullptr;
};

}  // namespace redoubt
