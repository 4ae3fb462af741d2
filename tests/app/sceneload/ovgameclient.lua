-- Start script of the scene-load run: changes to the town, picks floor f0 and asks the ground,
-- then asks for the town again (nothing) and for a scene with no bundle (stuck at 0.65).
-- Every line is printed as "sl: <n> <text>".

OVGameClient = {}
local updates = 0
local said = 0
local function say(...)
  said = said + 1
  local t = {}
  for i = 1, select('#', ...) do t[#t + 1] = tostring((select(i, ...))) end
  print("sl: " .. said .. " " .. table.concat(t, " "))
end

local lastProgress = -1
local phase = "idle"
local floorLoadedAt = nil

function OVGameClient.init() end

function OVGameClient.update(gameTime)
  updates = updates + 1
  local p = CS_GetSceneLoadingProgress()
  if p ~= lastProgress then say("progress", string.format("%.2f", p)) lastProgress = p end
  if updates == 10 then say("change town") CS_ChangeScene("town") phase = "town" end
  if phase == "floor" and floorLoadedAt and updates == floorLoadedAt + 1 then
    say("floorLoaded", CS_IsFloorLoaded(), CS_GetFloorName())
    say("changeFloor nope", CS_ChangeFloor("nope"), CS_GetFloorName(), CS_GetTerrainY(3, 3))
    say("terrainY flat", CS_GetTerrainY(3, 3))
    say("terrainY slope", string.format("%.2f", CS_GetTerrainY(1.4, 1.25)))
    say("terrainY out", CS_GetTerrainY(-1, -1))
    say("safe 65", CS_IsPosSafe(4.25, 4.25), "safe 97", CS_IsPosSafe(4.75, 4.25))
    say("danger mask", CS_IsMaskByPos(5.25, 4.25, 0x11))
    say("walkablePos", CS_TryGetWalkablePos(0.25, 3.25, 3.75, 3.25))
    say("path island", CS_IsWalkablePath(5, 5, 7, 9), "path gap", CS_IsWalkablePath(5, 5, 11, 5))
    say("editArea", CS_ShowEditArea("garden"))
    say("change town again") CS_ChangeScene("town")
    phase = "again"
  end
  if phase == "again" and updates == floorLoadedAt + 5 then
    say("still", CS_GetSceneName(), CS_IsFloorLoaded())
    say("change nowhere") CS_ChangeScene("nowhere")
    phase = "nowhere"
  end
end

OVSceneManager = {}
function OVSceneManager.onSceneLoadStart() say("onSceneLoadStart", string.format("%.2f", CS_GetSceneLoadingProgress())) end
function OVSceneManager.onSceneLoadFinish()
  say("onSceneLoadFinish", string.format("%.2f", CS_GetSceneLoadingProgress()), CS_GetSceneName())
  if phase == "town" then
    say("changeFloor f0", CS_ChangeFloor("f0"), "assetLoading", CS_IsAssetLoading(), "floorLoaded", CS_IsFloorLoaded())
    phase = "floor"
  end
end
function OVSceneManager.onFloorLoadFinish()
  say("onFloorLoadFinish")
  floorLoadedAt = updates
end

function OVGameClient.onAppQuit() end
OVGameManager = { onApplicationPause = function() end, onEventFromSdk = function() end }
UIManager = { onDlgShow = function() end, onDlgHide = function() end, onUIObjectEvent = function() end }
