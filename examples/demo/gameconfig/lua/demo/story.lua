-- The demo's story: the milestones in the order they must come, each told once as one readable
-- line ("demo: ..."), and the small helpers the other modules share. The start script
-- (ovgameclient.lua) starts the story when the start dialog's Start button is clicked.

local story = {}

story.started = false
story.said = {}        -- milestone key -> the frame it was told in
story.updates = 0      -- script updates since the story started

-- One line of the story, once per key.
function story.tell(key, fmt, ...)
    if story.said[key] then return end
    story.said[key] = CS_GetFrameCount()
    print("demo: " .. string.format(fmt, ...))
end

function story.told(key) return story.said[key] ~= nil end

-- A point as the lines write it: "(x, y, z)" with one decimal.
function story.point(x, y, z) return string.format("(%.1f, %.1f, %.1f)", x, y, z) end

-- The actor's position in the world: x and z from the actor, y its height.
function story.where(actor)
    local x, z = actor:GetPos()
    if x == nil then return nil end
    return x, actor:GetPosY(), z
end

function story.near(actor, x, z, within)
    local ax, az = actor:GetPos()
    if ax == nil then return false end
    local dx, dz = ax - x, az - z
    return dx * dx + dz * dz <= (within or 0.05) ^ 2
end

-- Something that went wrong in the story: an error line, so a run that fails shows it.
function story.fail(fmt, ...)
    print("demo: the story stopped: " .. string.format(fmt, ...))
    error("demo: " .. string.format(fmt, ...))
end

return story
