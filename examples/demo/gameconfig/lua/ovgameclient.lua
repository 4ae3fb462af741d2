-- Start script of the demo game: the client runs it once boot has finished,
-- calls OVGameClient.init with its paths and then OVGameClient.update with the
-- game time, at most once every 0.03 s.

OVGameClient = {}

local platformNames = { [1] = "desktop", [2] = "editor", [3] = "iphone", [4] = "android", [5] = "release" }

function OVGameClient.init(platform, writableRoot, dataRoot, updateRoot, streamingRoot, debugBuild)
    print("demo: OVGameClient.init on " .. (platformNames[platform] or tostring(platform)) ..
          ", data " .. dataRoot .. ", debug " .. tostring(debugBuild))
    OVGameClient.updates = 0
    CS_GetUIDlg("uidemo"):SetShow(true)
end

function OVGameClient.update(gameTime)
    OVGameClient.updates = OVGameClient.updates + 1
    if OVGameClient.updates == 1 or OVGameClient.updates % 100 == 0 then
        print(string.format("demo: OVGameClient.update #%d at %.2f s", OVGameClient.updates, gameTime))
    end
end

function OVGameClient.onAppQuit(gameTime)
    print("demo: quit after " .. OVGameClient.updates .. " script updates")
end

OVGameManager = {}

function OVGameManager.onApplicationPause(paused) end
-- The desktop client reports every frame whether the movement keys are held.
function OVGameManager.onKeyboardMove(moving) end
function OVGameManager.onEventFromSdk(text) print("demo: SDK event " .. text) end

-- The demo's first dialog ("ui/uidemo.ui"): the client tells its table every change.
uidemo = {}
function uidemo.onDlgState(self, state) print("demo: uidemo state " .. state) end
function uidemo.onDlgShow(self, shown) end
function uidemo.onInit()
    print("demo: uidemo.onInit")
    -- The button in the middle of the screen answers clicks (the dialog sits on the top
    -- canvas, above the start-up screens).
    local button = CS_GetUIDlg("uidemo"):GetUIObject("button")
    button:RegListener(Orvane.UI.EventTriggerType.ButtonClick, function(node)
        uidemo.clicks = (uidemo.clicks or 0) + 1
        print("demo: " .. node:GetName() .. " clicked, " .. uidemo.clicks .. " so far")
    end)
end
function uidemo.onShow() print("demo: uidemo shown") end

UIManager = UIManager or {}
function UIManager.onDlgShow(dlg) end
function UIManager.onDlgHide(dlg) end
-- Every UI event of a node the scripts listen to passes here first.
function UIManager.onUIObjectEvent(path, id) print("demo: UI event " .. path .. " " .. id) end
