#pragma once
namespace tb {
// Registers the battle screen's own indicators that scene files name (FireChargeRing).
void registerBattleUiComponents();
} // namespace tb
