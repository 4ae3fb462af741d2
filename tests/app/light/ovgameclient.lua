-- Start script of the light-actor and bullet run: once the main loop runs it walks a light NPC
-- 3 units, kills a light actor twice, adds bullet 7 twice and fires a homing bullet at a light
-- actor, removing it at its third arrival call. One "light:" line per answer and callback, each
-- with the frame number (the log folds identical lines).

OVGameClient = {}
OVActorHandler = {}
OVBulletManager = {}

local function show(name, ...)
    local out = {}
    for i = 1, select('#', ...) do out[#out + 1] = tostring((select(i, ...))) end
    print("light: " .. name .. " " .. table.concat(out, ","))
end

local homing
local hits = 0

function OVActorHandler.onActorMoveEnd(kind, id) show("move end", kind, id, CS_GetFrameCount()) end

function OVBulletManager.removeBullet(id)
    hits = hits + 1
    show("bullet hit", id, CS_GetFrameCount())
    if hits == 3 then
        CS_RemoveBullet(id)
        show("bullet after", homing:GetPos(), homing:GetTerrainY(), CS_GetFrameCount())
    end
end

function OVGameClient.init() end

local steps = {
    [100] = function()
        local npc = CS_AddActorLight(3001, 3, 0)
        npc:SetPos(0, 0)
        npc:SetMoveSpeed(1.5)
        npc:PushNormalMoveEvent(3, 0)
        show("walk", CS_GetFrameCount())

        local dying = CS_AddActorLight(3002, 2, 0)
        show("dead", dying:PushDeadEvent(1, 0, ""), dying:PushDeadEvent(1, 0, ""), CS_GetFrameCount())

        show("bullets", type(CS_AddBullet(7)), type(CS_AddBullet(7)), CS_GetFrameCount())

        local target = CS_AddActorLight(3003, 1, 0)
        target:SetPos(0, 2)
        homing = CS_AddBullet(8)
        homing:SetBulletParams("", 1, 2, 4, false)
        homing:SetPos(0, 0, 0)
        homing:SetTargetID(3003)
        homing:Load()
        homing:StartMove()
        show("fire", CS_GetFrameCount())
    end,
}

function OVGameClient.update(gameTime)
    local step = steps[CS_GetFrameCount()]
    if step then step() end
end

function OVGameClient.onAppQuit(gameTime) end
