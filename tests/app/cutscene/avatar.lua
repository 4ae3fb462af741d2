-- Start script of the avatar-part cutscene run: plays "gear" (an NPC dressed in a sword, the
-- sword's own group, a camera, a shadow-projector template) to its end, then "lost" (the same
-- NPC with a clip it does not have) which never finishes binding. Every callback prints
-- "csa: <n> <frame> <name> <arguments>".

OVGameClient = {}
local updates = 0
local stoppedAt = nil
local said = 0
local function say(...)
  said = said + 1
  local t = {}
  for i = 1, select('#', ...) do t[#t + 1] = tostring((select(i, ...))) end
  print("csa: " .. said .. " " .. CS_GetFrameCount() .. " " .. table.concat(t, " "))
end

function OVGameClient.init() end
function OVGameClient.update(gameTime)
  updates = updates + 1
  if updates == 30 then say("play gear") CS_PlayCutScene("gear") end
  if stoppedAt and updates == stoppedAt + 10 then say("play lost") CS_PlayCutScene("lost") end
end
function OVGameClient.onAppQuit() end
OVGameManager = { onApplicationPause = function() end, onEventFromSdk = function() end }
UIManager = { onDlgShow = function() end, onDlgHide = function() end, onUIObjectEvent = function() end }
uiperformance = { isNeedHideUIByConfigParam = function() return false end }
OVSceneManager = { playMusic = function() end }

local added = {}
OVCutSceneManager = {}
function OVCutSceneManager.startBindObject() end
function OVCutSceneManager.addNpc(csv, index)
  local h = CS_AddCutSceneActor(index, 3)
  if h == nil then return false end
  added[index] = true
  h:SetModelFile("actor/skel.bundle")
  h:ChangeAvatar(0, "avatar/sword.bundle", 1)
  say("addNpc", csv, index)
  return true
end
function OVCutSceneManager.onTimelinePlayed(name) say("onTimelinePlayed", name) end
function OVCutSceneManager.onTimelineFadingOut() say("onTimelineFadingOut") end
function OVCutSceneManager.onTimelineStopped()
  say("onTimelineStopped")
  stoppedAt = updates
end
function OVCutSceneManager.removeAll()
  say("removeAll")
  for index, _ in pairs(added) do CS_RemoveCutSceneActor(index) end
  added = {}
end
