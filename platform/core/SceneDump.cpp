/*
 * Turns the running scene into one flat JSON list of objects. dumpScene writes the scene path and
 * the clock values, then walks the tree from each root through dumpObject, which appends a parent
 * before its children, so nesting shows only in each entry's path. Component fields come from
 * describe(), the same call that scene loading makes with a reader.
 */
#include "platform/core/SceneDump.h"

#include "platform/core/ErrorBoundary.h"
#include "platform/core/FieldJson.h"
#include "platform/core/PoseInterpolation.h"
#include "platform/core/Runtime.h"

namespace tb {

using nlohmann::json;

static void dumpObject(GameObject& o, json& out) {
    json j;
    j["path"] = o.path();
    j["name"] = o.name();
    j["tag"] = o.tag();
    j["layer"] = o.layer();
    j["active"] = o.activeInHierarchy();
    j["activeSelf"] = o.activeSelf();
    glm::vec3 p = o.transform().position();
    glm::vec3 r = o.transform().eulerAngles();
    j["position"] = {floatToJson(p.x), floatToJson(p.y), floatToJson(p.z)};
    j["rotation"] = {r.x, r.y, r.z};
    // Position and rotation are the simulated pose; an interpolated object also shows where the
    // last frame drew it.
    if (PoseInterpolation::tracked(o)) {
        glm::vec3 d = PoseInterpolation::drawnPosition(o.transform());
        j["drawnPosition"] = {floatToJson(d.x), floatToJson(d.y), floatToJson(d.z)};
    }
    json comps = json::array();
    for (auto& c : o.components()) {
        JsonFieldWriter writer;
        // A component that cannot describe itself is logged and disabled; the dump goes on.
        guardStep(*c, "dump", [&] {
            c->describe(writer);
            // Extras go into the object's own entry, not the component's, so this must run before
            // j is moved into the list.
            c->dumpObjectExtras(j);
        });
        json cj = std::move(writer.result);
        cj["type"] = c->typeName();
        // Read after the guarded step, so a component that the step disabled is dumped as
        // disabled.
        cj["enabled"] = c->enabled();
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    out.push_back(std::move(j));
    for (Transform* child : o.transform().children()) dumpObject(child->gameObject(), out);
}

json dumpScene(Runtime& runtime) {
    json doc;
    const GameTime& t = runtime.time();
    doc["scene"] = runtime.activeScene().path;
    doc["frames"] = t.frameCount;
    doc["time"] = t.time;
    doc["timeScale"] = t.timeScale;
    json objects = json::array();
    for (GameObject* root : runtime.rootObjects()) dumpObject(*root, objects);
    doc["objects"] = std::move(objects);
    return doc;
}

std::string dumpSceneText(Runtime& runtime) {
    // Indents by one space and keeps non-ASCII characters as UTF-8 instead of escaping them.
    return dumpScene(runtime).dump(1, ' ', false, json::error_handler_t::replace);
}

} // namespace tb
