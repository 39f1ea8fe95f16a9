#pragma once
// One registered instance of a service component, reached from anywhere through s_Instance().
// A second copy (met when a later scene holds the service again) destroys its own object at the
// end of the frame and leaves the first one registered.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"

namespace tb {

template <class T>
class Singleton : public Component {
public:
    // The registered instance, or none.
    static T* s_Instance() { return s_instance.get(); }
    // True while an instance is registered and its object has not been destroyed.
    static bool s_InstanceExists() { return static_cast<bool>(s_instance); }
    // Raised right after an instance registers.
    static inline Event<> InstanceSet;

protected:
    // Creation step. Subclasses that override it call this first; on a duplicate it returns
    // normally after requesting the destruction, so their own steps still run on the duplicate.
    void awake() override {
        if (s_instance) {
            Runtime::current().destroy(&gameObject());
            return;
        }
        s_instance = static_cast<T*>(this);
        if (InstanceSet.hasSubscribers()) InstanceSet.raise();
    }

    // Destruction step: a destroyed duplicate leaves the registered instance in place.
    void onDestroy() override {
        if (s_instance.get() == static_cast<T*>(this)) s_instance = nullptr;
    }

private:
    static inline Ref<T> s_instance;
};

// A singleton whose object survives every scene load.
template <class T>
class PersistentSingleton : public Singleton<T> {
protected:
    void awake() override {
        Singleton<T>::awake();
        Runtime::current().keepAcrossLoads(&this->gameObject());
    }
};

} // namespace tb
