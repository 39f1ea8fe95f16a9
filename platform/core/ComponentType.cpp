/*
 * Keeps one map from component names to types for ComponentRegistry, derives those names from
 * compiler type information, and numbers the types isA() asks about, counting up from zero.
 */
#include "platform/core/ComponentType.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>

namespace tb {

int ComponentType::askedIndex() {
    static int next = 0;
    return next++;
}

namespace {

// A static inside the function is built on first use, so add() also works during the static
// initialisation of other files.
std::map<std::string, ComponentType*>& registry() {
    static std::map<std::string, ComponentType*> r;
    return r;
}

} // namespace

std::string ComponentType::nameOf(const std::type_info& info) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : info.name();
    std::free(demangled);
    // Drop namespaces, keep template arguments readable: "tb::Foo" -> "Foo".
    auto angle = name.find('<');
    // The search ends at the first '<', so "tb::Foo<tb::Bar>" becomes "Foo<tb::Bar>" and not
    // "Bar>".
    auto colon = name.rfind("::", angle == std::string::npos ? std::string::npos : angle);
    if (colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

void ComponentRegistry::add(ComponentType& type) { registry()[type.name] = &type; }

const ComponentType* ComponentRegistry::find(const std::string& name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::names() {
    std::vector<std::string> out;
    for (auto& [name, type] : registry()) out.push_back(name);
    return out;
}

} // namespace tb
