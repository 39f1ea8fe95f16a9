#pragma once
namespace tb {
// Registers the lobby's components that scene files name.
void registerLobbyComponents();
} // namespace tb
