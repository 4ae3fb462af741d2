
-- Added by the stick test: after the demo's own onInit, the skill stick gets its index and rest
-- position; its functions print "st: <frame> <name> <arguments>"; at frame 200 the bar drops.
local function say(name, ...)
  local t = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    if type(v) == "number" and v == math.floor(v) and math.abs(v) >= 1 then
      t[#t + 1] = string.format("%d", v)
    elseif type(v) == "number" then
      t[#t + 1] = string.format("%.2f", v)
    else
      t[#t + 1] = tostring(v)
    end
  end
  print("st: " .. CS_GetFrameCount() .. " " .. name .. " " .. table.concat(t, " "))
end
skilltest = {}
function skilltest.down(...) say("down", ...) end
function skilltest.drag(...) say("drag", ...) end
function skilltest.up(...) say("up", ...) end
function skilltest.cancel(...) say("cancel", ...) end

local stickInit = uidemo.onInit
function uidemo.onInit()
  stickInit()
  local dlg = CS_GetUIDlg("uidemo")
  local skill = dlg:GetUIObject("skill")
  skill:SetSkillIndex(7)
  skill:SetInitialStickPos(0, 0)
  say("ready")
end

local stickUpdate = OVGameClient.update
function OVGameClient.update(...)
  if stickUpdate then stickUpdate(...) end
  if CS_GetFrameCount() == 200 then
    CS_GetUIDlg("uidemo"):GetUIObject("hp"):SetSliderValue(0.6)
    say("slider", 0.6)
  end
end
