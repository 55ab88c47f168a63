#pragma once
#include "foundation/Singleton.h"
namespace redoubt {
class AdManager final : public Singleton<AdManager> {
public:
    void SetConfig(bool, float, float, bool, bool, bool, bool, int) {}
    static AdManager* Create() { return nullptr; }
};
}
