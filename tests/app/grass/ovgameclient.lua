-- Start script of the grass and scene-scripts run: changes to the demo's yard (with the grass
-- objects) at yaw 0, picks floor f0, adds the local player with the hero model at (10, 4) and
-- NPC 102 with the villager, whose model carries an agent, at (2, 2); once both are there the NPC walks through the lift at (2, 6) to (2, 10). At
-- a later frame the time scale goes to 0. Prints "gr: <what> <frame> ..." lines; the input
-- script walks the local player with W.

OVGameClient = {}
local updates = 0
local floorAt = nil
local phase = "boot"
local p, npc

local function say(...)
  local t = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    t[#t + 1] = type(v) == "number" and string.format("%.4f", v) or tostring(v)
  end
  print("gr: " .. table.concat(t, " "))
end

function OVGameClient.init() end

function OVGameClient.update(gameTime)
  updates = updates + 1
  local frame = CS_GetFrameCount()
  if updates == 10 then CS_ChangeScene("yard") phase = "scene" end
  if phase == "floor" and floorAt and updates == floorAt + 2 then
    p = CS_AddActor(1, 0, 0)
    p:SetModelFile("actor/hero.bundle")
    p:SetPos(10, 4)
    p:SetMoveSpeed(3)
    npc = CS_AddActor(102, 3, 0)
    npc:SetModelFile("actor/villager.bundle")
    npc:SetPos(2, 2)
    npc:SetMoveSpeed(2)
    phase = "wait"
  end
  if phase == "wait" and p:IsActorLoaded() and npc:IsActorLoaded() then
    phase = "ready"
    say("ready", frame)
    npc:PushNormalMoveEvent(2, 10)
  end
  if phase == "ready" then
    local x, z = p:GetPos()
    say("pos", frame, x, z)
  end
  if frame == 420 then
    CS_SetTimeScale(0)
    say("timescale", frame)
  end
end

OVSceneManager = {}
function OVSceneManager.onSceneLoadStart() end
function OVSceneManager.onSceneLoadFinish()
  CS_SetCamYaw(0)
  CS_RefreshCamera()
  CS_SetCanvasEnable(0, false, true)
  if phase == "scene" then
    say("loaded", CS_GetFrameCount())
    say("changeFloor", CS_ChangeFloor("f0"))
    phase = "floor"
  end
end
function OVSceneManager.onFloorLoadFinish() floorAt = updates end

OVActorHandler = { onActorMoveEnd = function() end }
OVVoxelManager = { onChannelClosed = function() end, onFallOut = function() end }
OVActorMain = { dangerourAreaChange = function() end, onCarrierEvent = function() end,
                onJumpEvent = function() end }
OVGameManager = { onApplicationPause = function() end, onEventFromSdk = function() end,
                  onKeyboardMove = function() end, onKeyboardStop = function() end,
                  onJoystick = function() end }
function OVGameClient.onAppQuit() end
UIManager = { onDlgShow = function() end, onDlgHide = function() end, onUIObjectEvent = function() end,
              onClickEmpty = function() end, onScreenClick = function() end }
