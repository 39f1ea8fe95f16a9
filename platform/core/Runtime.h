#pragma once
// The scene and component runtime: owns every live scene object, runs the life steps and the frame.
//
// One frame: frameBegin (input) -> pending start() calls -> physics steps (fixedUpdate, simulation,
// trigger contacts; as many 0.02 s steps as the game clock has advanced) -> update() -> systems'
// afterUpdate -> timed sequences -> lateUpdate() -> systems' afterLateUpdate (drawing) ->
// destructions requested this frame (and delayed ones that came due) -> a requested scene load.
#include <cassert>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameTime.h"
#include "platform/core/RuntimeSystem.h"
#include "platform/core/Sequence.h"

namespace tb {

class Prefab;

struct SceneInfo {
    std::string name; // "Lobby"
    std::string path; // "Scenes/Lobby"
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime of this run (one at a time). Asked for by components all through a frame: inline.
    static Runtime& current() {
        assert(current_ && "no runtime");
        return *current_;
    }
    static bool exists() { return current_ != nullptr; }

    GameTime& time() { return time_; }
    const GameTime& time() const { return time_; }

    // A new, active, empty object at the root of the active scene (or under `parent`).
    GameObject* createObject(const std::string& name, GameObject* parent = nullptr);
    // An instance of a template, placed in world space (under `parent` when given), then woken.
    GameObject* instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                            GameObject* parent = nullptr);
    GameObject* instantiate(const Prefab& prefab);

    // Destruction takes effect at the end of the frame, or `delay` seconds of game time later.
    void destroy(GameObject* object, float delay = 0.0f);
    void destroy(Component* component);
    void keepAcrossLoads(GameObject* object);

    // Loads at the end of this frame. A scene that cannot be loaded leaves the current one running.
    void loadScene(const std::string& path);
    // Loads now; false (with the error logged) if the file cannot be loaded.
    bool loadSceneNow(const std::string& path);
    const SceneInfo& activeScene() const { return activeScene_; }
    // Raised with the previous and the new scene after a load has woken the new scene's objects.
    Event<const SceneInfo&, const SceneInfo&> activeSceneChanged;

    // Systems are driven in the order they were added. A system given as its own class gets only
    // the per-frame calls that class overrides; one given through a base class gets them all.
    template <class T>
        requires std::is_base_of_v<RuntimeSystem, T>
    void addSystem(T* system) {
        addSystem(system, typeid(*system) == typeid(T) ? RuntimeSystem::hooksOf<T>() : RuntimeSystem::kAllHooks);
    }
    void addSystem(RuntimeSystem* system, unsigned hooks);
    void removeSystem(RuntimeSystem* system);

    // One frame of `unscaledDt` seconds.
    void frame(float unscaledDt);

    std::vector<GameObject*> rootObjects() const;
    // An object by path of names from a root ("Canvas/Dialog/StartBtn"), active or not.
    GameObject* find(const std::string& path) const;
    template <class T>
    T* findComponent(bool includeInactive = false) const {
        for (GameObject* root : rootObjects())
            if (auto* c = root->getComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
    }

    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Who looks at this run: a window draws its frames, a dump (--dump) writes the scene as the last
    // frame left it. Work that only feeds the picture is left out when nothing draws it (particles
    // in flight), and work that only changes the scene's look when nothing draws or writes it
    // (scenery faded out of the camera's way).
    void setDrawn(bool drawn);
    bool drawn() const { return drawn_; }
    void setLookWritten(bool written) { lookWritten_ = written; }
    bool lookSeen() const { return drawn_ || lookWritten_; }

    // --- called by GameObject and Component ---
    void activationChanged(GameObject& object);
    void enabledChanged(Component& component);
    void componentAdded(Component& component);
    SequenceId startSequence(Component& owner, Sequence sequence);
    void stopSequence(SequenceId id);
    void stopSequencesOf(const Component& owner);
    void registerSequenceChild(Sequence::Handle parent, Sequence child);

    size_t objectCount() const { return objects_.size(); }
    size_t liveSequenceCount() const;

    struct Impl; // internal state

private:
    inline static Runtime* current_ = nullptr;
    std::unique_ptr<Impl> impl_;
    GameTime time_;
    SceneInfo activeScene_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    bool quitRequested_ = false;
    bool drawn_ = true;
    bool lookWritten_ = false;

    // Registers built objects (parented already), then wakes the given roots of them.
    void adoptObjects(std::vector<std::unique_ptr<GameObject>> objects, const std::vector<GameObject*>& roots);
    void wakeTree(GameObject& object);
    void sleepTree(GameObject& object);
    void makeLive(Component& c);
    void makeDead(Component& c);
    void runPendingStarts();
    void runDestructions(bool all);
    void destroyNow(GameObject& object);
    void destroyComponentNow(Component& component);
    void unloadScene();
    void resumeSequences();
};

} // namespace tb
