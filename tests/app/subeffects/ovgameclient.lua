-- Start script of the sub-effect run: a delayed Stand effect on the ground and a lit one, two
-- monsters 6 apart (models without bind bones) joined by a SpaceLink and by a timed trace, and
-- the delayed effect again at quality level 2. Every answer is one "subfx:" line; frames are the
-- engine's frame count when the line is written.

OVGameClient = {}

local function show(name, ...)
    local out = {}
    for i = 1, select('#', ...) do out[#out + 1] = tostring(select(i, ...)) end
    print("subfx: " .. name .. " " .. table.concat(out, ","))
end

local actors = {}

function OVGameClient.init()
    CS_SetMaxSkillEffectCount(10)
    for id, x in pairs({[1] = 0, [2] = 6}) do
        local h = CS_AddActor(id, 2, 0)
        h:SetModelFile("actor/villager.bundle")
        h:SetPos(x, 0)
        actors[id] = h
    end
    show("delayed", CS_PlayEffect(601, 1, 2, 0, 1), CS_PlayEffect(602, -1, -2, 0, 1))
    show("play frame", CS_GetFrameCount())
    OVGameClient.phase = 0
end

function OVGameClient.update(gameTime)
    local phase = OVGameClient.phase
    if phase == nil then return end
    if phase == 0 and actors[1]:IsActorLoaded() and actors[2]:IsActorLoaded() then
        OVGameClient.phase = 1
        OVGameClient.linked = gameTime
        show("link", CS_TestEffect(1, 2, "", 603), CS_TestEffect(1, 2, "", 604))
        show("link frame", CS_GetFrameCount())
        CS_DumpCurrentEffect()
    elseif phase == 1 and gameTime - OVGameClient.linked > 0.5 then
        OVGameClient.phase = 2
        CS_DumpCurrentEffect()
    elseif phase == 2 and gameTime - OVGameClient.linked > 1.5 then
        OVGameClient.phase = 3
        CS_DumpCurrentEffect()
        CS_SetQualityLevel(2)
        show("low", CS_PlayEffect(601, 5, 5, 0, 1))
        show("low frame", CS_GetFrameCount())
    end
end

function OVGameClient.onAppQuit(gameTime) end

OVGameManager = {}
function OVGameManager.onApplicationPause(paused) end
function OVGameManager.onEventFromSdk(text) end
