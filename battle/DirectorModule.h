#pragma once
namespace tb {
// Registers the battle director's components that scene files name (GameManager, CameraControl,
// UIDirectionControl).
void registerDirectorComponents();
} // namespace tb
