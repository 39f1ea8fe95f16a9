#pragma once
// One tank entry of the tank catalog: authored once, never changed at run time.
#include <string>

#include "platform/core/Asset.h"
#include "platform/core/Fields.h"
#include "platform/core/Prefab.h"

namespace tb {

class TankDetails {
public:
    const std::string& name() const { return m_Name; }
    bool isLocked() const { return m_IsLocked; }
    const std::string& description() const { return m_Description; } // localisation key
    const Asset<Prefab>& tankPrefab() const { return m_TankPrefab; }
    int unlockCost() const { return m_UnlockCost; }

    void describe(FieldVisitor& f);

protected:
    std::string m_Name;
    bool m_IsLocked = false;
    std::string m_Description;
    Asset<Prefab> m_TankPrefab;
    int m_UnlockCost = 0;
};

} // namespace tb
