#pragma once
// Balance data that can change without a release. The enemy balance ("GameBalance/Map/EnemyBalance/",
// one record per stage under "Map<stage>") gives the chance that a hit on an enemy is multiplied; the data
// overrides ("Datas/", one object per override id) replace fields of named local data assets for the run.
// BalanceLoader loads both at start; GameBalanceManager is a developer panel for one stage's record.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/content/Content.h"
#include "battle/GameSetup.h"
#include "engine/scene/Registry.h"
#include "platform/DatabaseClient.h"

namespace redoubt {

/// The enemy balance record's JSON, {"ratio": int, "ratioDamage": number}, and back (absent members keep
/// their defaults). GameBalance itself is declared beside the battle's set-up, which reads it.
platform::Value BalanceToJson(const GameBalance::EnemyBalance& b);
GameBalance::EnemyBalance BalanceFromJson(const platform::Value& v);

class DataServerAPI {
public:
    static constexpr const char* root = "Datas/";
    static inline std::map<std::string, platform::Value> values;
    static void Fetch(std::function<void(bool)> callback);
};

/// "DataServerManager": which local data asset each override id overwrites.
class DataServerManager final : public engine::DataAsset {
public:
    struct ObjectData {
        std::string id;   ///< the child's name under "Datas/"
        std::string obj;  ///< the data asset's name
        FIELDS(id, obj)
    };
    std::vector<ObjectData> objects;
    FIELDS(objects)

    static const DataServerManager& Instance();
    static const std::vector<ObjectData>& GetObjects() { return Instance().objects; }
    /// Overwrites the fields of the named data asset that the JSON object names; false when it cannot.
    static bool Apply(const std::string& asset, const platform::Value& json);
};

class BalanceLoader final : public engine::Component {
public:
    void Start() override;
    static void OnFetched(bool success);
};

/// The developer panel: a stage number, its record's two values, and Pull and Push.
class GameBalanceManager final : public engine::Component {
public:
    int map = 1;
    GameBalance::EnemyBalance enemyBalance;
    bool loading = false;
    std::string mapField = "Panel/Map/Input";
    std::string ratioField = "Panel/Ratio/Input";
    std::string damageField = "Panel/Damage/Input";
    std::string group = "Panel";
    std::string pull = "Panel/Pull", push = "Panel/Push";
    FIELDS(map, enemyBalance, loading, mapField, ratioField, damageField, group, pull, push)

    void Awake() override;
    void Start() override;
    void Pull();
    void Push();

private:
    void Read();
    void Show();
    void SetLoading(bool on);
};

}  // namespace redoubt
