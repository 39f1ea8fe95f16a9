#pragma once
// A scene object: name, tag, layer, its own active flag, a transform and components.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace tb {

class Runtime;
class Prefab;

class GameObject : public Lifetime {
public:
    explicit GameObject(std::string name = "GameObject");
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(const std::string& tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) {
        layer_ = layer;
        ++layerChanges_;
    }
    // How many times any object's layer was set: state kept per layer holds while this stays.
    static std::uint64_t layerChanges() { return layerChanges_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Path of names from the scene root, joined by '/'.
    std::string path() const;
    bool isPrototype() const { return prototype_; }
    bool destroyRequested() const { return destroyRequested_; }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = as<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = as<T>(c.get())) out.push_back(t);
        return out;
    }
    // `c` as a T, or none: dynamic_cast<T*>(c), asked of the component's type once per class.
    template <class T>
    static T* as(Component* c);
    // Depth first, this object first. Inactive objects are skipped unless asked for.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    // The same, appended to `out`.
    template <class T>
    void collectComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;

    Component* findComponent(const std::string& typeName) const;

    // Called by Transform after re-parenting: the active-in-hierarchy state may change.
    void runtimeParentChanged();

    // A stamp that moves on whenever any object's place, activation or component list changes: a
    // list of components gathered from a tree holds while the stamp is the same.
    static std::uint64_t structureStamp() { return s_structureStamp; }
    static void structureChanged() { ++s_structureStamp; }
    // The structure stamp of the last such change in this object's subtree (this object, its
    // components, its children's places and activation, below it all the way down): what a tree
    // gathered from this object needs to know, where the global stamp also moves for unrelated
    // objects coming and going.
    std::uint64_t subtreeStamp() const { return subtreeStamp_; }
    // A structure change at this object: moves the global stamp and this object's and every
    // ancestor's subtree stamp.
    void subtreeChanged();

    template <class T>
    T* addComponent() {
        return static_cast<T*>(addComponent(ComponentType::of<T>()));
    }
    Component* addComponent(const ComponentType& type);

private:
    friend class Runtime;
    friend class Component;
    friend class Prefab;
    friend class SceneFile;
    friend struct SceneFileBuilder;
    friend class TemplateRemapVisitor;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    inline static std::uint64_t layerChanges_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; // set when the runtime activates it
    bool prototype_ = false;         // part of a template: never lives
    bool destroyRequested_ = false;
    bool keepAcrossLoads_ = false;
    Runtime* runtime_ = nullptr;
    size_t registryIndex_ = 0;           // place in the runtime's object list
    const Prefab* templateOf_ = nullptr; // the template this prototype belongs to
    int indexInTemplate_ = -1;
    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
    std::uint64_t subtreeStamp_ = s_structureStamp;
    static inline std::uint64_t s_structureStamp = 1;
};

// The object at a path of names whose first name is one of `roots` ("Canvas/Dialog/StartBtn").
GameObject* findByPath(const std::vector<GameObject*>& roots, const std::string& path);

template <class T>
T* GameObject::as(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else {
        const ComponentType* type = c->type_;
        if (type && !type->isA<T>(c)) return nullptr;
        if constexpr (std::is_base_of_v<Component, T> && std::is_convertible_v<T*, Component*>) {
            if (type) return static_cast<T*>(c);
        }
        return dynamic_cast<T*>(c);
    }
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !prototype_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (Transform* child : transform_.children()) {
        GameObject& c = child->gameObject();
        if (!includeInactive && !c.activeSelf()) continue;
        if (auto* t = c.getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collectComponentsInChildren(out, includeInactive);
    return out;
}

template <class T>
void GameObject::collectComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeSelf_) return;
    for (auto& c : components_)
        if (auto* t = as<T>(c.get())) out.push_back(t);
    for (Transform* child : transform_.children()) child->gameObject().collectComponentsInChildren(out, includeInactive);
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::getComponent() const {
    return owner_->getComponent<T>();
}

namespace detail {

template <class T>
GameObject* RefAdapter<T>::targetObject() const {
    T* t = ref_.get();
    if (!t) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) return t;
    else return &static_cast<Component*>(t)->gameObject();
}

template <class T>
Component* RefAdapter<T>::targetComponent() const {
    if constexpr (std::is_same_v<T, GameObject>) return nullptr;
    else return ref_.get();
}

template <class T>
bool RefAdapter<T>::assignObject(GameObject* object) {
    if (!object) return false;
    if constexpr (std::is_same_v<T, GameObject>) {
        ref_ = object;
        return true;
    } else {
        T* c = object->getComponent<T>();
        if (!c) return false;
        ref_ = c;
        return true;
    }
}

template <class T>
bool RefAdapter<T>::assignComponent(Component* component) {
    if constexpr (std::is_same_v<T, GameObject>) {
        if (!component) return false;
        ref_ = &component->gameObject();
        return true;
    } else {
        T* c = dynamic_cast<T*>(component);
        if (!c) return false;
        ref_ = c;
        return true;
    }
}

template <class T>
const char* RefAdapter<T>::targetTypeName() const {
    if constexpr (std::is_same_v<T, GameObject>) return "GameObject";
    else return ComponentType::of<T>().name.c_str();
}

} // namespace detail

} // namespace tb
