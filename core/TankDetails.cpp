/*
 * Ties each tank member to its key in the catalog file, m_ prefix included.
 */
#include "core/TankDetails.h"

namespace tb {

void TankDetails::describe(FieldVisitor& f) {
    f.field("m_Name", m_Name);
    f.field("m_IsLocked", m_IsLocked);
    f.field("m_Description", m_Description);
    f.field("m_TankPrefab", m_TankPrefab);
    f.field("m_UnlockCost", m_UnlockCost);
}

} // namespace tb
