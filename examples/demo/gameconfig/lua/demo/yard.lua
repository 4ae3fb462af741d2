-- The yard and who lives in it: loads the scene "yard" and its floor f0, places the local
-- player, sends the two villagers along their paths and back, and lets the monster come up.
-- Positions are the yard's units (x east, z north); the scene's sources are in
-- examples/demo-src/scene/yard.bundle and examples/demo-src/voxel/mapdata_f0.bundle.

local story = require("demo.story")

local yard = {}

yard.PlayerId = 1
yard.MonsterId = 201
yard.player = nil
yard.monster = nil
yard.villagers = {}

-- kind: 0 the local player, 2 a monster, 3 an NPC (CS_AddActor).
local KindPlayer, KindMonster, KindNpc = 0, 2, 3

-- The villagers' paths: from A to B and back to A. 101 walks around the south end of the long
-- wall (x 3 to 4, z 4 to 14), 102 across the east of the yard.
local paths = {
    {id = 101, from = {6.0, 2.0}, to = {1.5, 10.0}},
    {id = 102, from = {16.0, 3.0}, to = {20.0, 15.0}},
}
local playerStart = {5.5, 5.0}
local monsterStart, monsterStop = {9.0, 14.0}, {9.0, 6.5}

function yard.load()
    CS_ChangeScene("yard")
end

function yard.onSceneLoadFinish()
    if CS_GetSceneName() ~= "yard" then return end
    -- The camera looks north (yaw 0): W walks the player along +z, D along +x.
    CS_SetCamYaw(0)
    CS_RefreshCamera()
    CS_ChangeFloor("f0")
end

local function add(id, kind, model, x, z, speed)
    local actor = CS_AddActor(id, kind, 0)
    actor:SetModelFile(model)
    actor:SetPos(x, z)
    actor:SetMoveSpeed(speed)
    return actor
end

function yard.onFloorLoadFinish()
    if not CS_IsFloorLoaded() or CS_GetFloorName() ~= "f0" then story.fail("the floor f0 did not load") end
    -- The floor map marks the long wall's cells (mask 128) and the gate's (a channel, 8).
    story.tell("yard", "the yard is loaded: scene %s, floor %s, ground at height %.1f, long wall %s, gate %s",
               CS_GetSceneName(), CS_GetFloorName(), CS_GetTerrainY(9, 1.5),
               CS_IsMaskByPos(3.75, 8.0, 128) and "blocks" or "missing",
               CS_IsMaskByPos(11.0, 19.25, 8) and "is a channel" or "missing")
    yard.floorReady = true
end

local function allLoaded()
    if not (yard.player and yard.player:IsActorLoaded() and yard.monster:IsActorLoaded()) then return false end
    for _, v in pairs(yard.villagers) do
        if not v.actor:IsActorLoaded() then return false end
    end
    return true
end

-- The actors come in the update after the floor's: the floor's own step (every actor put back
-- on the ground) is over by then.
local function populate()
    yard.player = add(yard.PlayerId, KindPlayer, "actor/hero.bundle", playerStart[1], playerStart[2], 3)
    for _, p in ipairs(paths) do
        local v = add(p.id, KindNpc, "actor/villager.bundle", p.from[1], p.from[2], 2)
        yard.villagers[p.id] = {actor = v, path = p, leg = "wait"}
    end
    yard.monster = add(yard.MonsterId, KindMonster, "actor/monster.bundle", monsterStart[1], monsterStart[2], 2.5)
    -- A monster that shows its hurt clip, fades out when dead and is then handed back to the
    -- scripts (OVActorManager.destroyActor). Its block size is 0: a blocking monster carves the
    -- nav mesh polygons under it, and the yard's built mesh has large ones.
    yard.monster:RefreshActorMonsterParams(0, false, "", 0, true, true, 2.4, true, true, false, "idle", 0, 1, false,
                                           true, "", "", 1.2, false, 0, "", "", nil, false, false, 0, 0, "")
    yard.monsterLeg = "wait"
end

-- Every script update once the floor is there.
function yard.update()
    if yard.floorReady and not yard.player then populate() end
    if not yard.player or story.told("player") or not allLoaded() then return end
    do
        local x, y, z = story.where(yard.player)
        story.tell("player", "the local player %d stands at %s, the camera on it", yard.PlayerId, story.point(x, y, z))
        -- The nav mesh was built from the scene's box colliders: villager 101's way to its turn
        -- goes round the south end of the long wall.
        story.tell("navmesh", "the nav mesh finds villager 101 a way round the long wall: %s",
                   tostring(CS_FindPath(101, paths[1].to[1], paths[1].to[2])))
        for id, v in pairs(yard.villagers) do
            v.actor:PushNormalMoveEvent(v.path.to[1], v.path.to[2])
            v.leg = "out"
        end
        yard.monster:PushNormalMoveEvent(monsterStop[1], monsterStop[2])
        yard.monsterLeg = "coming"
    end
end

-- OVActorHandler.onActorMoveEnd: an NPC or monster ended its walk.
function yard.onActorMoveEnd(kind, id)
    local v = yard.villagers[id]
    if v then
        local p = v.path
        if v.leg == "out" then
            if not story.near(v.actor, p.to[1], p.to[2], 0.1) then story.fail("villager %d stopped short of its turn", id) end
            v.leg = "back"
            v.actor:PushNormalMoveEvent(p.from[1], p.from[2])
        elseif v.leg == "back" then
            if not story.near(v.actor, p.from[1], p.from[2], 0.1) then story.fail("villager %d stopped short of home", id) end
            v.leg = "home"
            story.tell("villager" .. id, "villager %d walked from (%.1f, %.1f) to (%.1f, %.1f) and back",
                       id, p.from[1], p.from[2], p.to[1], p.to[2])
        end
        return
    end
    if id == yard.MonsterId and yard.monsterLeg == "coming" then
        yard.monsterLeg = "here"
        local x, y, z = story.where(yard.monster)
        local px, _, pz = story.where(yard.player)
        story.tell("monster", "the monster %d came up to %s, %.1f from the player", id, story.point(x, y, z),
                   math.sqrt((x - px) ^ 2 + (z - pz) ^ 2))
    end
end

function yard.villagersHome()
    for _, v in pairs(yard.villagers) do
        if v.leg ~= "home" then return false end
    end
    return true
end

return yard
