#pragma once
// One component of one object, looked up again only for another object or once objects or
// components have come or gone (GameObject::structureStamp), so the pointer never outlives what it
// points to. For lookups made many times a frame.
#include <cstdint>

#include "platform/core/GameObject.h"

namespace tb {

template <class T>
class KeptComponent {
public:
    T* of(const GameObject* object) {
        if (object_ != object || at_ != GameObject::structureStamp()) {
            object_ = object;
            at_ = GameObject::structureStamp();
            component_ = object ? object->getComponent<T>() : nullptr;
        }
        return component_;
    }

private:
    const GameObject* object_ = nullptr;
    T* component_ = nullptr;
    std::uint64_t at_ = 0;
};

} // namespace tb
