#pragma once
namespace tb {
// Registers the profile service component (PlayeDataManager) for scene files.
void registerProfileComponents();
} // namespace tb
