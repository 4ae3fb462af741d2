-- Start script of the action run in the demo's yard on its floor f0 (raised to height 1): an NPC
-- takes two hurts with hit points 1.0 and 0.2 and a miss; the local player flies 3 s, jumps as
-- the server announces a roll, then intones a skill whose held effect loops and ends it with a
-- reply. Every callback and reading is printed as "act: <what> <values>" with the game time.

OVGameClient = {}
local updates = 0
local now = 0
local function say(...)
  local t = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    if type(v) == 'number' and v ~= math.floor(v) then v = string.format('%.3f', v) end
    t[#t + 1] = tostring(v)
  end
  print("act: " .. table.concat(t, " "))
end

local phase = "idle"
local player, npc
local flyStart, flyAsked, singAt

function OVGameClient.init()
  CS_SetMaxSkillEffectCount(4)
  say("effects", CS_GetEffectConfigDataCount())
end

local function hurt(value, hurtType, hitPoint)
  -- attacker 1, no skill, target 2, value, kind, hp, fly text 1, can be hit, no knock, hit point,
  -- effect shown, no shake.
  npc:PushHurtEvent(1, 0, 2, value, hurtType, 1000, 1, true, 0, 0, 0, false, hitPoint, true, 0, false, nil, 0, 0,
                    0, 0, 0, 0, 0, 0, 0, 0)
end

local function sing()
  -- Skill 7: held clip "run" (looping), caster effect 501 (looping), end clip "attack".
  CS_RefreshSkillCsvByEventIntonateSkill(7, false, 0, 0, "run", false, 501, 0, 0, false, false, false, nil, "attack",
                                         0, true, false, 1, 1, 0, nil, nil)
  player:PushSkillSingingStartEvent(7, 0, 0, 3, 3, 5, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1)
  singAt = now
  phase = "singing"
end

function OVGameClient.update(gameTime)
  updates = updates + 1
  now = gameTime
  if updates == 5 then CS_ChangeScene("yard") phase = "yard" end
  if phase == "floor" then
    player = CS_AddActor(1, 0, 0)
    player:SetModelFile("actor/hero.bundle")
    player:SetPos(2.25, 2.25)
    npc = CS_AddActor(2, 3, 0)
    npc:SetPos(5.25, 5.25)
    phase = "loading"
  elseif phase == "loading" and player:IsActorLoaded() then
    say("start", now)
    hurt(100, 1, 1.0)
    hurt(20, 1, 0.2)
    hurt(7, 3, 0)
    player:CS_PushSpecialMoveEvent(0, 6.25, 2.25, 0, 2, 3, nil, nil, nil, nil, 0, 0)
    flyAsked = now
    phase = "flying"
  elseif phase == "flying" and flyStart and now - flyStart >= 1.5 and not flyMid then
    flyMid = true
    -- The line from (2.25, 1) to (6.25, 1) is at height 1 all the way.
    say("fly mid", now - flyStart, player:GetPosY() - 1)
  elseif phase == "landed" then
    if player.CS_NetJump then
      player:CS_NetJump(2)
      phase = "jumping"
    else
      say("netjump absent")
      sing()
    end
  elseif phase == "singing" and now - singAt >= 0.5 then
    CS_DumpCurrentEffect()
    player:PushSkillSingingEndEvent(7, 0)
    phase = "replied"
  elseif phase == "replied" then
    say("reply", now, "end playing", player:IsPlayingAnimation("attack"), "keep playing", player:IsPlayingAnimation("run"))
    CS_DumpCurrentEffect()
    phase = "done"
  end
end

OVSceneManager = {}
function OVSceneManager.onSceneLoadStart() end
function OVSceneManager.onSceneLoadFinish()
  if phase == "yard" then CS_ChangeFloor("f0") end
end
function OVSceneManager.onFloorLoadFinish() if phase == "yard" then phase = "floor" end end

OVSkillManager = {
  postProcessHurtEvent = function(target, value, ...) say("post", target, value, now) end,
  pushTargetMoveEvent = function() end,
}
uiactornumber = {
  addPopupNumberHurt = function(flyText, kind, value, ...) say("num", kind, value, now) end,
}
OVActorMain = {
  onStartSpecialMove = function() flyStart = now say("flyStart", now) end,
  onEndSpecialMove = function(kind)
    say("flyEnd", kind, now)
    if phase == "flying" then phase = "landed" end
  end,
  onJumpEvent = function(up, kind, fall)
    say("jump", up, kind, fall and string.format('%.3f', fall) or "nil", now)
    if up == false and phase == "jumping" then sing() end
  end,
  dangerourAreaChange = function() end,
  onDropToBottom = function(id) say("drop", id) end,
}
