#pragma once
// A template ("Prefabs/Shell"): a tree of prototype objects that never live themselves. Instancing
// copies the tree with its components' authored fields and points references inside the tree at
// the copies.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"

namespace tb {

class Prefab {
public:
    static std::shared_ptr<Prefab> loadAsset(const std::string& path, std::string& error);

    struct Tree {
        std::vector<std::unique_ptr<GameObject>> objects; // root first, parents before children
        GameObject* root = nullptr;
    };
    // A copy of the prototypes, not yet known to the runtime.
    Tree cloneTree() const;

    GameObject& root() const { return *objects_.front(); }
    const std::string& path() const { return path_; }

    // Takes built objects (root first, parents before children) as this template's prototypes.
    void adopt(std::vector<std::unique_ptr<GameObject>> objects, std::string path);

private:
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::string path_;
};

} // namespace tb
