#include "battle/Pool.h"

#include <algorithm>
#include <functional>
#include <spdlog/spdlog.h>

#include "engine/app/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/content/Content.h"
#include "engine/core/Services.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace redoubt {

REGISTER_COMPONENT(BattlePool)

using engine::GameObject;

namespace {
engine::Ref<BattlePool> g_pool;

std::string ShortName(const std::string& templateName) {
    size_t slash = templateName.rfind('/');
    return slash == std::string::npos ? templateName : templateName.substr(slash + 1);
}

template <class I, class F>
void Broadcast(GameObject& g, F call) {
    std::vector<I*> found;
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        for (auto& c : o.components())
            if (!c->destroyed())
                if (auto* i = dynamic_cast<I*>(c.get())) found.push_back(i);
        for (GameObject* ch : o.children())
            if (ch->activeSelf()) collect(*ch);
    };
    collect(g);
    for (I* i : found) call(*i);
}
}  // namespace

BattlePool* BattlePool::Instance() { return g_pool.Get(); }

void BattlePool::Awake() { g_pool = this; }

void BattlePool::OnDestroy() {
    if (g_pool.Get() == this) g_pool = {};
}

GameObject* BattlePool::Take(const std::string& templateName) {
    auto it = std::find_if(pools_.begin(), pools_.end(), [&](auto& p) { return p.first == templateName; });
    if (it == pools_.end()) {
        pools_.push_back({templateName, {}});
        it = pools_.end() - 1;
    }
    auto& made = it->second.made;
    made.erase(std::remove_if(made.begin(), made.end(),
                              [](engine::ObjectId id) {
                                  GameObject* o = engine::Scene::Get(id);
                                  return !o || o->destroyed();
                              }),
               made.end());
    for (engine::ObjectId id : made) {
        GameObject* o = engine::Scene::Get(id);
        if (o->activeInHierarchy()) continue;
        // Switched off, or left on a parent that went back to the pool: free. It comes back at the top.
        o->SetActive(false);
        if (o->parent()) o->SetParent(nullptr, true);
        o->SetActive(true);
        return o;
    }
    GameObject* copy = engine::Content::Get().Instantiate(scene(), templateName);
    if (!copy) return nullptr;
    made.push_back(copy->id());
    return copy;
}

size_t BattlePool::MadeCount(const std::string& templateName) const {
    for (auto& p : pools_)
        if (p.first == templateName) return p.second.made.size();
    return 0;
}

GameObject* BattlePool::Get(const engine::TemplateRef& source) {
    BattlePool* p = Instance();
    return p && !source.empty() ? p->Take(source.name) : nullptr;
}

GameObject* BattlePool::Get(const engine::TemplateRef& source, engine::Vec3 position) {
    GameObject* g = Get(source);
    if (g) g->transform.SetPosition(position);
    return g;
}

GameObject* BattlePool::Get(const engine::TemplateRef& source, GameObject& parent) {
    GameObject* g = Get(source);
    if (g) {
        g->SetParent(&parent, false);
        g->transform.localPosition = {0, 0, 0};
        g->transform.localScale = {1, 1};
    }
    return g;
}

GameObject* BattlePool::Get(const std::string& name) {
    BattlePool* p = Instance();
    if (!p) return nullptr;
    for (auto& s : p->sources)
        if (s.name == name || ShortName(s.name) == name) return p->Take(s.name);
    if (std::find(p->unknown_.begin(), p->unknown_.end(), name) == p->unknown_.end()) {
        p->unknown_.push_back(name);
        spdlog::warn("BattlePool: no source named {}", name);
    }
    return nullptr;
}

GameObject* BattlePool::Get(const std::string& name, engine::Vec3 position) {
    GameObject* g = Get(name);
    if (g) g->transform.SetPosition(position);
    return g;
}

void InitObject(GameObject& g) {
    Broadcast<IObjectInit>(g, [](IObjectInit& i) { i.Init(); });
}

void DestroyObject(GameObject& g) {
    Broadcast<IObjectDestroy>(g, [](IObjectDestroy& i) { i.OnDestroyObject(); });
    g.SetActive(false);
}

void SetBattleTimeScale(float factor) { engine::Time::timeScale = factor; }

void PlaySound(const std::string& key) {
    engine::Audio* a = engine::Services::audio;
    if (!a || key.empty()) return;
    // The game's keys for the clips the build makes; any other key is a clip's own name.
    static const std::pair<const char*, const char*> kKeys[] = {
        {"win", "victory"},        {"lose", "defeat"},         {"start_wave", "wave_start"},
        {"next_wave", "wave_start"}, {"last_wave", "wave_start"}, {"not_enough_money", "ui_close"},
    };
    std::string clip = key;
    for (auto& [k, c] : kKeys)
        if (key == k) clip = c;
    if (a->Has(clip)) a->Play(clip);
}

void PauseSounds(bool paused) {
    static float kept = -1;
    engine::Audio* a = engine::Services::audio;
    if (!a) return;
    if (paused) {
        if (kept < 0) kept = a->Volume(engine::VolumeGroup::Master);
        a->SetVolume(engine::VolumeGroup::Master, 0);
    } else if (kept >= 0) {
        a->SetVolume(engine::VolumeGroup::Master, kept);
        kept = -1;
    }
}

void StopMusic() {
    if (engine::Audio* a = engine::Services::audio) a->StopMusic(1);
}

void LoadScene(const std::string& name) {
    if (!engine::Content::Get().HasScene(name)) {
        spdlog::warn("The scene '{}' is not in this build: the battle stays", name);
        return;
    }
    SetBattleTimeScale(1);
    if (engine::Engine* e = engine::Engine::Get()) e->LoadScene(name);
}

}  // namespace redoubt
