-- Start script of the floor-objects run: changes to the works yard, asks about door channel 11
-- before the floor loads, picks floor f0, then adds the local player at (5, 5), NPC 103 on the
-- door's cells, NPC 104 and light NPC 105, and drives the floor's objects through the voxel
-- globals: the door closed, the nearest moveable lifted and put down, the lift started with the
-- player aboard, an NPC set on the lift, the lift's clip set to 3 s, the player sent under the
-- roof. Every line is printed as "fo: <text>"; whole numbers as such, others with four decimals.

OVGameClient = {}
local updates = 0
local floorAt = nil
local phase = "boot"
local p, light, npc, ready
local y0

local function say(...)
  local t = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    if type(v) == "number" and v == math.floor(v) and math.abs(v) < 1e9 then
      t[#t + 1] = string.format("%d", v)
    elseif type(v) == "number" then
      t[#t + 1] = string.format("%.4f", v)
    else
      t[#t + 1] = tostring(v)
    end
  end
  print("fo: " .. table.concat(t, " "))
end

function OVGameClient.init() end

function OVGameClient.update(gameTime)
  updates = updates + 1
  if updates == 10 then
    say("open before load", CS_IsChannelOpen(11))
    CS_ChangeScene("works")
    phase = "scene"
  end
  if phase == "floor" and floorAt and updates == floorAt + 2 then
    p = CS_AddActor(1, 0, 0)
    p:SetModelFile("actor/hero.bundle")
    p:SetPos(5, 5)
    local n = CS_AddActor(103, 3, 0)
    n:SetPos(9, 1.5)
    npc = CS_AddActor(104, 3, 0)
    npc:SetPos(1, 1)
    light = CS_AddActorLight(105, 1, 0)
    light:SetPos(6, 6)
    phase = "wait"
  end
  if phase == "wait" and p:IsActorLoaded() then
    phase = "ready"
    ready = updates
    say("ready", CS_GetFrameCount())
  end
  if phase ~= "ready" then return end
  local k = updates - ready
  if k == 1 then
    say("nearest", CS_GetNearestMoveable(5))
    say("raise 21", p:CS_RaiseObject(21))
    say("put down mask 3", p:CS_PutDownObject(2.2, 2.2))
    say("put down mask 1", p:CS_PutDownObject(3.2, 3.4))
    say("light raise 22", light:CS_RaiseObject(22))
    say("walkable open", CS_IsWalkablePosition(9, 1.5))
    CS_ChannelSetOpen(11, false)
    say("open after close", CS_IsChannelOpen(11))
    say("walkable closed", CS_IsWalkablePosition(9, 1.5), CS_IsWalkablePosition(8.2, 1.2))
  elseif k == 3 then
    p:SetPos(13, 13)
  elseif k == 8 then
    say("on carrier", p:IsOnCarrier())
    CS_CarrierSetOpen(31, true)
  elseif k == 9 then
    y0 = p:GetPosY()
  elseif k == 73 then
    say("rise per second", (p:GetPosY() - y0) / 2)
    local a = npc
    CS_SetActorOnCarrier(104, 99)
    say("npc after 99", a:GetPos())
    CS_SetActorOnCarrier(104, 31)
    say("npc after 31", a:GetPos())
    CS_CarrierSetOpen(31, false)
    CS_CarrierSetTime(31, 3)
    say("set time", CS_GetFrameCount())
  elseif k == 76 then
    p:SetPos(3, 11)
    say("under roof", CS_GetFrameCount())
  end
end

OVActorHandler = { onActorMoveEnd = function() end }
OVVoxelManager = {}
function OVVoxelManager.onChannelClosed(id, code) say("channel closed", id, code) end
function OVVoxelManager.onFallOut(id) end
OVActorMain = { dangerourAreaChange = function() end, onJumpEvent = function() end,
                onCarrierEvent = function(on, id, dock) say("carrier event", on, id, dock) end }

OVSceneManager = {}
function OVSceneManager.onSceneLoadStart() end
function OVSceneManager.onSceneLoadFinish()
  if phase == "scene" then
    CS_SetCamYaw(0)
    CS_RefreshCamera()
    CS_SetCanvasEnable(0, false, true)
    say("changeFloor", CS_ChangeFloor("f0"))
    say("open while loading", CS_IsChannelOpen(11))
    phase = "floor"
  end
end
function OVSceneManager.onFloorLoadFinish() floorAt = updates end

function OVGameClient.onAppQuit() end
OVGameManager = { onApplicationPause = function() end, onEventFromSdk = function() end,
                  onKeyboardMove = function() end, onKeyboardStop = function() end,
                  onJoystick = function() end }
UIManager = { onDlgShow = function() end, onDlgHide = function() end, onUIObjectEvent = function() end,
              onClickEmpty = function() end, onScreenClick = function() end }
