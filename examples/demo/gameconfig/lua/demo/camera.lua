-- The camera and the keyboard: the camera rig follows the local player all the time (checked
-- every script update against the player's position), and the W, A, S, D keys walk the player.

local story = require("demo.story")
local yard = require("demo.yard")

local camera = {}

camera.checks, camera.misses, camera.lag = 0, 0, 0
-- The rig eases after the player: it may trail a moving player, never by more than this.
camera.MaxLag = 1.0
local caughtUp = false
local walkFrom = nil

function camera.update()
    local player = yard.player
    if not player or not player:IsActorLoaded() then return end
    local x, _, z = story.where(player)
    local ok, cx, _, cz = CS_GetCamTargetPos()
    local d = ok and math.sqrt((cx - x) ^ 2 + (cz - z) ^ 2) or math.huge
    -- Counted from the first update the rig stands on the player (it moves there in its own step).
    if not caughtUp then
        caughtUp = d < 0.05
        if not caughtUp then return end
    end
    camera.checks = camera.checks + 1
    if d > camera.MaxLag then camera.misses = camera.misses + 1 end
    if d > camera.lag then camera.lag = d end
end

function camera.report()
    if camera.checks > 0 and camera.misses == 0 then
        story.tell("camera", "the camera followed the player in all %d checks, at most %.2f behind", camera.checks,
                   camera.lag)
    else
        story.tell("camera", "the camera lost the player in %d of %d checks", camera.misses, camera.checks)
    end
end

-- OVGameManager.onKeyboardMove, every frame on the desktop: whether a movement key is held.
function camera.onKeyboardMove(moving)
    if moving and not walkFrom and yard.player and yard.player:IsActorLoaded() then
        walkFrom = {story.where(yard.player)}
    end
end

-- OVGameManager.onKeyboardStop: the last movement key was let go.
function camera.onKeyboardStop()
    if not walkFrom or story.told("walk") then return end
    local x, y, z = story.where(yard.player)
    local d = math.sqrt((x - walkFrom[1]) ^ 2 + (z - walkFrom[3]) ^ 2)
    if d < 0.5 then return end
    story.tell("walk", "the player walked by the keyboard from %s to %s", story.point(walkFrom[1], walkFrom[2], walkFrom[3]),
               story.point(x, y, z))
end

return camera
