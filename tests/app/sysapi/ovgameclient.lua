-- Start script of the system API run: once boot has finished it calls each of the device,
-- application and canvas functions and prints what they answer, one "sysapi:" line each.

OVGameClient = {}

local function show(name, ...)
    local out = {}
    for i = 1, select('#', ...) do out[#out + 1] = tostring(select(i, ...)) end
    print("sysapi: " .. name .. " " .. table.concat(out, ","))
end

function OVGameClient.init()
    CS_TrackEvent("e1", "k", "v")
    show("CS_TrackEvent", "sent")

    -- (Each line differs: the log writes a line repeated at once as a count.)
    CS_SetSystemVolume(0.25)
    show("CS_GetSystemVolume after 0.25", CS_GetSystemVolume())
    CS_SetSystemVolume(3)
    show("CS_GetSystemVolume after 3", CS_GetSystemVolume())
    CS_SetSystemVolume(-1)
    show("CS_GetSystemVolume after -1", CS_GetSystemVolume())
    CS_SetSystemVolume(0 / 0)
    show("CS_GetSystemVolume after NaN", CS_GetSystemVolume())
    CS_SystemMute(true)
    CS_SystemMute(false)
    show("CS_SystemMute", "done")

    show("CS_GetDeviceUniqueIdentifier", CS_GetDeviceUniqueIdentifier(0))
    show("CS_GetGraphicsDeviceName", CS_GetGraphicsDeviceName(0))
    show("CS_GetDeviceDesc", CS_GetDeviceDesc())
    show("CS_GetAppVersionName", CS_GetAppVersionName())

    CS_OpenURL(nil)
    CS_OpenURL("")
    CS_OpenURL("https://example.invalid/sysapi?x=1&y=2")
    show("CS_OpenURL", "done")

    show("CS_GetClipboardText at start", CS_GetClipboardText())
    CS_CopyToClipboard("名前")
    show("CS_GetClipboardText after copy", CS_GetClipboardText())

    CS_SetCanvasEnable(3, false)
    CS_SetCanvasEnable(3, true, true)
    CS_SetCanvasEnable(6, true)
    CS_SetCanvasEnable(-1, true)
    show("CS_SetCanvasEnable", "done")
    CS_PreInitRenderTexture()
    CS_SetRenderTextureSize(512, 512)
    CS_SetRenderTextureSize(0, 0)
    show("CS_SetRenderTextureSize", "done")
    CS_HideMainUI(true)
    CS_HideMainUI(false)
    show("CS_HideMainUI", "done")
end

function OVGameClient.update(gameTime) end
function OVGameClient.onAppQuit(gameTime) end

OVGameManager = {}
function OVGameManager.onApplicationPause(paused) end
function OVGameManager.onEventFromSdk(text) end

UIManager = UIManager or {}
function UIManager.onDlgShow(dlg) end
function UIManager.onDlgHide(dlg) end
