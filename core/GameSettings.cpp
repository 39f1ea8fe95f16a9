#include "core/GameSettings.h"

#include <stdexcept>

namespace tb {

void GameSettings::describe(FieldVisitor& f) {
    PersistentSingleton<GameSettings>::describe(f);
    f.field("m_MapList", m_MapList);
}

void GameSettings::SetMapIndex(int index) {
    // The lookup comes first: an index out of range throws before anything changes.
    if (!m_MapList) throw std::out_of_range("GameSettings has no mission catalog");
    const MapDetails& entry = (*m_MapList)[index];
    map_ = &entry;
    mapIndex_ = index;
    if (mapChanged.hasSubscribers()) mapChanged.raise(entry);
}

} // namespace tb
