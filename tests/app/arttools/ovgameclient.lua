-- Start script of the art-tools run: once the main loop runs it loads the scene named in
-- ARTTOOLS_SCENE below (the test writes it) and prints "arttools: loaded <frame>".

OVGameClient = {}

local function say(...)
    local out = {}
    for i = 1, select('#', ...) do out[#out + 1] = tostring(select(i, ...)) end
    print("arttools: " .. table.concat(out, " "))
end

function OVGameClient.init() end

function OVGameClient.update(gameTime)
    if CS_GetFrameCount() == 200 then CS_ChangeScene(ARTTOOLS_SCENE) end
end

OVSceneManager = {}
function OVSceneManager.onSceneLoadStart() end
function OVSceneManager.onSceneLoadFinish() say("loaded", CS_GetFrameCount()) end

OVActorHandler = { onActorMoveEnd = function() end }
OVActorMain = { dangerourAreaChange = function() end, onCarrierEvent = function() end,
                onJumpEvent = function() end }
function OVGameClient.onAppQuit(gameTime) end
