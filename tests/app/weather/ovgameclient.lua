-- Start script of the weather run: at the low graphic level it loads the demo's yard (its floor
-- f0), adds the local player, and at fixed frames changes the weather (an instant light
-- rain, then a 2 s change to sunshine), ramps and clears the dark mode, asks the player's path,
-- jumps under a gravity of 20, ramps the dark mode again into a scene change and quits. Every step
-- prints one "wx:" line with the frame.

OVGameClient = {}
local player
local phase = "idle"

local function say(...)
  local t = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    if type(v) == 'number' and v ~= math.floor(v) then v = string.format('%.3f', v) end
    t[#t + 1] = tostring(v)
  end
  print("wx: " .. table.concat(t, " "))
end

function OVGameClient.init() CS_SetMaxSkillEffectCount(4) end

local steps = {
  [200] = function()
    -- Light rain at once: grey 0.5, fog (0.2, 0.3, 0.4) from 10 to 50, a red player light.
    CS_ChangeWeather(1, 0, 0.5, 0.5, 0.5, 0.2, 0.3, 0.4, 10, 50, 1, 0, 0, 0, 0, 1)
    CS_DumpCurrentEffect()
  end,
  [260] = function()
    -- Sunshine over 2 s: white, fog (0.6, 0.7, 0.8) from 30 to 90, a blue player light.
    CS_ChangeWeather(0, 2, 1, 1, 1, 0.6, 0.7, 0.8, 30, 90, 0, 0, 1, 0, 0, 0)
  end,
  [261] = function() CS_DumpCurrentEffect() end,
  [340] = function() CS_SetSceneDarkModeOpen(true) end,
  [400] = function() CS_ClearSceneDarkMode() end,
  [410] = function() say("navpoint", select('#', CS_GetNextNavPathPoint(0))) end,
  [420] = function()
    CS_SetGravity(20)
    if player.CS_NetJump then player:CS_NetJump(2) else say("netjump absent") end
  end,
  [500] = function() CS_SetSceneDarkModeOpen(true) end,
  [504] = function() CS_ChangeScene("plain") end,
  [560] = function() CS_QuitGame() end,
}

function OVGameClient.update(gameTime)
  local frame = CS_GetFrameCount()
  if phase == "idle" then
    say("start", frame)
    CS_SetSceneGraphic(1)
    CS_ChangeScene("yard")
    phase = "loading"
  elseif phase == "floor" then
    player = CS_AddActor(1, 0, 0)
    player:SetModelFile("actor/hero.bundle")
    player:SetPos(2.25, 2.25)
    phase = "ready"
  end
  local step = steps[frame]
  if step then
    say("step", frame)
    step()
  end
end

function OVGameClient.onAppQuit(gameTime) say("quit", CS_GetFrameCount()) end

OVSceneManager = {}
function OVSceneManager.onSceneLoadStart() end
function OVSceneManager.onSceneLoadFinish()
  say("loaded", CS_GetSceneName(), CS_GetFrameCount())
  if CS_GetSceneName() == "yard" then CS_ChangeFloor("f0") end
end
function OVSceneManager.onFloorLoadFinish() if phase == "loading" then phase = "floor" end end

OVActorHandler = { onActorMoveEnd = function() end }
OVActorMain = {
  onJumpEvent = function(up, kind, fall) say("jump", up, kind, CS_GetFrameCount()) end,
  dangerourAreaChange = function() end,
  onCarrierEvent = function() end,
  onDropToBottom = function() end,
}
OVGameManager = {}
function OVGameManager.onApplicationPause(paused) end
function OVGameManager.onEventFromSdk(text) end
