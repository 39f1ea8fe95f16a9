#pragma once
// The clip cache: AudioClips::get("Audio/fire") loads <asset root>/Audio/fire.wav the first time
// and hands out the same clip afterwards. Main thread.
#include <string>

#include "platform/audio/AudioClip.h"

namespace tb {

class AudioClips {
public:
    // The clip at that asset path (without extension), or none after one Log::error line naming
    // the file and the problem. A missing or bad file is remembered and not read again (nor
    // logged again) until clear().
    static AudioClipPtr get(const std::string& path);

    // Forgets every cached clip (sources that hold one keep it alive).
    static void clear();
};

} // namespace tb
