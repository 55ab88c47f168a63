#pragma once
// The gun build bar: the guns the player took into the battle, cheapest first, each with its price and
// rank. A slot stands raised and lit while the battle's money covers its price; dragged onto the map, it
// hands a gun of its kind to the drag controller, whose drop builds it on a gun point. While a slot is
// selected the map shows its gun points.
#include <map>
#include <string>

#include "battle/DragDrop.h"
#include "foundation/Ids.h"

namespace redoubt {

class GunDatabase;
class GunTableItem;

class GunTable : public engine::Component {
public:
    std::map<GunID, GunTableItem*> gunTableItems;

    static GunTable* Instance() { return instance_; }
    GunTableItem* GetGunTableItem(GunID gunID) const;
    /// Only the slot of that gun takes presses.
    void ActiveOnly(GunID gunID);
    void ActiveAll();
    bool IsSelectGunTableItem() const;

    void Awake() override;
    void OnDestroy() override;

private:
    static inline GunTable* instance_ = nullptr;
};

class GunTableItem : public ObjectItem {
public:
    std::string icon = "Base/Icon", priceText = "Base/Price", maskObj = "Mask", highlight = "Highlight", Base = "Base";
    std::string rankDisplay = "Base/Rank";
    engine::Color colorActive{1, 0.92f, 0.55f, 1}, colorDisative{0.6f, 0.6f, 0.6f, 1};
    float raise = 8;  ///< Interface units an affordable slot stands higher.
    FIELDS(selectObj, interactable, pressCamera, icon, priceText, maskObj, highlight, Base, rankDisplay, colorActive,
           colorDisative, raise)

    bool selected = false;
    int price = 0;
    bool active = false;
    const GunDatabase* gunDatabase = nullptr;

    void Setup(const GunDatabase* database);
    void OnMoneyChanged(int money);

    void OnSelect(bool selected) override;
    engine::GameObject* CreateObject() override;
    engine::Camera* GetCameraControl() override;

    void Awake() override;
    void Start() override;

private:
    engine::GameObject* Part(const std::string& path) const;
    engine::Camera* cameraView = nullptr;
};

}  // namespace redoubt
