#pragma once
// Registers every engine component type that scene files may name (physics, UI, rendering,
// particles, animators, audio sources, navigation).
namespace tb {

void registerPlatformComponents();

} // namespace tb
