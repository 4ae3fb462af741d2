-- Start script of the actor-life run. Five actors are added at once; at frame 60 the script
-- makes one transparent, throws one up, mounts a rider, fills and logs a driver's seats and
-- (when the scripts have PushDeadEvent) kills a monster and the local player. Every answer is
-- printed as one "life:" line.

OVGameClient = {}

local function show(name, ...)
    local out = {}
    for i = 1, select('#', ...) do out[#out + 1] = tostring(select(i, ...)) end
    print("life: " .. name .. " " .. table.concat(out, ","))
end

local actors = {}
local deadAt = nil
local startDead = 0

local function add(key, id, kind, model, x)
    local h = CS_AddActor(id, kind, 0)
    h:SetModelFile(model)
    h:SetPos(x, 0)
    actors[key] = h
end

function OVGameClient.init()
    add("mon", 1, 2, "actor/mon.bundle", 0)
    add("ghost", 2, 2, "actor/mon.bundle", 4)
    add("fly", 3, 2, "actor/mon.bundle", 8)
    add("rider", 4, 1, "actor/rider.bundle", 12)
    add("me", 100, 0, "actor/mon.bundle", -4)
end

-- Called by the dead state of a monster once its fade is over.
OVActorManager = {}
function OVActorManager.destroyActor(id)
    show("destroyActor", id, CS_GetFrameCount() - deadAt)
end

-- Called once the local player's death has played.
OVActorMain = {}
function OVActorMain.onStartDead(elapsed)
    startDead = startDead + 1
    show("onStartDead", startDead)
end

function OVGameClient.update(gameTime)
    if CS_GetFrameCount() ~= 60 then return end
    local a = actors
    show("loaded", a.mon:IsActorLoaded(), a.ghost:IsActorLoaded(), a.fly:IsActorLoaded(), a.rider:IsActorLoaded(),
         a.me:IsActorLoaded())
    a.ghost:CS_SetTransparency(0.5, 0)
    a.fly:HitFly(5)
    a.rider:Mount("mount/horse.bundle", "seat", "ride", "", "", 1, false, 0)
    a.rider:CS_SetDriverNum(3)
    a.rider:CS_SetPassengerId(0, 21)
    a.rider:CS_SetPassengerId(1, 22)
    a.rider:CS_SetPassengerId(3, 23)
    a.rider:CS_LogPassengerList()
    if a.mon.PushDeadEvent then
        deadAt = CS_GetFrameCount()
        show("dead pushed", a.mon:PushDeadEvent(0, 0, ""), a.me:PushDeadEvent(0, 0, ""))
    else
        show("dead pushed", "none")
    end
end

function OVGameClient.onAppQuit(gameTime) end

OVGameManager = {}
function OVGameManager.onApplicationPause(paused) end
function OVGameManager.onEventFromSdk(text) end
