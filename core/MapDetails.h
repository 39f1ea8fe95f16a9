#pragma once
// One mission entry of the mission catalog: authored once, never changed at run time.
#include <string>
#include <vector>

#include "platform/audio/AudioClipAsset.h"
#include "platform/core/Asset.h"
#include "platform/core/Fields.h"
#include "platform/ui/Sprite.h"

namespace tb {

class MapDetails {
public:
    const std::string& name() const { return m_Name; }
    int missionId() const { return m_MissionId; } // 1-based: mission index + 1
    bool isLocked() const { return m_IsLocked; }
    const std::string& description() const { return m_Description; } // localisation key
    const std::string& sceneName() const { return m_SceneName; }     // scene "Scenes/" + this
    std::string scenePath() const { return "Scenes/" + m_SceneName; }
    const std::string& id() const { return m_Id; }
    const Asset<Sprite>& image() const { return m_Image; }
    int unlockCost() const { return m_UnlockCost; }
    const Asset<AudioClip>& levelMusic() const { return m_LevelMusic; }
    const std::string& primaryObjective() const { return m_PrimaryObjective; } // localisation key
    int limitSeconds() const { return m_LimitSeconds; }
    const std::vector<int>& rewards() const { return m_Rewards; } // coins per objective 0, 1, 2
    // The coins of one objective; an objective the list lacks pays nothing (logged as an error).
    int reward(int objective) const;

    static constexpr int kObjectiveCount = 3; // every mission has three objectives, each with a reward

    void describe(FieldVisitor& f);

protected:
    std::string m_Name;
    int m_MissionId = 0;
    bool m_IsLocked = false;
    std::string m_Description;
    std::string m_SceneName;
    std::string m_Id;
    Asset<Sprite> m_Image;
    int m_UnlockCost = 0;
    Asset<AudioClip> m_LevelMusic;
    std::string m_PrimaryObjective;
    int m_LimitSeconds = 0;
    std::vector<int> m_Rewards;
};

} // namespace tb
