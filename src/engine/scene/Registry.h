#pragma once
// Content names component and data-asset classes; each class registers itself once:
//   REGISTER_COMPONENT(Gun_Attack)
//   REGISTER_DATA(GameSettings)
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

class DataCheck;

/// A data asset: a record loaded by name from content and never changed at run time.
class DataAsset {
public:
    virtual ~DataAsset() = default;
    virtual void Fields(FieldVisitor&) {}
    /// The asset's own rules, beyond the form of its fields (a wave table naming enemy kinds that the
    /// catalog and the stage's map must have): the content check calls it once every data asset is loaded,
    /// and the asset reports what breaks them through `check`, by field, so each error has its line.
    virtual void Check(DataCheck& check) const {}
    std::string assetName;  ///< The name it was loaded by.
};

class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        std::function<std::unique_ptr<Component>()> make;
        GameObject::Callbacks callbacks;
        bool (*isA)(const Component*);  ///< Whether a component is of this class or derived from it.
    };
    template <class T>
    static bool Register(const char* name) {
        Add(Entry{name, [] { return std::unique_ptr<Component>(new T()); }, GameObject::CallbacksOf<T>(),
                  [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }},
            typeid(T));
        return true;
    }
    static const Entry* Find(std::string_view name);
    static const char* NameOf(const std::type_info& t);
    static std::vector<std::string> Names();

private:
    static void Add(Entry e, const std::type_info& t);
};

class DataRegistry {
public:
    template <class T>
    static bool Register(const char* name) {
        Add(name, [] { return std::unique_ptr<DataAsset>(new T()); }, typeid(T));
        return true;
    }
    static std::unique_ptr<DataAsset> Make(std::string_view name);
    static bool Has(std::string_view name);
    static const char* NameOf(const std::type_info& t);

private:
    static void Add(const char* name, std::function<std::unique_ptr<DataAsset>()> make, const std::type_info& t);
};

}  // namespace engine

#define REDOUBT_CAT2(a, b) a##b
#define REDOUBT_CAT(a, b) REDOUBT_CAT2(a, b)
#define REGISTER_COMPONENT(T) \
    static const bool REDOUBT_CAT(registered_, __LINE__) = ::engine::ComponentRegistry::Register<T>(#T);
#define REGISTER_COMPONENT_AS(T, NAME) \
    static const bool REDOUBT_CAT(registered_, __LINE__) = ::engine::ComponentRegistry::Register<T>(NAME);
#define REGISTER_DATA(T) \
    static const bool REDOUBT_CAT(registered_, __LINE__) = ::engine::DataRegistry::Register<T>(#T);
