-- Start script of the ground run in the demo's yard: changes to the yard, picks floor f0, then
-- walks three NPCs: 101 (no model) one unit at speed 2; 102 (the villager model, so an agent)
-- along the mesh around the long wall (x 3-4, z 4-14); 103 (the villager) through the closed
-- gate (x 10-12, z 19-19.5). Every line is printed as "gr: <text>".

OVGameClient = {}
local updates = 0
local floorAt = nil
local phase = "boot"
local a, b, c
local seen = {}

local function say(...)
  local t = {}
  for i = 1, select('#', ...) do t[#t + 1] = tostring((select(i, ...))) end
  print("gr: " .. table.concat(t, " "))
end

local function near(h, x, z)
  local px, pz = h:GetPos()
  return math.abs(px - x) < 1e-4 and math.abs(pz - z) < 1e-4
end

function OVGameClient.init() end

function OVGameClient.update(gameTime)
  updates = updates + 1
  if updates == 10 then CS_ChangeScene("yard") phase = "scene" end
  if phase == "floor" and floorAt and updates == floorAt + 2 then
    a = CS_AddActor(101, 3, 0)
    a:SetPos(1, 1)
    a:SetMoveSpeed(2)
    a:PushNormalMoveEvent(2, 1)
    say("push 101", updates)
    b = CS_AddActor(102, 3, 0)
    b:SetModelFile("actor/villager.bundle")
    b:SetPos(2, 9)
    b:SetMoveSpeed(3)
    c = CS_AddActor(103, 3, 0)
    c:SetModelFile("actor/villager.bundle")
    c:SetPos(11, 18)
    c:SetMoveSpeed(2)
    phase = "walk"
  end
  if phase == "walk" or phase == "path" then
    if not seen[101] and near(a, 2, 1) then seen[101] = updates say("at target 101", updates) end
    if phase == "walk" and b:IsActorLoaded() and c:IsActorLoaded() then
      say("findpath 102", CS_FindPath(102, 6, 9))
      c:PushNormalMoveEvent(11, 21)
      phase = "path"
    end
    if phase == "path" then
      local x, z = b:GetPos()
      -- Around the wall: the walk never crosses x 3 to 4 between z 4 and 14.
      if x > 3.2 and x < 3.8 and z > 4.2 and z < 13.8 and not seen.wall then seen.wall = true say("through the wall", x, z) end
      if not seen[102] and near(b, 6, 9) then seen[102] = updates say("at target 102", updates) end
    end
  end
end

OVActorHandler = {}
function OVActorHandler.onActorMoveEnd(kind, id) say("end", kind, id, updates) end
OVVoxelManager = {}
function OVVoxelManager.onChannelClosed(id, code) say("channel", id, code) end
function OVVoxelManager.onFallOut(id) say("fallout", id) end

OVSceneManager = {}
function OVSceneManager.onSceneLoadStart() end
function OVSceneManager.onSceneLoadFinish()
  if phase == "scene" then say("changeFloor", CS_ChangeFloor("f0")) phase = "floor" end
end
function OVSceneManager.onFloorLoadFinish() floorAt = updates say("floor", updates) end

function OVGameClient.onAppQuit() end
OVGameManager = { onApplicationPause = function() end, onEventFromSdk = function() end }
UIManager = { onDlgShow = function() end, onDlgHide = function() end, onUIObjectEvent = function() end }
