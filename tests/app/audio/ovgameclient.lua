-- Start script of the audio run: changes to the demo's yard (its music is "scenebgmusic"), then
-- plays sounds and music through the sound globals and prints "au: <game time> <what> <values>";
-- shows the joystick dialog and prints the stick's notices.

OVGameClient = {}
local now = 0

local function say(what, ...)
  local t = {}
  for i = 1, select('#', ...) do t[#t + 1] = tostring(select(i, ...)) end
  print(string.format("au: %d %.3f %s %s", CS_GetFrameCount(), now, what, table.concat(t, " ")))
end

local loaded = nil
local steps = {}
local music = 0
local watching = false

function OVGameClient.init()
  CS_GetUIDlg("uijoystick"):SetShow(true)
end

local function at(t, fn) steps[#steps + 1] = { t = t, fn = fn } end

function OVGameClient.update(gameTime)
  now = gameTime
  if not loaded then
    if not OVGameClient.changed then
      OVGameClient.changed = true
      CS_SyncSceneState(3)  -- a game scene: the rig camera (and its music) stays on
      CS_ChangeScene("yard")
    end
    return
  end
  for i = #steps, 1, -1 do
    local s = steps[i]
    if now - loaded >= s.t then
      table.remove(steps, i)
      s.fn()
    end
  end
  if watching then say("musicname", tostring(CS_GetSoundName(music))) end
end
function OVGameClient.onAppQuit() end

OVGameManager = { onApplicationPause = function() end, onEventFromSdk = function() end }
OVAudioManager = {}
function OVAudioManager.onSoundFinishCallback(id) say("finish", id) end

uijoystick = uijoystick or {}
function uijoystick.onDrag() say("onDrag", tostring(CS_IsJoystickWork())) end
function uijoystick.onPointerUp()
  local x, z = CS_GetJoystickMoveDir()
  say("onPointerUp", x, z)
end

OVSceneManager = OVSceneManager or {}
function OVSceneManager.onSceneLoadStart() end
function OVSceneManager.onSceneLoadFinish()
  loaded = now
  say("loaded")
  at(0.5, function()
    say("play", CS_PlaySound("audio/a.bundle", true), CS_PlaySound("audio/a.bundle", true),
        CS_PlaySound("audio/a.bundle", true))
    say("fourth", CS_PlaySound("audio/a.bundle", true))
    say("name1", tostring(CS_GetSoundName(1)))
    CS_StopSound(2)
    say("stopped", 2)
  end)
  at(3, function()
    CS_SetSoundOn(false)
    say("soundoff", CS_PlaySound("audio/a.bundle", true), tostring(CS_GetSoundOn()))
    CS_SetSoundOn(true)
    music = CS_PlayMusic("audio/m.bundle")
    say("music", music)
  end)
  at(10, function()
    CS_StopSound(music)
    say("musicstop", music)
    watching = true
  end)
  at(15, function() watching = false end)
end
