#pragma once
// Lets components hold clips as assets: `Asset<AudioClip> clip;` authored as "Audio/fire".
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Asset.h"
#include "platform/core/AssetPaths.h"

namespace tb {

template <>
struct AssetLoader<AudioClip> {
    static std::shared_ptr<AudioClip> load(const std::string& path, std::string& error) {
        try {
            return std::const_pointer_cast<AudioClip>(AudioClip::load(assetFile(path, ".wav")));
        } catch (const AudioClipError& e) {
            error = e.what();
            return nullptr;
        }
    }
};

} // namespace tb
