#pragma once
// The world map: a sideways chain of stage nodes joined by dotted trails over the worlds' grounds. A node
// shows whether its stage is passed, current or not yet reached, and once reached its three levels with the
// stars won. A node is focused by a tap when the player's stars reach its requirement; a level of the focused
// node opens the stage-select board. The first menu after a new stage was reached plays that stage's
// opening: the node before it is focused, then the new one shows itself reached and takes the focus.
//
// Parts are found by child paths relative to each component's object.
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Ids.h"

namespace redoubt {

class StageTarget;
class StageLevel;
class ScrollRectFixed;

/// The stars a stage asks of the player's total before it can be focused:
/// (stage − 1) × (min(stage / 5, 8) + 1), with integer division.
int StarsToUnlockStage(int stage);

/// What the world map offers of one stage at one level, by the rules its nodes and level buttons follow:
/// the node is reached (the stage is at most the current one), the player's stars meet the node's
/// requirement, and the level's button is unlocked. Tools that pick battles as a player would ask this.
struct StageOffer {
    bool reached = false;
    int stars = 0;  ///< the player's stars over every stage and level
    int need = 0;   ///< what the node asks of them
    bool unlocked = false;
    bool offered() const { return reached && stars >= need && unlocked; }
};
StageOffer OfferOfStage(int stage, GameLevel level);

/// A row of stars: the first `value` are shown.
class StarsPreview : public engine::Component {
public:
    std::vector<std::string> starObjs;
    FIELDS(starObjs)
    void SetValue(int value);
};

/// A dotted trail from the next node to this one; its dots are its own children, made as needed.
class TargetConnection : public engine::Component {
public:
    engine::Color ColorActive{1, 0.81f, 0.29f, 1};
    engine::Color ColorInActive{0.62f, 0.77f, 0.88f, 0.9f};
    float spacing = 26;   ///< Canvas units between two dots.
    engine::Color dotEdge{0.02f, 0.05f, 0.08f, 0.9f};
    float dotSize = 14;
    float margin = 54;    ///< Kept clear around each node.
    FIELDS(ColorActive, ColorInActive, dotEdge, spacing, dotSize, margin)

    engine::ObjectId start, end;
    void Connect(engine::GameObject* start, engine::GameObject* end);
    /// Lays the dots between the two ends as they are now.
    void Connect();
    void SetColor(bool active);
    void LateUpdate() override;
    int dotsShown() const { return shown_; }
    bool active() const { return active_; }

private:
    engine::Vec2 lastStart_{1e9f, 1e9f}, lastEnd_{1e9f, 1e9f};
    bool active_ = false;
    int shown_ = 0;
};

/// One level button of a node.
class StageLevel : public engine::Component {
public:
    GameLevel gameLevel = GameLevel::normal;
    std::vector<std::string> starObjs{"Stars/Star1", "Stars/Star2", "Stars/Star3"};
    std::string lockObj = "Lock";
    std::string targetObj = "Target";
    std::string targetLoopObj = "TargetLoop";
    std::string passObj = "Pass";
    std::string PlayObj = "Play";
    FIELDS(gameLevel, starObjs, lockObj, targetObj, targetLoopObj, passObj, PlayObj)

    bool unlocked = false;
    void Setup(bool isUnlock, int stars, GameLevel level);
    void Ping();
    /// Shows or hides the looping marker of an unlocked level; a locked one answers false.
    bool PingLoop(bool active);
    void ShowUnlock() {}

private:
    void Show(const std::string& path, bool on) const;
};

/// The map's content: every node among its children, the focus and its marker. With `nodes`, the nodes are
/// made from `nodeSource` when the map wakes, one per place, stage 1 first, in front of the grounds.
class StageTargetTable : public engine::Component {
public:
    std::string targetSelected = "Focus";
    std::string Pivot = "Pivot";
    engine::TemplateRef nodeSource;
    std::vector<engine::Vec2> nodes;  ///< Anchored places of the nodes, in canvas units.
    FIELDS(targetSelected, Pivot, nodeSource, nodes)

    bool interactable = true;
    std::vector<StageTarget*> stageTargets;
    StageTarget* stageTarget = nullptr;
    ScrollRectFixed* scrollRect = nullptr;

    StageTarget* GetStageTarget(int stage) const;
    void SelectTarget(StageTarget* target);
    bool CheckEnoughStar(StageTarget* target) const;
    void ViewTarget(StageTarget* target);
    void SelectLevel(StageTarget* target, StageLevel* level);
    /// While false the map's content takes no taps.
    void SetInteractable(bool on);
    /// Scrolls so that the node stands in the middle of the view, gliding.
    void Reveal(StageTarget* target, bool glide = true);
    /// Lays the nodes out from the first: each 300 to 399 units right of the one before, alternately
    /// up to 349 units above and below it.
    void SortTarget();

    void Awake() override;
    void Update() override;

private:
    engine::Routine IESelectStage(int stage, GameLevel level);
    engine::RoutineId selectLevel_;
};

/// One stage node.
class StageTarget : public engine::Component {
public:
    int stage = 1;
    std::vector<std::string> stageTexts{"Number"};
    std::string inativeObj = "Inactive";
    std::string levelObj = "Levels";
    std::string activeObj = "Passed";
    std::string currentObj = "Current";
    std::string line = "Line";
    std::vector<std::string> stageLevels{"Levels/Large/Normal", "Levels/Large/Hard", "Levels/Large/VeryHard"};
    std::vector<std::string> starLevels{"Levels/Small/Normal", "Levels/Small/Hard", "Levels/Small/VeryHard"};
    std::string levelLargeObj = "Levels/Large";
    std::string levelSmallObj = "Levels/Small";
    FIELDS(stage, stageTexts, inativeObj, levelObj, activeObj, currentObj, line, stageLevels, starLevels,
           levelLargeObj, levelSmallObj)

    bool _selected = false;
    bool open = false;
    bool opening = false;
    StageTargetTable* mapTargetTable = nullptr;

    /// The node's own tap.
    void Select();
    void Select(bool selected);
    void SelectLevel(StageLevel* level);
    void Setup(int stageCurrent);
    void LineConnect();
    StageLevel* GetStageLevel(GameLevel level) const;
    StageLevel* StageLevelAt(int i) const;
    engine::RoutineId ShowUnlockNewLevel();
    /// Whether the routine started by ShowUnlockNewLevel still runs.
    bool unlockingLevel() const { return unlocking_; }

    void Awake() override;
    void Start() override;

private:
    engine::GameObject* Part(const std::string& path) const;
    void Reparent(bool underPivot);
    engine::Routine IEStart();
    engine::Routine IEUnlockLevel();
    // The parts that move under the table's pivot while focused.
    engine::ObjectId levelObj_, activeObj_, currentObj_;
    bool unlocking_ = false;
};

/// The map's far ground: follows its target's movement by a small share, so it seems to lie deeper.
class BackgroundWorldMap : public engine::Component {
public:
    std::string target;        ///< A scene path.
    float intensity = 0.01f;   ///< Texture share per canvas unit moved.
    float width = 1280;        ///< The far ground's width: one texture's worth of offset moves it this far.
    FIELDS(target, intensity, width)
    void Start() override;
    void LateUpdate() override;

private:
    engine::Vec2 startPos_{0, 0};
    engine::Vec3 base_{0, 0, 0};
};

/// On the map's scroll view: at stage 2 the view starts moved so that the node to show first is near.
class ScrollRectSelectTargetInit : public engine::Component {
public:
    std::string stageTarget;  ///< A scene path.
    FIELDS(stageTarget)
    void Start() override;
};

/// A menu button that stays locked until a stage.
class ButtonLockStage : public engine::Component {
public:
    std::string lockObj = "Lock";
    int LockStage = 1;
    FIELDS(lockObj, LockStage)
    bool isLocked = false;
    void Start() override;
    void OnClickLock();
};

}  // namespace redoubt
