-- Start script of the drops-and-camera-modes run: once the main loop runs it adds loot drops
-- and clears them, plays a free-camera move that ends in Follow, and flies the camera out and
-- back, printing one "modes:" line for each answer and each callback.

OVGameClient = {}
OVCameraManager = {}
OVDropManager = {}

local function show(name, ...)
    local out = {}
    for i = 1, select('#', ...) do out[#out + 1] = tostring(select(i, ...)) end
    print("modes: " .. name .. " " .. table.concat(out, ","))
end

local function drop(life, delay)
    return CS_AddDrop(0, 2, "icon/none", 1, 7, 2, 3, 2, 3, delay, life, "1", 0, 1, 0.5, 0, "in", "out", "far", "stay")
end

function OVDropManager.onItemPicked(id) show("picked", id, CS_GetFrameCount()) end
function OVCameraManager.onFreeCamFinish() show("freecam finish", CS_GetFrameCount(), CS_GetCameraMode()) end
function OVCameraManager.onCameraNonlinearCallback(id, p) show("nonlinear", id, p, CS_GetFrameCount()) end

function OVGameClient.init() end

local steps = {
    [200] = function()
        show("back outside", CS_GetNonlinearBackMoveDistance())
        show("drops", drop(1, 0.5), drop(1, 0.5))
        CS_ClearDrop(true)
        show("cleared", CS_GetFrameCount())
        CS_ClearDrop(true)
        -- An ownerless drop with its own model: it flies after 3.5 s and is picked by itself.
        show("timed", CS_AddDrop(0, 1, "drop/coin.bundle", 1, 1, 2, 3, 2, 3, 0.5, 1, "1", 0, 1, 0.5, 0,
                                 "in", "out", "far", "stay"), CS_GetFrameCount())
        CS_PlayFreeCam(2, 0, 3, 5, 2, 45, 350, 2, 0, 3, 6, 2, 45, 10, false, 0.5, 1, 0, 0, true)
    end,
    [240] = function()
        show("mode after freecam", CS_GetCameraMode(), CS_GetCamYaw())
        CS_BeginNonlinear(9, 2, 0, 3, 5, 2, 90, 30, 0.4, 50, 90, 0.9, 0.9, 0.9, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0)
        show("mode nonlinear", CS_GetCameraMode())
    end,
    [300] = function()
        CS_GoBackNonlinear(50, 0.9, 0.9, 1)
    end,
    [360] = function()
        show("mode back", CS_GetCameraMode())
        CS_ClearDrop(true)  -- nothing left unpicked: nobody is told again
    end,
}

function OVGameClient.update(gameTime)
    local step = steps[CS_GetFrameCount()]
    if step then step() end
end

function OVGameClient.onAppQuit(gameTime) end
