-- Start script of the demo game: the client runs it once boot has finished, calls
-- OVGameClient.init with its paths and then OVGameClient.update with the game time, at most
-- once every 0.03 s. It shows the start dialog; its Start button begins the story of the yard
-- (the modules under demo/): the yard loads, the local player and two villagers walk, a
-- monster comes up, the player fights it and picks up its drop, a cutscene plays and the game
-- quits. Every milestone of the story is one "demo: ..." line of the log.

-- The story's modules (gameconfig/lua/demo/), loaded when Start is pressed: until then the
-- script is the start dialog alone.
local story, yard, combat, cutscene, camera = nil, nil, nil, nil, nil

OVGameClient = {}

local platformNames = { [1] = "desktop", [2] = "editor", [3] = "iphone", [4] = "android", [5] = "release" }

function OVGameClient.init(platform, writableRoot, dataRoot, updateRoot, streamingRoot, debugBuild)
    print("demo: OVGameClient.init on " .. (platformNames[platform] or tostring(platform)) ..
          ", data " .. dataRoot .. ", debug " .. tostring(debugBuild))
    OVGameClient.updates = 0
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
    if story then storyUpdate(gameTime) end
end

function OVGameClient.onAppQuit(gameTime)
    print("demo: quit after " .. OVGameClient.updates .. " script updates")
end

-- The story begins: its modules load, the start dialog goes, the yard loads.
local function startStory()
    if story then return end
    story = require("demo.story")
    yard = require("demo.yard")
    combat = require("demo.combat")
    cutscene = require("demo.cutscene")
    camera = require("demo.camera")
    story.started = true
    combat.init()
    CS_GetUIDlg("uidemo"):SetShow(false)
    story.tell("start", "Start pressed: loading the yard")
    yard.load()
end

OVGameManager = {}
function OVGameManager.onApplicationPause(paused) end
-- The desktop client reports every frame whether the movement keys are held.
function OVGameManager.onKeyboardMove(moving) if camera then camera.onKeyboardMove(moving) end end
function OVGameManager.onKeyboardStop() if camera then camera.onKeyboardStop() end end
function OVGameManager.onJoystick(...) end
function OVGameManager.onEventFromSdk(text) print("demo: SDK event " .. text) end
function OVGameManager.onGameWorldClick(id, x, y, z, screenX, screenY)
    if combat then combat.onWorldClick(id, x, y, z) end
end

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
    if not uidemo.shown then
        uidemo.shown = true
        print("demo: the start dialog is shown: press Start")
    end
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
function OVSceneManager.onSceneLoadFinish() if yard then yard.onSceneLoadFinish() end end
function OVSceneManager.onFloorLoadFinish() if yard then yard.onFloorLoadFinish() end end
function OVSceneManager.playMusic(name, ...) end

OVActorHandler = {}
function OVActorHandler.onActorMoveEnd(kind, id) if yard then yard.onActorMoveEnd(kind, id) end end
OVActorManager = {}
function OVActorManager.destroyActor(id) if combat then combat.onDestroyActor(id) end end
OVActorMain = {}
function OVActorMain.dangerourAreaChange(...) end
function OVActorMain.onCarrierEvent(...) end
function OVActorMain.onJumpEvent(...) end
function OVActorMain.onStartDead(...) end
OVVoxelManager = {}
function OVVoxelManager.onChannelClosed(id, code) end
function OVVoxelManager.onFallOut(id) end
OVSkillManager = {}
function OVSkillManager.postProcessHurtEvent(target, value, curHP, ...)
    if combat then combat.onHurt(target, value, curHP) end
end
function OVSkillManager.pushTargetMoveEvent(...) end
uiactornumber = {}
function uiactornumber.addPopupNumberHurt(...) end
OVDropManager = {}
function OVDropManager.onItemPicked(id) if combat then combat.onItemPicked(id) end end

OVCutSceneManager = {}
for _, name in ipairs({"startBindObject", "addNpc", "onTimelinePlayed", "onTimelineStopped", "removeAll"}) do
    OVCutSceneManager[name] = function(...) if cutscene then return cutscene[name](...) end end
end
function OVCutSceneManager.onTimelineFadingOut() end
function OVCutSceneManager.onTimelinePaused() end
function OVCutSceneManager.onTimelineResumed() end
function OVCutSceneManager.preloadUI(name) end
uiperformance = {}
function uiperformance.isNeedHideUIByConfigParam() return false end
