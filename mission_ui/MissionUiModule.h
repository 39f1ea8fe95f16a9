#pragma once
namespace tb {
// Registers the mission dialog's component (LevelDailogManager) for scene files.
void registerMissionUiComponents();
} // namespace tb
