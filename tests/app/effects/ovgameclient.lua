-- Start script of the effects run: the configuration table comes from the XML file (the
-- binary one is broken), the local player is added, the count limit refuses the third play,
-- a forced ground play passes it, an effect of Life 1 leaves after about a second, and level 2
-- empties the live table. Every answer is printed as one "effects:" line.

OVGameClient = {}

local function show(name, ...)
    local out = {}
    for i = 1, select('#', ...) do out[#out + 1] = tostring(select(i, ...)) end
    print("effects: " .. name .. " " .. table.concat(out, ","))
end

function OVGameClient.init()
    local count = CS_GetEffectConfigDataCount()
    show("count", count)
    local ids = {}
    for i = -1, count do ids[#ids + 1] = CS_PlayEffectByConfigDataIndex(i) end
    show("ids", unpack(ids))
    show("player", type(CS_AddActor(7, 0, 0)))
    CS_SetMaxSkillEffectCount(2)
    show("plays", CS_PlayEffect(501, 1, 2, 3, 1), CS_PlayEffect(501, 1, 2, 3, 1), CS_PlayEffect(501, 1, 2, 3, 1))
    show("ground", CS_PlayEffectOnGround(502, 4, 5, 1, true, 90))
    show("life", CS_GetEffectLife(3), CS_IsLoopEffect(1), CS_IsLoopEffect(3))
    CS_DumpCurrentEffect()
    OVGameClient.phase = 0
end

function OVGameClient.update(gameTime)
    if OVGameClient.phase == nil then return end
    if OVGameClient.start == nil then OVGameClient.start = gameTime end
    local age = gameTime - OVGameClient.start
    if OVGameClient.phase == 0 and age > 0.5 then
        OVGameClient.phase = 1
        show("at half a second", CS_GetEffectLife(3))
    elseif OVGameClient.phase == 1 and age > 1.5 then
        OVGameClient.phase = 2
        show("after a second and a half", CS_GetEffectLife(3))
        -- (The log writes a line repeated soon after as a count: new positions make new lines.)
        CS_SetEffectPos(1, 6, 7)
        CS_SetEffectPos(2, 8, 9)
        CS_DumpCurrentEffect()
        CS_SetEffectLevel(2)
        CS_DumpCurrentEffect()
        show("after level 2", CS_PlayEffect(501, 1, 2, 3, 1), CS_PlayEffectOnGround(501, 0, 0, 1, true, 0))
    end
end

function OVGameClient.onAppQuit(gameTime) end

OVGameManager = {}
function OVGameManager.onApplicationPause(paused) end
function OVGameManager.onEventFromSdk(text) end
