/*
 * Builds a tree of game objects from a scene or template document in two passes. First buildObject
 * and applyEntry create or clone the objects, link them and read their components, whose
 * references are queued in refs. Then resolveReferences looks up each target, once every object
 * exists. Problems are thrown as LoadError from any depth and caught in build, which hands the
 * result over only on success.
 */
#include "platform/core/SceneFile.h"

#include <limits>
#include <type_traits>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "platform/core/Asset.h"
#include "platform/core/AssetPaths.h"
#include "platform/core/FieldJson.h"
#include "platform/core/Prefab.h"

namespace tb {

using nlohmann::json;

namespace {

const std::set<std::string> kObjectKeys = {"name",     "tag",   "layer",      "active",   "position",
                                           "rotation", "scale", "components", "children", "template"};
const std::set<std::string> kComponentKeys = {"type", "enabled"};

} // namespace

// State of a single build. The methods pass down `where`, the object path so far, so an error
// reads like "Scenes/Lobby.json: Tank/Canvas: layer must be 0..31".
struct SceneFileBuilder {
    std::string label;
    SceneFile::Loaded& out;
    std::vector<PendingRef> refs;
    std::unordered_set<const GameObject*> copies; // objects that came with a template

    [[noreturn]] void fail(const std::string& where, const std::string& problem) {
        throw LoadError(label + ": " + where + ": " + problem);
    }

    // An absent key gives the fallback, while a present key of the wrong type is an error. For an
    // int, 8.5 and 3000000000 are both refused.
    template <class T>
    T get(const json& j, const char* key, const std::string& where, T fallback) {
        auto it = j.find(key);
        if (it == j.end()) return fallback;
        if constexpr (std::is_same_v<T, int>) {
            // Whole numbers only: a float converted to int could be any value.
            if (!it->is_number_integer() || it->template get<long long>() < std::numeric_limits<int>::min() ||
                it->template get<long long>() > std::numeric_limits<int>::max())
                fail(where, std::string("bad value for \"") + key + "\"");
        }
        try {
            return it->get<T>();
        } catch (const json::exception&) {
            fail(where, std::string("bad value for \"") + key + "\"");
        }
    }

    glm::vec3 vec3(const json& j, const char* key, const std::string& where, glm::vec3 fallback) {
        auto it = j.find(key);
        if (it == j.end()) return fallback;
        if (!it->is_array() || it->size() != 3) fail(where, std::string("\"") + key + "\" needs 3 numbers");
        glm::vec3 v;
        for (int i = 0; i < 3; ++i)
            if (!jsonToFloat((*it)[static_cast<size_t>(i)], v[i]))
                fail(where, std::string("\"") + key + "\" needs 3 numbers within the float range");
        return v;
    }

    // An entry whose type the object already has edits that component, which is how an instance
    // overrides its template; otherwise a new one is created through the registry. A repeated type
    // within one entry therefore edits the same component again.
    void readComponent(GameObject& object, const json& cj, const std::string& where) {
        if (!cj.is_object()) fail(where, "a component must be an object");
        std::string type = get<std::string>(cj, "type", where, "");
        if (type.empty()) fail(where, "a component needs a \"type\"");
        std::string context = label + ": " + where + ": " + type;
        Component* target = object.findComponent(type);
        if (!target) {
            const ComponentType* info = ComponentRegistry::find(type);
            if (!info || !info->create) fail(where, "unknown component type \"" + type + "\"");
            auto made = info->create();
            made->owner_ = &object;
            made->type_ = info;
            target = made.get();
            object.components_.push_back(std::move(made));
        }
        // The current value is the fallback, so an override that omits "enabled" leaves a
        // template's setting alone.
        target->enabled_ = get<bool>(cj, "enabled", where, target->enabled_);
        JsonFieldReader reader(cj, context, refs);
        target->describe(reader);
        // Has to follow describe(), which is what asks the reader for the component's fields;
        // "type" and "enabled" are read here, so they are passed as allowed.
        reader.rejectUnknownKeys(kComponentKeys);
    }

    // Creates or clones the object, links it under its parent, then applies the entry's other
    // keys. The parent is already in out.objects by the time its children are built, which keeps
    // parents first.
    GameObject* buildObject(const json& j, GameObject* parent, const std::string& parentPath) {
        if (!j.is_object()) fail(parentPath.empty() ? "objects" : parentPath, "an object entry must be a JSON object");
        GameObject* object = nullptr;
        std::string name;
        if (auto t = j.find("template"); t != j.end()) {
            if (!t->is_string()) fail(parentPath, "\"template\" must be a path");
            std::string error;
            Asset<Prefab> prefab = Asset<Prefab>::load(t->get<std::string>(), error);
            if (!prefab) fail(parentPath.empty() ? t->get<std::string>() : parentPath, error);
            Prefab::Tree tree = prefab->cloneTree();
            object = tree.root;
            for (auto& o : tree.objects) {
                // Ownership moves to out.objects but the objects stay at the same address, so
                // tree.root and the pointers in copies remain valid.
                copies.insert(o.get());
                out.objects.push_back(std::move(o));
            }
            name = get<std::string>(j, "name", parentPath, object->name());
        } else {
            name = get<std::string>(j, "name", parentPath, "GameObject");
            out.objects.push_back(std::make_unique<GameObject>(name));
            object = out.objects.back().get();
        }
        object->name_ = name;
        if (parent) {
            object->transform_.parent_ = &parent->transform_;
            parent->transform_.children_.push_back(&object->transform_);
            object->transform_.changed();
        } else {
            out.roots.push_back(object);
        }
        // An empty parentPath marks a root: the path is "Tank" there, and "Tank/Canvas" for a
        // child of it.
        applyEntry(j, *object, parentPath.empty() ? name : parentPath + "/" + name);
        return object;
    }

    // The child of a template's copy that a "children" entry names, if any: that entry edits the
    // child instead of adding one.
    GameObject* templateChild(const GameObject& parent, const json& entry) {
        // Only children that came with a template can match. A plain object added by an earlier
        // entry does not, so two entries with the same new name add two objects. An entry with its
        // own "template" always adds. Where names repeat, the first match is the one edited.
        if (!copies.count(&parent) || !entry.is_object() || entry.contains("template")) return nullptr;
        auto n = entry.find("name");
        if (n == entry.end() || !n->is_string()) return nullptr;
        for (Transform* child : parent.transform_.children_)
            if (copies.count(child->owner_) && child->owner_->name_ == n->get_ref<const std::string&>())
                return child->owner_;
        return nullptr;
    }

    // The keys of one entry on a built object (new, or a template's copy being edited).
    void applyEntry(const json& j, GameObject& object, const std::string& where) {
        for (auto& [key, v] : j.items())
            if (!kObjectKeys.count(key)) fail(where, "unknown key \"" + key + "\"");
        object.tag_ = get<std::string>(j, "tag", where, object.tag_);
        object.layer_ = get<int>(j, "layer", where, object.layer_);
        if (object.layer_ < 0 || object.layer_ > 31) fail(where, "layer must be 0..31");
        object.activeSelf_ = get<bool>(j, "active", where, object.activeSelf_);
        Transform& t = object.transform_;
        t.setLocalPosition(vec3(j, "position", where, t.localPosition()));
        // Tested for presence because the zero fallback would otherwise wipe a template's
        // rotation.
        if (j.contains("rotation")) t.setLocalEulerAngles(vec3(j, "rotation", where, glm::vec3(0.0f)));
        t.setLocalScale(vec3(j, "scale", where, t.localScale()));
        if (auto c = j.find("components"); c != j.end()) {
            if (!c->is_array()) fail(where, "\"components\" must be an array");
            for (auto& cj : *c) readComponent(object, cj, where);
        }
        if (auto ch = j.find("children"); ch != j.end()) {
            if (!ch->is_array()) fail(where, "\"children\" must be an array");
            for (auto& cj : *ch) {
                // An edited child goes straight to applyEntry, since it is already owned and
                // linked; buildObject would add a second one.
                if (GameObject* edited = templateChild(object, cj))
                    applyEntry(cj, *edited, where + "/" + edited->name_);
                else buildObject(cj, &object, where);
            }
        }
    }

    GameObject* resolvePath(const std::string& path) { return findByPath(out.roots, path); }

    // Runs after the whole tree is built, so a reference may point to an object later in the file.
    // "Tank/Canvas/HealthSlider#Slider" splits at the first '#' into the object path and the type
    // "Slider"; without a '#', the field is offered the object itself.
    void resolveReferences() {
        for (auto& ref : refs) {
            std::string path = ref.target;
            std::string type;
            if (auto hash = path.find('#'); hash != std::string::npos) {
                type = path.substr(hash + 1);
                path = path.substr(0, hash);
            }
            GameObject* target = resolvePath(path);
            if (!target) throw LoadError(ref.context + ": no object at \"" + path + "\"");
            if (!type.empty()) {
                Component* c = target->findComponent(type);
                if (!c) throw LoadError(ref.context + ": \"" + path + "\" has no " + type);
                // The field decides whether the component suits it, so naming an existing
                // component of the wrong type is still an error.
                if (!ref.field->assignComponent(c))
                    throw LoadError(ref.context + ": " + type + " is not a " + ref.field->targetTypeName());
            } else if (!ref.field->assignObject(target)) {
                throw LoadError(ref.context + ": \"" + path + "\" has no " + ref.field->targetTypeName());
            }
        }
    }
};

bool SceneFile::build(const json& document, const std::string& label, Loaded& out, std::string& error) {
    // Built apart from `out`, so a failure leaves the caller's objects untouched and frees the
    // partial tree on return.
    Loaded result;
    SceneFileBuilder builder{label, result, {}, {}};
    try {
        // Presence is checked first because indexing a const json with a missing key is undefined
        // behaviour.
        if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array())
            throw LoadError(label + ": expected {\"objects\": [...]}");
        for (auto& j : document["objects"]) builder.buildObject(j, nullptr, "");
        builder.resolveReferences();
    } catch (const LoadError& e) {
        error = e.what();
        return false;
    }
    out = std::move(result);
    return true;
}

bool SceneFile::load(const std::string& path, Loaded& out, std::string& error) {
    json document;
    if (!readJsonFile(assetFile(path, ".json"), path + ".json", document, error)) return false;
    return build(document, path + ".json", out, error);
}

} // namespace tb
