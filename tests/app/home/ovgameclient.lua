-- Start script of the home-editing run: places pieces before and after the floor loads, selects
-- one, turns it, shows the edit area for the input script's tap and removes the piece again.
-- "OVManor" allows every selection and judges every spot as fitting. Every line is printed as
-- "home: <n> <text>", numbered so that equal lines stay apart in the log.

OVGameClient = {}
local updates = 0
local floorAt = nil
local waitTap = nil
local said = 0

local function text(v)
  if type(v) == "number" then
    local r = math.floor(v * 10000 + 0.5) / 10000
    if r == 0 then r = 0 end
    return string.format("%.4g", r)
  end
  return tostring(v)
end
local function say(...)
  local t = {}
  for i = 1, select('#', ...) do t[#t + 1] = text((select(i, ...))) end
  said = said + 1
  print("home: " .. said .. " " .. table.concat(t, " "))
end

OVManor = {}
function OVManor.canEdit(id) say("canEdit", id) return true end
function OVManor.onNotifyEdit(id) say("onNotifyEdit", id) end
function OVManor.onCurEditObjPosChange(x, y, z) say("onCurEditObjPosChange", x, y, z) end
function OVManor.isPosFit(id, x, y, face) say("isPosFit", id, x, y, face) return true end
function OVManor.onSlip(id) say("onSlip", id) end

function OVGameClient.init() end

function OVGameClient.update()
  updates = updates + 1
  if updates == 10 then
    say("add before floor", CS_AddEditObject("c1", "voxel/chair.bundle", 3, 3, 0, false, 0, false))
    CS_ChangeScene("home")
  end
  if floorAt and updates == floorAt + 1 then
    say("add", CS_AddEditObject("c1", "voxel/chair.bundle", 5, 5, 0, false, 0, false))
    say("add unknown chunk", CS_AddEditObject("nochunk", "voxel/chair.bundle", 5, 5, 0, false, 0, false))
    say("add selected", CS_AddEditObject("c1", "voxel/chair.bundle", 3, 3, 0, true, 0, false))
  end
  if floorAt and updates == floorAt + 20 then
    say("placed", CS_GetEditObejectPos(2))
    say("turn")
    CS_SetEditObjectPos(2, 3, 3, 1)
  end
  if floorAt and updates == floorAt + 30 then
    say("turned", CS_GetEditObejectPos(2))
    say("area", CS_ShowEditArea("yard"))
    CS_SetEditMode(true)
    -- Straight above (7, 4), beyond the area's x of 2 to 6 and inside its z, so that the input
    -- script's tap at the screen's centre lands there.
    CS_SetFixedCamera(7, 10.1, 4, 90, 0, 0)
    say("ready for the tap at", updates)
    waitTap = { CS_GetEditObejectPos(2) }
  end
  if waitTap then
    local x, y, face = CS_GetEditObejectPos(2)
    if x ~= waitTap[1] or y ~= waitTap[2] then
      say("tapped", x, y, face)
      CS_RemoveEditObject(2)
      say("removed", CS_GetEditObejectPos(2))
      waitTap = nil
    end
  end
end

UIManager = {}
function UIManager.onScreenClick(x, y) say("screen click", x, y) end

OVSceneManager = {}
function OVSceneManager.onSceneLoadStart() end
function OVSceneManager.onSceneLoadFinish()
  if CS_GetSceneName() ~= "home" then return end
  -- The start-up canvas (the splash's last image) no longer takes the taps.
  CS_SetCanvasEnable(0, false, true)
  say("changeFloor", CS_ChangeFloor("f0"))
end
function OVSceneManager.onFloorLoadFinish()
  say("floor loaded")
  floorAt = updates
end
