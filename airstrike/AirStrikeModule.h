#pragma once
// Registers the helicopter and rocket strike components for scene files.
namespace tb {
void registerAirStrikeComponents();
} // namespace tb
