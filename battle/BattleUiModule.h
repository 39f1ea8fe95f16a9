#pragma once
namespace tb {
// Registers the battle screen's own indicators that scene files name (fire charge ring, threat arrows, counters, auto-aim marker, result banner, focus pause) and the effects of hits and shots.
void registerBattleUiComponents();
} // namespace tb
