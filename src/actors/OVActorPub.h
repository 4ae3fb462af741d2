#pragma once
// A character of the pub interior: an actor base whose model stands on the pub-actor layer (the
// only layer a tap in the pub is cast against) and always draws its outline. The pub owns its
// actors by shared ownership, as the script handle table does, so a handle of a removed pub
// actor keeps addressing the released actor instead of freed memory; its handle is never freed.

#include <cstdint>
#include <memory>

#include "actors/OVActorBase.h"

class OVActorPub : public OVActorBase, public std::enable_shared_from_this<OVActorPub> {
public:
    static constexpr std::int32_t LayerPubActor = 26;

    OVActorPub();

    // The base set-up of a newly loaded model, then the whole model onto the pub-actor layer.
    void RefreshBaseObject() override;
    bool RenderActorOutline() const override { return true; }

    // The script handle's key, made on first use and kept for the actor's life.
    std::intptr_t GetLuaIntPtr();
    std::int32_t LuaHandle() const { return m_luaHandle; }

private:
    std::int32_t m_luaHandle = 0;
};
