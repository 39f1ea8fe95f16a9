#pragma once
namespace tb {
// Registers the foundation's components that scene files name (GameSettings).
void registerCoreComponents();
} // namespace tb
