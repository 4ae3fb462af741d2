-- Start script of the art and post-processing run: once the main loop runs it loads the demo's
-- yard (with the occluder and the billboard), adds the local player off the view line, switches
-- post-processing on and depth of field off, walks the player behind the wall and switches
-- post-processing off again, printing one "art:" line with the frame of each step.

OVGameClient = {}
local p

local function say(...)
    local out = {}
    for i = 1, select('#', ...) do out[#out + 1] = tostring(select(i, ...)) end
    print("art: " .. table.concat(out, " "))
end

function OVGameClient.init() end

local steps = {
    [200] = function()
        p = CS_AddActor(1, 0, 0)
        p:SetModelFile("actor/hero.bundle")
        p:SetPos(4, 0)
        CS_ChangeScene("yard")
    end,
    [260] = function()
        CS_SetPostProcessOpen(true)
        say("postprocess", CS_GetFrameCount(), CS_IsAssetLoading())
    end,
    [310] = function()
        CS_SetDOFOpen(false)
        say("dof", CS_GetFrameCount())
    end,
    [320] = function()
        p:SetPos(0, 0)
        say("behind", CS_GetFrameCount())
    end,
    [400] = function()
        CS_SetPostProcessOpen(false)
        say("off", CS_GetFrameCount())
    end,
}

function OVGameClient.update(gameTime)
    local step = steps[CS_GetFrameCount()]
    if step then step() end
end

OVSceneManager = {}
function OVSceneManager.onSceneLoadStart() end
function OVSceneManager.onSceneLoadFinish()
    CS_SetCamYaw(0)
    CS_RefreshCamera()
    say("loaded", CS_GetFrameCount())
end

OVActorHandler = { onActorMoveEnd = function() end }
OVActorMain = { dangerourAreaChange = function() end, onCarrierEvent = function() end,
                onJumpEvent = function() end }
function OVGameClient.onAppQuit(gameTime) end
