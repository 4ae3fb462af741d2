-- Start script of the demo game: the client runs it once boot has finished
-- and then calls OVGameClient.update every frame.

OVGameClient = {}

function OVGameClient.init(platform, writableRoot, dataRoot, updateRoot, streamingRoot, debugBuild)
    print("demo: OVGameClient.init on platform " .. tostring(platform))
    OVGameClient.frames = 0
end

function OVGameClient.update(gameTime)
    OVGameClient.frames = OVGameClient.frames + 1
end

function OVGameClient.onAppQuit(gameTime)
    print("demo: quit after " .. tostring(OVGameClient.frames) .. " script updates")
end

OVGameManager = {}

function OVGameManager.onApplicationPause(paused) end
function OVGameManager.onEventFromSdk(text) print("demo: SDK event " .. text) end
