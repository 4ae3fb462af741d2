-- Start script of the refusals run: changes to each scene in turn, five frames after the one
-- before finished loading, and says "done" twenty frames after the last finished (its agent
-- stepping on whatever mesh there is by then). Every line is printed as "rf: <text>".

OVGameClient = {}
local scenes = {"thin", "fine", "far"}
local updates = 0
local index = 1
local finishedAt = 5  -- the first change at frame 10
local lastAt = nil

local function say(...)
  local t = {}
  for i = 1, select('#', ...) do t[#t + 1] = tostring((select(i, ...))) end
  print("rf: " .. table.concat(t, " "))
end

function OVGameClient.init() end

function OVGameClient.update(gameTime)
  updates = updates + 1
  if finishedAt and updates == finishedAt + 5 and scenes[index] then
    say("change", scenes[index])
    CS_ChangeScene(scenes[index])
    index = index + 1
    finishedAt = nil
  end
  if lastAt and updates == lastAt + 20 then say("done", CS_GetSceneName()) end
end

OVSceneManager = {}
function OVSceneManager.onSceneLoadStart() end
function OVSceneManager.onSceneLoadFinish()
  say("loaded", CS_GetSceneName())
  finishedAt = updates
  if index > #scenes then lastAt = updates end
end
function OVSceneManager.onFloorLoadFinish() end

function OVGameClient.onAppQuit() end
OVGameManager = { onApplicationPause = function() end, onEventFromSdk = function() end }
UIManager = { onDlgShow = function() end, onDlgHide = function() end, onUIObjectEvent = function() end }
