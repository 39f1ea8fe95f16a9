#pragma once
// Registers the tank's driving, joystick, hit-point, shell and gun components for scene files.
namespace tb {
void registerTankComponents();
} // namespace tb
