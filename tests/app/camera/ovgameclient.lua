-- Start script of the camera run: once the main loop runs it reads the rig's parameters, starts
-- a distance tween, plays a camera clip, turns the yaw and asks the nonlinear back distance,
-- printing one "camera:" line for each answer.

OVGameClient = {}
OVCameraManager = {}

local function show(name, ...)
    local out = {}
    for i = 1, select('#', ...) do out[#out + 1] = tostring(select(i, ...)) end
    print("camera: " .. name .. " " .. table.concat(out, ","))
end

function OVCameraManager.onAnimationFinish()
    show("finish", CS_GetFrameCount(), CS_GetCameraMode())
end

function OVGameClient.init() end

local steps = {
    [200] = function()
        show("yaw pitch distance", CS_GetCamYaw(), CS_GetCamPitch(), CS_GetCamDistance())
        show("target", CS_GetCamTargetPos())
        CS_SetDistanceTween(8, 1)
        show("tween", CS_GetFrameCount())
    end,
    [260] = function()
        show("play", CS_PlayCamAnim("x", true), CS_GetFrameCount())
    end,
    [265] = function()
        -- The bundle loads asynchronously; the clip plays once it has arrived.
        show("mode while playing", CS_GetCameraMode())
    end,
    [330] = function()
        show("mode after clip", CS_GetCameraMode())
        CS_SetCamYaw(350)
        CS_RotateYaw(10, 90)
        show("mode rotating", CS_GetCameraMode())
    end,
    [360] = function()
        show("mode after rotate", CS_GetCameraMode(), CS_GetCamYaw())
        CS_SetCameraDOF(2.9, 35.5, 10.2)
        show("back distance", CS_GetNonlinearBackMoveDistance())
    end,
}

function OVGameClient.update(gameTime)
    local step = steps[CS_GetFrameCount()]
    if step then step() end
end

function OVGameClient.onAppQuit(gameTime) end
