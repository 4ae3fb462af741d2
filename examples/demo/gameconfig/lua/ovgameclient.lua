-- Start script of the demo game: the client runs it once boot has finished, calls
-- OVGameClient.init with its paths and then OVGameClient.update with the game time, at most
-- once every 0.03 s. It shows the start dialog; its Start button begins the story of the yard
-- (the modules under demo/): the yard loads, the local player and two villagers walk, a
-- monster comes up, the player fights it and picks up its drop, a cutscene plays and the game
-- quits. Every milestone of the story is one "demo: ..." line of the log.

local story = require("demo.story")
local yard = require("demo.yard")
local combat = require("demo.combat")
local cutscene = require("demo.cutscene")
local camera = require("demo.camera")

OVGameClient = {}

local platformNames = { [1] = "desktop", [2] = "editor", [3] = "iphone", [4] = "android", [5] = "release" }

function OVGameClient.init(platform, writableRoot, dataRoot, updateRoot, streamingRoot, debugBuild)
    print("demo: OVGameClient.init on " .. (platformNames[platform] or tostring(platform)) ..
          ", data " .. dataRoot .. ", debug " .. tostring(debugBuild))
    OVGameClient.updates = 0
    combat.init()
    CS_GetUIDlg("uidemo"):SetShow(true)
end

-- The story's steps, in order: each waits for the world to get there.
local function storyUpdate(gameTime)
    story.updates = story.updates + 1
    yard.update()
    combat.update()
    camera.update()
    if combat.over() and yard.villagersHome() and not story.told("camera") then
        camera.report()
        cutscene.play()
    end
    if cutscene.over() and not story.told("quit") then
        story.tell("quit", "the story is over after %d script updates: quitting", story.updates)
        CS_QuitApp()
    end
end

function OVGameClient.update(gameTime)
    OVGameClient.updates = OVGameClient.updates + 1
    if OVGameClient.updates == 1 then
        print(string.format("demo: OVGameClient.update #%d at %.2f s", OVGameClient.updates, gameTime))
    end
    if story.started then storyUpdate(gameTime) end
end

function OVGameClient.onAppQuit(gameTime)
    print("demo: quit after " .. OVGameClient.updates .. " script updates")
end

-- The story begins: the start dialog goes, the yard loads.
local function startStory()
    if story.started then return end
    story.started = true
    CS_GetUIDlg("uidemo"):SetShow(false)
    story.tell("start", "Start pressed: loading the yard")
    yard.load()
end

OVGameManager = {}
function OVGameManager.onApplicationPause(paused) end
-- The desktop client reports every frame whether the movement keys are held.
function OVGameManager.onKeyboardMove(moving) camera.onKeyboardMove(moving) end
function OVGameManager.onKeyboardStop() camera.onKeyboardStop() end
function OVGameManager.onJoystick(...) end
function OVGameManager.onEventFromSdk(text) print("demo: SDK event " .. text) end
function OVGameManager.onGameWorldClick(id, x, y, z, screenX, screenY) combat.onWorldClick(id, x, y, z) end

-- The demo's first dialog ("ui/uidemo.ui"): the client tells its table every change.
uidemo = {}
function uidemo.onDlgState(self, state) end
function uidemo.onDlgShow(self, shown) end
function uidemo.onInit()
    print("demo: uidemo.onInit")
    local dlg = CS_GetUIDlg("uidemo")
    -- The button in the middle of the screen answers clicks (the dialog sits on the top
    -- canvas, above the start-up screens).
    dlg:GetUIObject("button"):RegListener(Orvane.UI.EventTriggerType.ButtonClick, function(node)
        uidemo.clicks = (uidemo.clicks or 0) + 1
        print("demo: " .. node:GetName() .. " clicked, " .. uidemo.clicks .. " so far")
    end)
    -- Start, below it, begins the story.
    dlg:GetUIObject("start"):RegListener(Orvane.UI.EventTriggerType.ButtonClick, function(node) startStory() end)
end
function uidemo.onShow()
    print("demo: uidemo shown")
    story.tell("dialog", "the start dialog is shown: press Start")
end

UIManager = UIManager or {}
function UIManager.onDlgShow(dlg) end
function UIManager.onDlgHide(dlg) end
-- Every UI event of a node the scripts listen to passes here first.
function UIManager.onUIObjectEvent(path, id) print("demo: UI event " .. path .. " " .. id) end
function UIManager.onClickEmpty() end
function UIManager.onScreenClick(x, y) end
function UIManager.onTouchUp(path) end
function UIManager.onUITouchEvent(path, x, y, interactable) end
function UIManager.closeDialogByBack() end

OVSceneManager = {}
function OVSceneManager.onSceneLoadStart() end
function OVSceneManager.onSceneLoadFinish() if story.started then yard.onSceneLoadFinish() end end
function OVSceneManager.onFloorLoadFinish() if story.started then yard.onFloorLoadFinish() end end
function OVSceneManager.playMusic(name, ...) end

OVActorHandler = {}
function OVActorHandler.onActorMoveEnd(kind, id) yard.onActorMoveEnd(kind, id) end
OVActorManager = {}
function OVActorManager.destroyActor(id) combat.onDestroyActor(id) end
OVActorMain = {}
function OVActorMain.dangerourAreaChange(...) end
function OVActorMain.onCarrierEvent(...) end
function OVActorMain.onJumpEvent(...) end
function OVActorMain.onStartDead(...) end
OVVoxelManager = {}
function OVVoxelManager.onChannelClosed(id, code) end
function OVVoxelManager.onFallOut(id) end
OVSkillManager = {}
function OVSkillManager.postProcessHurtEvent(target, value, curHP, ...) combat.onHurt(target, value, curHP) end
function OVSkillManager.pushTargetMoveEvent(...) end
uiactornumber = {}
function uiactornumber.addPopupNumberHurt(...) end
OVDropManager = {}
function OVDropManager.onItemPicked(id) combat.onItemPicked(id) end

OVCutSceneManager = {}
for _, name in ipairs({"startBindObject", "addNpc", "onTimelinePlayed", "onTimelineStopped", "removeAll"}) do
    OVCutSceneManager[name] = function(...) return cutscene[name](...) end
end
function OVCutSceneManager.onTimelineFadingOut() end
function OVCutSceneManager.onTimelinePaused() end
function OVCutSceneManager.onTimelineResumed() end
function OVCutSceneManager.preloadUI(name) end
uiperformance = {}
function uiperformance.isNeedHideUIByConfigParam() return false end
