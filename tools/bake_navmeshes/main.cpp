// Bakes the navigation mesh of each mission scene of the catalog into <assets>/NavMeshes, under the
// names and in the format of the data folder's cache, after clearing the meshes baked before.
// Usage: bake_navmeshes [ASSET_DIR] (default: the source tree's assets).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/GameSetup.h"
#include "core/MapList.h"
#include "platform/core/AssetPaths.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavigationSystem.h"

namespace fs = std::filesystem;
using namespace tb;

int main(int argc, char** argv) {
    const fs::path assets = argc > 1 ? fs::path(argv[1]) : fs::path(TB_SOURCE_ASSET_DIR);
    setAssetRoot(assets);
    std::string error;
    // The catalog is loaded before the output folder is touched, so a wrong asset folder ends the
    // run here with the old meshes still in place.
    const std::shared_ptr<MapList> catalog = MapList::loadAsset("Data/MapList", error);
    if (!catalog) {
        std::fprintf(stderr, "bake_navmeshes: no mission catalog in %s: %s\n", assets.string().c_str(), error.c_str());
        return 1;
    }
    Log::setEcho(true);
    const fs::path out = assets / "NavMeshes";
    std::error_code ec;
    // An existing folder is no error here. If the folder can't be opened, the iterator below
    // starts at its end and nothing is removed.
    fs::create_directories(out, ec);
    for (const fs::directory_entry& e : fs::directory_iterator(out, ec))
        if (e.path().extension() == ".bin") fs::remove(e.path(), ec);
    if (ec) {
        std::fprintf(stderr, "bake_navmeshes: cannot clear %s: %s\n", out.string().c_str(), ec.message().c_str());
        return 1;
    }
    registerAllComponents();
    for (int i = 0; i < catalog->Count(); ++i) {
        const std::string scene = (*catalog)[i].scenePath();
        // The runtime and the navigation system are new for each scene, so no mesh or object of
        // the previous scene can pass for this one's.
        Runtime runtime;
        NavigationSystem navigation;
        // The cache folder is set before the scene loads, because the bake happens during the load
        // and its file has to land in the output folder.
        navigation.setCacheFolder(out);
        runtime.addSystem(&navigation);
        const NavMesh* mesh = runtime.loadSceneNow(scene) ? navigation.mesh() : nullptr;
        // The file name follows from the mesh's content hash, so this looks up the very file the
        // load should have left. A failed load gives an empty path.
        const fs::path file = mesh ? NavMeshCache(out).fileFor(mesh->contentHash()) : fs::path();
        if (!mesh || !fs::is_regular_file(file)) {
            std::fprintf(stderr, "bake_navmeshes: no mesh baked for %s\n", scene.c_str());
            return 1;
        }
        runtime.removeSystem(&navigation);
        std::printf("%s %s\n", scene.c_str(), file.string().c_str());
    }
    return 0;
}
