-- Start script of the self-removal run: 31 monsters are added and 30 removed again, so the
-- monster pool is full; the last is killed, and when its death has played the death callback
-- removes it, from inside that monster's own step: the full pool drops it. Once it is gone a
-- new monster is added and the run goes on. Every answer is printed as one "removal:" line with
-- the frame number (the log folds identical lines).

OVGameClient = {}

local function show(name, ...)
    local out = {}
    for i = 1, select('#', ...) do out[#out + 1] = tostring((select(i, ...))) end
    print("removal: " .. name .. " " .. table.concat(out, ","))
end

local last
local destroyed = 0
local goneAt = nil

function OVGameClient.init()
    for id = 1, 31 do CS_AddActor(id, 2, 0) end
    for id = 1, 30 do CS_RemoveActor(id) end
    last = CS_AddActor(31, 2, 0)
    show("dead pushed", last:PushDeadEvent(0, 0, ""), CS_GetFrameCount())
end

-- Called by the dead state of a monster once its fade is over.
OVActorManager = {}
function OVActorManager.destroyActor(id)
    destroyed = destroyed + 1
    CS_RemoveActor(id)
    goneAt = CS_GetFrameCount()
    show("destroyActor", id, destroyed, goneAt)
end

function OVGameClient.update(gameTime)
    if goneAt == nil or CS_GetFrameCount() ~= goneAt + 1 then return end
    -- Dropped for good: its handle is dead (no answer), while the next monster's answers.
    local next = CS_AddActor(32, 2, 0)
    show("after", select('#', last:IsActorLoaded()), type(next), select('#', next:IsActorLoaded()), CS_GetFrameCount())
end

function OVGameClient.onAppQuit(gameTime) end

OVGameManager = {}
function OVGameManager.onApplicationPause(paused) end
function OVGameManager.onEventFromSdk(text) end
