-- Start script of the actor run: monsters 1 to 31 whose model is missing fall back to their
-- backup model; id 5 added again as an NPC is the same monster; kind 7 gives nil; placement,
-- facing and idle are read back after arrival; an actor added dead plays "dead"; all are removed
-- and added again. Every answer is printed as one "actors:" line.

OVGameClient = {}

local function show(name, ...)
    local out = {}
    for i = 1, select('#', ...) do out[#out + 1] = tostring(select(i, ...)) end
    print("actors: " .. name .. " " .. table.concat(out, ","))
end

local handles = {}

local function addAll()
    for id = 1, 31 do
        local h = CS_AddActor(id, 2, 0)
        h:SetModelFile("actor/missing.bundle")
        h:SetBackupModelFile("actor/m.bundle")
        h:SetPos(id, 2 * id)
        handles[id] = h
    end
    local dead = CS_AddActor(40, 2, 1)
    dead:SetModelFile("actor/m.bundle")
    dead:SetPos(-3, -4)
    handles[40] = dead
end

local function allLoaded()
    for _, h in pairs(handles) do
        if not h:IsActorLoaded() then return false end
    end
    return true
end

function OVGameClient.init()
    addAll()
    show("at once", handles[1]:IsActorLoaded(), handles[31]:IsActorLoaded())
    OVGameClient.phase = 0
end

function OVGameClient.update(gameTime)
    local phase = OVGameClient.phase
    if phase == nil then return end
    if phase == 0 and allLoaded() then
        OVGameClient.phase = 1
        show("loaded", handles[1]:IsActorLoaded(), handles[31]:IsActorLoaded(), handles[40]:IsActorLoaded())
        local again = CS_AddActor(5, 3, 0)
        show("re-added 5", select(1, again:GetPos()), select(2, again:GetPos()))
        show("kind 7", CS_AddActor(77, 7, 0))
        local h = handles[2]
        h:SetPos(7.5, -2.25)
        show("pos", h:GetPos())
        h:SetPosY(1.5)
        show("posY", h:GetPosY())
        h:SetDir(0, -3)
        show("dir", h:GetDir())
        h:SetLookAt(17.5, -2.25)
        show("lookAt", h:GetDir())
        show("idle", handles[1]:IsIdle(), handles[31]:IsIdle())
        show("dead playing", handles[40]:IsPlayingAnimation("dead"), handles[40]:IsPlayingAnimation("idle"))
        show("lengths", handles[40]:GetAnimationLength("dead"), handles[40]:GetAnimationLength("idle"),
             handles[40]:GetAnimationLength("none"))
        for id = 1, 31 do CS_RemoveActor(id) end
        CS_RemoveActor(40)
        -- Thirty go back to the pool (their handles live on); the pool is full for the 31st, which is
        -- released: its handle is dead and its query gives no result.
        show("after removal", select("#", handles[1]:GetPosY()), select("#", handles[31]:IsActorLoaded()))
        handles = {}
        addAll()
        OVGameClient.phase = 2
    elseif phase == 2 and allLoaded() then
        OVGameClient.phase = 3
        -- Added again as an NPC it stays the monster (the dump shows it on the monster layer).
        show("NPC again", select('#', CS_AddActor(5, 3, 0):GetPos()))
        local out = {}
        for id = 1, 31 do
            local x, z = handles[id]:GetPos()
            out[#out + 1] = x .. ":" .. z
        end
        show("positions", unpack(out))
        show("ready", "true")
    end
end

function OVGameClient.onAppQuit(gameTime) end

OVGameManager = {}
function OVGameManager.onApplicationPause(paused) end
function OVGameManager.onEventFromSdk(text) end
