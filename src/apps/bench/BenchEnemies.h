#pragma once
#include "foundation/Pooling.h"

namespace redoubt {
/// Takes `count` crawlers from the pool and stands them in rows of twenty over the middle of the map, for
/// the figures that need enemies alive without a wave. False when the crawler's template is missing.
inline bool StandCrawlers(int count) {
    for (int i = 0; i < count; ++i) {
        engine::GameObject* e = PoolingManager::GetObjectPooled(engine::TemplateRef{"enemies/tk_s1"});
        if (!e) return false;
        PoolingObject::InitObject(*e);
        e->transform.SetPosition(engine::Vec3{-9.5f + (i % 20) * 1.0f, -6.5f + (i / 20) * 0.9f, 0});
    }
    return true;
}
}
