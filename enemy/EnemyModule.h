#pragma once
// Registers the enemy navigation and defended-volume components for scene files.
namespace tb {
void registerEnemyComponents();
} // namespace tb
