-- Start script of the pub run: once the main loop runs it prepares the pub with actor 5, prepares
-- the same path again once it is there, moves actor 5 through two handles, plays the camera's
-- clips, enters the pub (the input script taps the screen centre, where actor 5 stands), plays
-- an effect on actor 5, leaves, and prepares a missing template. One "pub:" line per answer and
-- callback, each with the frame number (the log folds identical lines).

OVGameClient = {}
OVPub = {}
UIManager = { onScreenClick = function() end }

local function show(name, ...)
    local out = {}
    for i = 1, select('#', ...) do out[#out + 1] = tostring((select(i, ...))) end
    print("pub: " .. name .. " " .. table.concat(out, ","))
end

local a5
local prepared = 0
local again

function OVPub.prepared()
    prepared = prepared + 1
    show("prepared", prepared, CS_GetFrameCount())
    if prepared == 1 then again = CS_GetFrameCount() + 1 end
end

function OVPub.onScreenClick(id) show("click", id, CS_GetFrameCount()) end

function OVGameClient.init() end

local steps = {
    [100] = function()
        -- The start-up canvas no longer takes input, so taps reach the world.
        CS_SetCanvasEnable(0, false, true)
        show("campos before", CS_GetPubCameraPos())
        show("clip before", CS_PlayPubCameraAnimation("open"))
        CS_SetMaxSkillEffectCount(10)
        CS_PreparePub("pub/pub.bundle", 100, 0, 100)
        a5 = CS_AddActorPub(5)
        a5:SetModelFile("actor/pubman.bundle")
        a5:SetPos(100, 100)
        show("loading", CS_PubIsLoading(), CS_GetFrameCount())
    end,
    [140] = function()
        local b5 = CS_AddActorPub(5)
        b5:SetPos(102, 100)
        local x, z = a5:GetPos()
        a5:SetPos(100, 100)
        local bx, bz = b5:GetPos()
        show("handles", x, z, bx, bz)
        show("campos after", CS_GetPubCameraPos())
        show("clip open", CS_PlayPubCameraAnimation("open"))
        show("clip nope", CS_PlayPubCameraAnimation("nope"))
        CS_StopPubCameraAnimation()
    end,
    [150] = function()
        CS_EnterPub()
        show("enter", CS_GetFrameCount())
    end,
    [170] = function() show("effect", a5:PlayEffect(801, 0, 1), CS_GetFrameCount()) end,
    [185] = function()
        CS_ExitPub()
        show("exit", CS_GetFrameCount())
    end,
    [190] = function() CS_PreparePub("pub/none.bundle", 0, 0, 0) end,
    [200] = function() show("loading none", CS_PubIsLoading(), prepared) end,
}

function OVGameClient.update(gameTime)
    local frame = CS_GetFrameCount()
    if again and frame == again then
        CS_PreparePub("pub/pub.bundle", 5, 5, 5)
        show("again", frame)
    end
    local step = steps[frame]
    if step then step() end
end
