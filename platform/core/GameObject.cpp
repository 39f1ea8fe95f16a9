/*
 * Changes a scene object's activation, parent state or component list, and looks up objects by
 * path and components by type name. Each such change first moves the structure stamps through
 * subtreeChanged(), then tells the runtime if there is one and the object is no prototype, so
 * anything cached against a stamp is already stale when the runtime reacts.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Runtime.h"

namespace tb {

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    subtreeChanged();
    if (runtime_ && !prototype_) runtime_->activationChanged(*this);
}

void GameObject::subtreeChanged() {
    structureChanged();
    // The global stamp has moved already: if it went from 7 to 8, this object and its ancestors
    // all get 8, while siblings keep their older values.
    for (Transform* t = &transform_; t; t = t->parent()) t->gameObject().subtreeStamp_ = s_structureStamp;
}

void GameObject::runtimeParentChanged() {
    subtreeChanged();
    if (runtime_ && !prototype_) runtime_->activationChanged(*this);
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
    return p;
}

Component* GameObject::findComponent(const std::string& typeName) const {
    for (auto& c : components_)
        if (c->typeName() == typeName) return c.get();
    return nullptr;
}

GameObject* findByPath(const std::vector<GameObject*>& roots, const std::string& path) {
    auto slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (GameObject* root : roots) {
        if (root->name() != first) continue;
        if (slash == std::string::npos) return root;
        // Roots may share a name, so when the rest of the path is not found under this one, the
        // search goes on to the next.
        if (Transform* t = root->transform().find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

Component* GameObject::addComponent(const ComponentType& type) {
    if (!type.create) return nullptr;
    auto component = type.create();
    Component* raw = component.get();
    raw->owner_ = this;
    raw->type_ = &type;
    components_.push_back(std::move(component));
    subtreeChanged();
    if (runtime_ && !prototype_) runtime_->componentAdded(*raw);
    return raw;
}

} // namespace tb
