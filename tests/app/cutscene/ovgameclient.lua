-- Start script of the cutscene run: plays a cutscene whose group has no configuration, then a
-- full cutscene through the script API, pausing and resuming it, then plays it again and seeks.
-- Every callback prints "cs: <n> <name> <arguments>".

OVGameClient = {}
local updates = 0
local playedAt, stoppedAt, plays = nil, nil, 0

-- Each line is numbered: the log folds repeated lines, and these must all be counted.
local said = 0
local function say(...)
  said = said + 1
  local t = {}
  for i = 1, select('#', ...) do t[#t + 1] = tostring((select(i, ...))) end
  print("cs: " .. said .. " " .. table.concat(t, " "))
end

function OVGameClient.init()
  CS_GetUIDlg("uicsqte"):Preload()
end

function OVGameClient.update(gameTime)
  updates = updates + 1
  if updates == 30 then say("play broken") CS_PlayCutScene("broken") end
  if updates == 40 then say("play t") CS_PlayCutScene("t") end
  if playedAt and plays == 1 then
    if updates == playedAt + 20 then say("pause") CS_PauseCutScene() end
    if updates == playedAt + 30 then say("resume") CS_ResumeCutScene() end
  end
  if playedAt and plays == 2 and updates == playedAt + 1 then say("seek 2.9") CS_SetCutSceneTimePoint(2.9) end
  if stoppedAt and plays == 1 and updates == stoppedAt + 10 then say("play t again") CS_PlayCutScene("t") end
end

function OVGameClient.onAppQuit() end
OVGameManager = { onApplicationPause = function() end, onEventFromSdk = function() end }
UIManager = { onDlgShow = function() end, onDlgHide = function() end, onUIObjectEvent = function() end }
uicsqte = { onDlgState = function() end, onDlgShow = function() end, onInit = function() end, onShow = function() end }

OVCutSceneManager = {}
for _, n in ipairs({"startBindObject", "onTimelineResumed", "onTimelinePaused", "onTimelineFadingOut",
                    "onGameUIBehaviourPlay", "onGameUIBehaviourPause"}) do
  OVCutSceneManager[n] = function(...) say(n, ...) end
end
function OVCutSceneManager.onTimelinePlayed(name)
  say("onTimelinePlayed", name)
  plays = plays + 1
  playedAt = updates
end
function OVCutSceneManager.onTimelineStopped()
  say("onTimelineStopped")
  stoppedAt = updates
end
function OVCutSceneManager.removeAll() say("removeAll") end
function OVCutSceneManager.preloadUI(name) say("preloadUI", name) CS_GetUIDlg(name):Preload() end
OVSceneManager = { playMusic = function(...) say("playMusic", ...) end }
uiperformance = { isNeedHideUIByConfigParam = function() return false end }
