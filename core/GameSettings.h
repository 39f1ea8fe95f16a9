#pragma once
// The persistent holder of the mission that the lobby chose; the mission scene reads it.
#include "core/MapList.h"
#include "core/Singleton.h"
#include "platform/core/Asset.h"
#include "platform/core/Event.h"

namespace tb {

class GameSettings : public PersistentSingleton<GameSettings> {
public:
    // Raised by SetMapIndex with the new entry.
    Event<const MapDetails&> mapChanged;

    // Selects the entry at `index` of the catalog; an index out of range throws std::out_of_range
    // and leaves the selection as it was.
    void SetMapIndex(int index);

    const MapDetails* map() const { return map_; } // none until the first SetMapIndex
    int mapIndex() const { return mapIndex_; }     // 0 until the first SetMapIndex

    void describe(FieldVisitor& f) override;

protected:
    Asset<MapList> m_MapList;

private:
    const MapDetails* map_ = nullptr;
    int mapIndex_ = 0;
};

} // namespace tb
