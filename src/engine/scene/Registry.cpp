/*
 * Keeps two process-wide tables, one of component classes and one of data-asset classes, each
 * leading from a name to a factory and from a C++ type back to its name. The REGISTER macros fill
 * them through Register and Add while static objects are initialised; lookups then go by name or
 * by type. An unknown name or type gives null or false, not an error.
 */
#include "engine/scene/Registry.h"

#include <map>
#include <unordered_map>

namespace engine {
namespace {
struct Components {
    std::map<std::string, ComponentRegistry::Entry, std::less<>> byName;
    std::unordered_map<std::type_index, std::string> names;
};
// Built on first use, so a registration in another source file may run before this file's own
// statics are initialised.
Components& C() {
    static Components c;
    return c;
}
struct Datas {
    std::map<std::string, std::function<std::unique_ptr<DataAsset>()>, std::less<>> byName;
    std::unordered_map<std::type_index, std::string> names;
};
Datas& D() {
    static Datas d;
    return d;
}
}  // namespace

// Adding a name again replaces its entry, while types added under it earlier still get it from
// NameOf.
void ComponentRegistry::Add(Entry e, const std::type_info& t) {
    C().names[std::type_index(t)] = e.name;
    std::string n = e.name;
    C().byName[n] = std::move(e);
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) {
    auto it = C().byName.find(name);
    return it == C().byName.end() ? nullptr : &it->second;
}

const char* ComponentRegistry::NameOf(const std::type_info& t) {
    auto it = C().names.find(std::type_index(t));
    return it == C().names.end() ? nullptr : it->second.c_str();
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (auto& [n, _] : C().byName) out.push_back(n);
    return out;
}

void DataRegistry::Add(const char* name, std::function<std::unique_ptr<DataAsset>()> make, const std::type_info& t) {
    D().byName[name] = std::move(make);
    D().names[std::type_index(t)] = name;
}

std::unique_ptr<DataAsset> DataRegistry::Make(std::string_view name) {
    auto it = D().byName.find(name);
    return it == D().byName.end() ? nullptr : it->second();
}

bool DataRegistry::Has(std::string_view name) { return D().byName.count(std::string(name)) > 0; }

const char* DataRegistry::NameOf(const std::type_info& t) {
    auto it = D().names.find(std::type_index(t));
    return it == D().names.end() ? nullptr : it->second.c_str();
}

}  // namespace engine
