/*
 * Keeps the loaded assets and the loads in progress in two process-wide tables, both keyed by type
 * and path, so one path can serve several asset types. Neither table takes a lock.
 */
#include "platform/core/Asset.h"

#include <map>
#include <set>

namespace tb {
namespace {

using Key = std::pair<std::type_index, std::string>;

std::map<Key, std::shared_ptr<void>>& cache() {
    // Built at first use, so it is ready even for a load during static initialisation.
    static std::map<Key, std::shared_ptr<void>> c;
    return c;
}

std::set<Key>& loading() {
    static std::set<Key> l;
    return l;
}

} // namespace

std::shared_ptr<void> AssetCache::find(std::type_index type, const std::string& path) {
    auto it = cache().find({type, path});
    return it == cache().end() ? nullptr : it->second;
}

void AssetCache::put(std::type_index type, const std::string& path, std::shared_ptr<void> asset) {
    cache()[{type, path}] = std::move(asset);
}

// Drops only the cache's references; handles still held keep their assets alive.
void AssetCache::clear() { cache().clear(); }

bool AssetCache::beginLoading(std::type_index type, const std::string& path) {
    return loading().insert({type, path}).second;
}

void AssetCache::endLoading(std::type_index type, const std::string& path) { loading().erase({type, path}); }

} // namespace tb
