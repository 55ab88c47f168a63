/*
 * Turns a C++ type into a readable name for log messages, preferring its registered component
 * name.
 */
#include "foundation/Singleton.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

#include "engine/scene/Registry.h"

namespace redoubt {

std::string ComponentTypeName(const std::type_info& t) {
    if (const char* registered = engine::ComponentRegistry::NameOf(t)) return registered;
    int status = 0;
    // The demangler allocates with malloc, so the buffer needs free. If demangling fails, the raw
    // type name is used; template names keep their namespaces.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && name ? name.get() : t.name();
    // "redoubt::AdManager" reads as "AdManager", as the class is known in content.
    if (auto colon = full.rfind("::"); colon != std::string::npos && full.find('<') == std::string::npos)
        full.erase(0, colon + 2);
    return full;
}

}  // namespace redoubt
