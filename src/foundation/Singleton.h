#pragma once
// Scene components of which one instance per class is reachable.
//
// Singleton<T>: the component records itself when it wakes, or is found in the loaded scene on first use of
// Instance(), and runs its one-time set-up, OnInitialize, once. A second one only logs a warning and stays
// alive unrecorded; Instance() with none in the scene logs a warning and answers null.
//
// LastingService<T>: a service that lives across scene changes (audio, the log console, remote
// configuration): the first instance is kept through every load, and any later copy destroys its object.
//
// A class that overrides Awake or OnDestroy calls its base's first.
#include <string>
#include <typeinfo>

#include <spdlog/spdlog.h>

#include "engine/app/Engine.h"
#include "engine/scene/Scene.h"

namespace redoubt {

/// The name a warning gives a class: its registered component name, else its C++ name.
std::string ComponentTypeName(const std::type_info& t);

template <class T>
class Singleton : public engine::Component {
public:
    /// The recorded component; when none is, the first active one in the loaded scene, recorded and set up.
    static T* Instance() {
        if (!instance_.Get())
            if (engine::Engine* e = engine::Engine::Get())
                if (T* found = e->scene().template FindObjectOfType<T>()) {
                    instance_ = found;
                    found->Initialize();
                }
        T* t = instance_.Get();
        if (!t)
            spdlog::warn("[SingletonComponent] Returning null instance for component of type {}.",
                         ComponentTypeName(typeid(T)));
        return t;
    }
    static bool Exists() { return instance_.Get() != nullptr; }

    /// Runs OnInitialize for this component, once.
    void Initialize() {
        if (initialized_) return;
        initialized_ = true;
        OnInitialize();
    }
    bool initialized() const { return initialized_; }

    void Awake() override {
        bool recorded = SetInstance();
        if constexpr (requires { T::kKeepAcrossScenes; }) {
            if constexpr (T::kKeepAcrossScenes) KeepOrDropDuplicate(recorded);
        }
    }
    void OnDestroy() override {
        if (instance_.Get() == static_cast<T*>(this)) instance_ = {};
    }

protected:
    /// The one-time set-up; overrides call this first.
    virtual void OnInitialize() {}

    /// Records the first T of this object unless another is already recorded (a warning, and false).
    bool SetInstance() {
        T* here = gameObject().template Get<T>();
        T* recorded = instance_.Get();
        if (recorded && recorded != here) {
            spdlog::warn("[SingletonComponent] Instance already set for type {}", ComponentTypeName(typeid(T)));
            return false;
        }
        instance_ = here;
        Initialize();
        return true;
    }

private:
    void KeepOrDropDuplicate(bool recorded) {
        engine::GameObject* root = &gameObject();
        while (root->parent()) root = root->parent();
        if (recorded)
            root->DontDestroyOnLoad();
        else
            root->Destroy();
    }

    static inline engine::Ref<T> instance_;
    bool initialized_ = false;
};

template <class T>
class LastingService : public engine::Component {
public:
    static T* Instance() { return instance_.Get(); }
    static bool Exists() { return instance_.Get() != nullptr; }

    /// The first instance is recorded and kept across scene loads; a later one destroys its object.
    void Awake() override {
        engine::GameObject* root = &gameObject();
        while (root->parent()) root = root->parent();
        T* recorded = instance_.Get();
        if (recorded && recorded != static_cast<T*>(this)) {
            spdlog::info("{}: keeping the first instance, destroying a copy", ComponentTypeName(typeid(T)));
            duplicate_ = true;
            root->Destroy();
            return;
        }
        instance_ = static_cast<T*>(this);
        root->DontDestroyOnLoad();
    }
    void OnDestroy() override {
        if (instance_.Get() == static_cast<T*>(this)) instance_ = {};
    }
    /// True for a copy that is destroying itself; its own Awake should stop.
    bool duplicate() const { return duplicate_; }

private:
    static inline engine::Ref<T> instance_;
    bool duplicate_ = false;
};

}  // namespace redoubt
