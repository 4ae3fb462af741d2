-- Start script of the input-manager run: shows the demo's dialog (its button sits in the middle
-- of the screen), turns the camera to yaw 0, hides the start-up canvas, changes to the demo's
-- yard (its ground collider on layer 8) and prints every input notice as "im: <frame> <name> <arguments>".

OVGameClient = {}

local function say(name, ...)
  local t = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    t[#t + 1] = type(v) == "number" and string.format("%.4f", v) or tostring(v)
  end
  print("im: " .. CS_GetFrameCount() .. " " .. name .. " " .. table.concat(t, " "))
end

local updates = 0
function OVGameClient.init() CS_GetUIDlg("uidemo"):SetShow(true) end
function OVGameClient.update()
  updates = updates + 1
  if updates == 5 then CS_ChangeScene("yard") end
end
function OVGameClient.onAppQuit() end

OVGameManager = { onApplicationPause = function() end, onEventFromSdk = function() end }
function OVGameManager.onKeyboardMove(moving)
  if moving then
    say("onKeyboardMove", moving, CS_GetJoystickMoveDir())
  else
    say("onKeyboardMove", moving)
  end
end
function OVGameManager.onKeyboardStop() say("onKeyboardStop") end
function OVGameManager.onGameWorldClick(...) say("onGameWorldClick", ...) end

OVSceneManager = OVSceneManager or {}
function OVSceneManager.onSceneLoadStart() end
function OVSceneManager.onSceneLoadFinish()
  -- The camera at yaw 0; the start-up canvas (the splash's last image) no longer takes input.
  CS_SetCamYaw(0)
  CS_RefreshCamera()
  CS_SetCanvasEnable(0, false, true)
  say("onSceneLoadFinish", CS_GetSceneName())
end

uidemo = {}
function uidemo.onDlgState() end
function uidemo.onDlgShow() end
function uidemo.onInit() end
function uidemo.onShow() end

UIManager = { onDlgShow = function() end, onDlgHide = function() end, onUIObjectEvent = function() end }
function UIManager.onClickEmpty() say("onClickEmpty") end
function UIManager.onScreenClick(...) say("onScreenClick", ...) end
function UIManager.onUITouchEvent(...) say("onUITouchEvent", ...) end
function UIManager.onTouchUp(...) say("onTouchUp", ...) end
function UIManager.closeDialogByBack() say("closeDialogByBack") end
