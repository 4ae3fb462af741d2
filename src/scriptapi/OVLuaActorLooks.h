#pragma once
// The appearance methods the full actor class "OVActor" and the pub's "OVActorPub" share: the
// model file and the avatar's colours, emotions and texture tiles. Each reads its arguments from
// slot 2 on (slot 1 holds the handle) and does nothing for a gone actor.

#include "lualib/LuaApi.h"

class OVActorBase;

namespace OVLuaActorLooks {

int SetModelFile(lua_State* L, OVActorBase* a);
int ChangeAvatarColor(lua_State* L, OVActorBase* a);
int ChangeEmotion(lua_State* L, OVActorBase* a);
int ChangeTextureTile(lua_State* L, OVActorBase* a);

}  // namespace OVLuaActorLooks
