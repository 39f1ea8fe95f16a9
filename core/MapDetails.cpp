/*
 * Ties a mission's members to their catalog keys and looks up what one objective pays.
 */
#include "core/MapDetails.h"

#include "platform/core/Log.h"

namespace tb {

void MapDetails::describe(FieldVisitor& f) {
    f.field("m_Name", m_Name);
    f.field("m_MissionId", m_MissionId);
    f.field("m_IsLocked", m_IsLocked);
    f.field("m_Description", m_Description);
    f.field("m_SceneName", m_SceneName);
    f.field("m_Id", m_Id);
    f.field("m_Image", m_Image);
    f.field("m_UnlockCost", m_UnlockCost);
    f.field("m_LevelMusic", m_LevelMusic);
    f.field("m_PrimaryObjective", m_PrimaryObjective);
    f.field("m_LimitSeconds", m_LimitSeconds);
    f.field("m_Rewards", m_Rewards);
}

int MapDetails::reward(int objective) const {
    // Without the lower bound, -1 would pass the signed size comparison and index outside the
    // list. With two rewards, objective 1 returns the second one and objective 2 is logged and
    // pays 0.
    if (objective >= 0 && objective < static_cast<int>(m_Rewards.size()))
        return m_Rewards[static_cast<size_t>(objective)];
    Log::error("mission " + std::to_string(m_MissionId) + " has no m_Rewards entry for objective " +
               std::to_string(objective) + "; it pays no reward");
    return 0;
}

} // namespace tb
