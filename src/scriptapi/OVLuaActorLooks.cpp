/*
 * Applies a script's appearance changes to an actor the caller has already resolved from its
 * handle. A null actor ends the call with no result. Otherwise the arguments go to the avatar,
 * except for the model file, which is stored on the actor itself and followed by InitModel.
 */
#include "scriptapi/OVLuaActorLooks.h"

#include <string>
#include <utility>

#include "actors/OVActorAnimation.h"
#include "actors/OVActorBase.h"
#include "scriptapi/OVLuaActorArgs.h"

namespace OVLuaActorLooks {

namespace A = OVLuaActorArgs;

namespace {
OVAvatar::OVAvatarPartType PartType(lua_State* L, int idx) {
    return static_cast<OVAvatar::OVAvatarPartType>(A::Int(L, idx));
}
}  // namespace

int SetModelFile(lua_State* L, OVActorBase* a) {
    if (!a) return 0;
    std::string file = A::Text(L, 2);
    // Setting the current file again returns here, so a script may repeat the call without running
    // InitModel another time.
    if (file == a->ModelFile) return 0;
    a->ModelFile = std::move(file);
    a->InitModel();
    return 0;
}

int ChangeAvatarColor(lua_State* L, OVActorBase* a) {
    if (!a) return 0;
    const auto type = PartType(L, 2);
    const int index = A::Int(L, 3);
    const OVGlobal::Color c = A::Colour(L, 4);
    if (a->Avatar) a->Avatar->ChangeAvatarColor(type, index, {c.r, c.g, c.b, c.a});
    return 0;
}

int ChangeEmotion(lua_State* L, OVActorBase* a) {
    if (!a) return 0;
    if (a->Avatar)
        a->Avatar->ChangeEmoji(A::Text(L, 2), static_cast<int>(OVActorAnimation::AnimationPriority::Lowest),
                               static_cast<int>(engine::WrapMode::Default));
    return 0;
}

int ChangeTextureTile(lua_State* L, OVActorBase* a) {
    if (!a) return 0;
    if (a->Avatar) a->Avatar->ChangeTextureTile(PartType(L, 2), A::Text(L, 3));
    return 0;
}

}  // namespace OVLuaActorLooks
