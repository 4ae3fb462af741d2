#pragma once
// The registry of light-weight actors: the table from id to actor. The boot and the main loop
// call its per-frame step; the UI and the actor registry look actors up by id.

#include <cstdint>
#include <map>
#include <memory>

#include "actors/OVActorLight.h"
#include "engine/math/Vector3.h"

class OVActorLightManager {
public:
    static OVActorLightManager& Instance();
    void Update();

    // The actor registered under the id, made and registered when there is none.
    OVActorLight* AddActor(std::uint32_t id);
    void RemoveActor(std::uint32_t id);
    void RemoveAll() { m_Actors.clear(); }
    // The registered light actor with that id, or null.
    OVActorLight* FindActor(std::uint32_t id) const;
    int Count() const { return static_cast<int>(m_Actors.size()); }
    // The stored position of the light actor of that id; false (pos untouched) when there is none.
    bool GetActorPos(std::uint32_t id, engine::Vector3& pos) const;

private:
    std::map<std::uint32_t, std::unique_ptr<OVActorLight>> m_Actors;
};
