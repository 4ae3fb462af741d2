-- Start script of the floor-effect run: changes to the yard, picks floor f0, adds the local
-- player far from the lamp once the floor's map is there, and walks it up to the lamp at frame
-- 60, so that the lamp enters with its effect. Prints "life: <key> <frame>" for each step.

OVGameClient = {}
local updates = 0
local phase = "boot"
local p

local function say(key, ...)
  local t = {}
  for i = 1, select('#', ...) do t[#t + 1] = tostring((select(i, ...))) end
  print("life: " .. key .. " " .. table.concat(t, ","))
end

function OVGameClient.init() CS_SetMaxSkillEffectCount(10) end

function OVGameClient.update(gameTime)
  updates = updates + 1
  if updates == 10 then CS_ChangeScene("yard") phase = "scene" end
  if phase == "loaded" then
    p = CS_AddActor(1, 0, 0)
    p:SetPos(0.5, 0.5)
    phase = "far"
    say("far", CS_GetFrameCount())
  elseif phase == "far" and CS_GetFrameCount() >= 60 then
    p:SetPos(4.2, 3.6)
    phase = "near"
    say("near", CS_GetFrameCount())
  end
end

OVSceneManager = {}
function OVSceneManager.onSceneLoadStart() end
function OVSceneManager.onSceneLoadFinish()
  if phase == "scene" then say("changeFloor", CS_ChangeFloor("f0")) phase = "floor" end
end
function OVSceneManager.onFloorLoadFinish() if phase == "floor" then phase = "loaded" end end

OVActorHandler = { onActorMoveEnd = function() end }
OVVoxelManager = { onChannelClosed = function() end, onFallOut = function() end }
function OVGameClient.onAppQuit() end
OVGameManager = { onApplicationPause = function() end, onEventFromSdk = function() end }
UIManager = { onDlgShow = function() end, onDlgHide = function() end, onUIObjectEvent = function() end }
