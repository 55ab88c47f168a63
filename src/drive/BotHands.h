#pragma once
// What the autoplay bot's hand needs to find on the screen: where a point of the world and an interface
// element show, and how it closes the built-gun panel (a tap on the field away from it).
#include "battle/BattleCamera.h"
#include "battle/GunInfoTable.h"
#include "drive/Driver.h"
#include "engine/ui/Canvas.h"

namespace redoubt::bot {

inline engine::Vec2 ScreenOf(engine::Vec3 world) {
    engine::Camera* cam = CameraManager::GetCamera("main");
    if (!cam) cam = engine::Camera::main();
    return cam ? cam->WorldToScreen(engine::Vec2{world.x, world.y}) : engine::Vec2{world.x, world.y};
}

inline engine::Vec2 UiCenter(engine::GameObject& o) {
    if (auto* c = o.GetInParent<engine::Canvas>()) c->LayoutIfChanged();
    return engine::RectTransform::Of(o).screenRect().Center();
}

inline void ClosePanel(Driver& d) {
    GunInfoTable* table = GunInfoTable::Instance();
    engine::GameObject* panel = table ? table->gameObject().Find(table->UIUpgrade) : nullptr;
    if (!GunInfoTable::GetGunObj() || !panel) return;
    engine::Rect r = engine::RectTransform::Of(*panel).screenRect();
    engine::Vec2 size = engine::Camera::ScreenSize();
    engine::Vec2 at{r.Center().x > size.x / 2 ? size.x * 0.12f : size.x * 0.88f, size.y * 0.42f};
    d.Tap(at.x, at.y);
}

}  // namespace redoubt::bot
