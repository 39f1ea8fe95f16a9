#pragma once
// Scene and template files: JSON under the asset root ("Scenes/Lobby" is assets/Scenes/Lobby.json).
//
// {"objects": [
//   {"name": "Tank", "tag": "Player", "layer": 8, "active": true,
//    "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//    "components": [{"type": "TankHealth", "enabled": true, "m_StartingHealth": 100,
//                    "m_Slider": "Tank/Canvas/HealthSlider#Slider"}],
//    "children": [ ... ]},
//   {"template": "Prefabs/Shell", "name": "Shell", "position": [0, 1, 0],
//    "components": [{"type": "ShellExplosion", "m_MaxDamage": 50}]}   <- overrides or additions
// ]}
//
// Under a template instance, a "children" entry naming one of the template's children edits that
// child (its keys, components and children, the same way) instead of adding one; other entries add
// objects. A template file may itself be such an instance, a variant stating what differs from its
// base: {"objects": [{"template": "Prefabs/TankBase", "name": "Scout", "children": [
//   {"name": "Body", "scale": [0.8, 0.8, 0.9]}]}]}
//
// References are object paths from the file's root objects; "#Type" picks a component. A bad file
// gives an error naming the file, the object path and the field; nothing is half-loaded.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/GameObject.h"

namespace tb {

class SceneFile {
public:
    struct Loaded {
        std::vector<std::unique_ptr<GameObject>> objects; // parents before children
        std::vector<GameObject*> roots;
    };

    static bool load(const std::string& path, Loaded& out, std::string& error);
    // `label` names the source in errors (a file name).
    static bool build(const nlohmann::json& document, const std::string& label, Loaded& out, std::string& error);
};

} // namespace tb
