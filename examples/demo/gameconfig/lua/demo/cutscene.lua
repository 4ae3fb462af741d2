-- The closing cutscene "yardend" (examples/demo-src/timeline/yardend.bundle): its camera group
-- widens the cutscene camera's view, its actor group brings villager 101 on stage; the scripts
-- add and remove that cutscene actor when the cutscene manager asks.

local story = require("demo.story")

local cutscene = {}

cutscene.Name = "yardend"
cutscene.StageX, cutscene.StageZ = 10.0, 6.0
cutscene.actors = {}
cutscene.state = "none"

function cutscene.play()
    cutscene.state = "loading"
    CS_PlayCutScene(cutscene.Name)
end

function cutscene.startBindObject() end

-- The actor group asks for its NPC: the cutscene's own copy of villager csv, index its slot.
function cutscene.addNpc(csv, index)
    local actor = CS_AddCutSceneActor(index, 3)
    if actor == nil then return false end
    actor:SetModelFile("actor/villager.bundle")
    -- On stage beside the player, where the monster fell.
    actor:SetPos(cutscene.StageX, cutscene.StageZ)
    cutscene.actors[index] = csv
    return true
end

function cutscene.onTimelinePlayed(name)
    cutscene.state = "playing"
    cutscene.playedFrame = CS_GetFrameCount()
    local n = 0
    for _ in pairs(cutscene.actors) do n = n + 1 end
    story.tell("cutscene", "the cutscene %s plays with %d actor and its camera", name, n)
end

function cutscene.onTimelineStopped()
    cutscene.state = "stopped"
    story.tell("cutscene end", "the cutscene %s ended after %d frames", cutscene.Name,
               CS_GetFrameCount() - (cutscene.playedFrame or CS_GetFrameCount()))
end

function cutscene.removeAll()
    for index, _ in pairs(cutscene.actors) do CS_RemoveCutSceneActor(index) end
    cutscene.actors = {}
end

function cutscene.over() return cutscene.state == "stopped" end

return cutscene
