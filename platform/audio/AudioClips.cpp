/*
 * Looks clips up in one map keyed by the path string as given. The lock is held through the load,
 * so a second caller for the same path waits and then finds the entry.
 */
#include "platform/audio/AudioClips.h"

#include <mutex>
#include <unordered_map>

#include "platform/core/AssetPaths.h"
#include "platform/core/Log.h"

namespace tb {
namespace {

struct Cache {
    std::mutex mutex;
    std::unordered_map<std::string, AudioClipPtr> clips; // none for a file that failed
};

Cache& cache() {
    static Cache c;
    return c;
}

} // namespace

AudioClipPtr AudioClips::get(const std::string& path) {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    if (auto it = c.clips.find(path); it != c.clips.end()) return it->second;
    AudioClipPtr clip;
    try {
        clip = AudioClip::load(assetFile(path, ".wav"));
    } catch (const AudioClipError& e) {
        Log::error(std::string("audio clip \"") + path + "\" not loaded: " + e.what());
    }
    // Reached after a failed load too, with clip still null; that entry is what stops a retry.
    c.clips.emplace(path, clip);
    return clip;
}

void AudioClips::clear() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.clips.clear();
}

} // namespace tb
