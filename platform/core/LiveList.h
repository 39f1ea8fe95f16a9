#pragma once
// The live instances of one component type (those enabled on active objects), for the engine
// services that walk them every frame: renderers, cameras, lights, effects, navigation sources.
// A component adds itself in onEnable and removes itself in onDisable.
#include <algorithm>
#include <vector>

namespace tb {

template <class T>
class LiveList {
public:
    static void add(T* item) { items().push_back(item); }
    static void remove(T* item) {
        auto& v = items();
        v.erase(std::remove(v.begin(), v.end(), item), v.end());
    }
    static const std::vector<T*>& all() { return items(); }

private:
    static std::vector<T*>& items() {
        static std::vector<T*> list;
        return list;
    }
};

} // namespace tb
