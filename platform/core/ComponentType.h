#pragma once
// What the runtime knows of a component class: its name in scene files, how to make and copy one,
// and which per-step calls it overrides (so the runtime only walks components that have work).
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace tb {

class Component;

struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;                // none for abstract types
    std::function<std::unique_ptr<Component>(const Component&)> clone; // copies authored fields
    bool hasFixedUpdate = false;
    bool hasUpdate = false;
    bool hasLateUpdate = false;

    template <class T>
    static ComponentType& of();

    // Whether `c` (a component of this type) is a T, as dynamic_cast<T*> would say. The answer
    // depends only on the class, so it is worked out once per class and asked type, then remembered:
    // looking components up by type is the commonest query of a frame.
    template <class T>
    bool isA(Component* c) const;

    // The class name without namespaces, from the compiler's type information.
    static std::string nameOf(const std::type_info& info);

private:
    // Answers by asked type (a small number given to each type the first time it is asked), for
    // components of one class: the first class seen with this type, which is the type's own.
    static int askedIndex();
    template <class T>
    static int askedIndexOf() {
        static const int index = askedIndex();
        return index;
    }
    mutable const std::type_info* answeredFor_ = nullptr;
    mutable std::vector<signed char> answers_; // by asked index: -1 not yet asked, 0 no, 1 yes
};

// Every component class that scene and template files may name.
class ComponentRegistry {
public:
    template <class T>
    static void add() {
        add(ComponentType::of<T>());
    }
    // Registers under another name than the class's own (also the name dumps show).
    template <class T>
    static void add(const std::string& name) {
        ComponentType::of<T>().name = name;
        add(ComponentType::of<T>());
    }
    static void add(ComponentType& type);
    static const ComponentType* find(const std::string& name);
    static std::vector<std::string> names();
};

template <class T>
ComponentType& ComponentType::of() {
    static ComponentType type = [] {
        ComponentType t;
        t.name = nameOf(typeid(T));
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            t.create = [] { return std::unique_ptr<Component>(new T()); };
        if constexpr (!std::is_abstract_v<T> && std::is_copy_constructible_v<T>)
            t.clone = [](const Component& c) { return std::unique_ptr<Component>(new T(static_cast<const T&>(c))); };
        t.hasFixedUpdate = !std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>;
        t.hasUpdate = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
        t.hasLateUpdate = !std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>;
        return t;
    }();
    return type;
}

template <class T>
bool ComponentType::isA(Component* c) const {
    const std::type_info* actual = &typeid(*c);
    if (!answeredFor_) answeredFor_ = actual;
    if (answeredFor_ != actual) return dynamic_cast<T*>(c) != nullptr; // a stranger to this type
    const size_t asked = static_cast<size_t>(askedIndexOf<T>());
    if (asked >= answers_.size()) answers_.resize(asked + 1, -1);
    if (answers_[asked] < 0) answers_[asked] = dynamic_cast<T*>(c) != nullptr ? 1 : 0;
    return answers_[asked] > 0;
}

} // namespace tb
