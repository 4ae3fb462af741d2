#pragma once
// Loot drops: the table from drop id to drop, numbered from 1 in the order they are added and
// never reused. The step runs every drop's own step; a drop picked in one step is released and
// removed in the next. A drop's label (a traced UI node) is activated when the drop shows up and
// loses its tracing when the drop flies off or is released.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "effects/OVDrop.h"

class OVDropManager {
public:
    static OVDropManager& Instance();
    void Update();

    // A new drop from these values, kept under the next id (the first is 1); returns the id.
    std::int32_t AddDrop(std::uint32_t ownerId, std::int32_t modelType, const std::string& modelFile, float modelScale,
                         std::int32_t quality, float centerX, float centerZ, float posX, float posZ, float delay,
                         float life, const std::string& showNum, std::int32_t effectId, float effectScale,
                         float heightParam, float flyInDist, const std::string& flyInAnim,
                         const std::string& flyOutAnim, const std::string& flySuperOutAnim,
                         const std::string& stayAnim);
    // Releases every drop and empties the table; with pickUp the scripts hear of each drop not
    // yet picked ("OVDropManager.onItemPicked"), once.
    void ClearDrop(bool pickUp);
    // Releases one drop (its label stops tracing) and forgets it; an unknown id does nothing.
    void RemoveDrop(std::int32_t id);
    // The drop with that id, or null.
    OVDrop* GetDrop(std::int32_t id) const;
    // Gives the drop an object at once and activates its label (as a loaded, shown model would).
    void SetDropObject(std::int32_t id, engine::GameObject* obj);
    int Count() const { return static_cast<int>(m_Drops.size()); }

private:
    std::map<std::int32_t, std::unique_ptr<OVDrop>> m_Drops;
    std::int32_t m_NextId = 0;
};
