-- Start script of the stick run in the demo's yard: changes to the yard at yaw 0, picks floor f0,
-- adds the local player with the hero model at (2, 2) and prints its position every frame once its model is
-- there, as "st: pos <frame> <x> <z>". The input script holds W for a while.

OVGameClient = {}
local updates = 0
local floorAt = nil
local phase = "boot"
local p

local function say(...)
  local t = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    t[#t + 1] = type(v) == "number" and string.format("%.4f", v) or tostring(v)
  end
  print("st: " .. table.concat(t, " "))
end

function OVGameClient.init() end

function OVGameClient.update(gameTime)
  updates = updates + 1
  if updates == 10 then CS_ChangeScene("yard") phase = "scene" end
  if phase == "floor" and floorAt and updates == floorAt + 2 then
    p = CS_AddActor(1, 0, 0)
    p:SetModelFile("actor/hero.bundle")
    p:SetPos(2, 2)
    p:SetMoveSpeed(3)
    phase = "wait"
  end
  if phase == "wait" and p:IsActorLoaded() then phase = "ready" say("ready", CS_GetFrameCount()) end
  if phase == "ready" then
    local x, z = p:GetPos()
    say("pos", CS_GetFrameCount(), x, z)
  end
end

OVSceneManager = {}
function OVSceneManager.onSceneLoadStart() end
function OVSceneManager.onSceneLoadFinish()
  CS_SetCamYaw(0)
  CS_RefreshCamera()
  CS_SetCanvasEnable(0, false, true)
  if phase == "scene" then say("changeFloor", CS_ChangeFloor("f0")) phase = "floor" end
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
