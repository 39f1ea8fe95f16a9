#include "core/MapDetails.h"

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

} // namespace tb
