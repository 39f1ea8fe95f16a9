#pragma once
namespace tb {
// Registers the music and interface sound components (MusicManager, UIAudioManager, UIButtonAudio).
void registerAudioServiceComponents();
} // namespace tb
