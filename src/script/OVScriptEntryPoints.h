#pragma once
// Every script function the client calls by name, with its arguments and moment.
// The scripts themselves are game data; the client only fixes these names.

namespace ovscript::entry {

// The start script, run once at the end of boot state 4.
inline constexpr const char* StartScript = "ovgameclient.lua";

// (platform number, writable root, data root, update root, streaming-assets root, debug flag)
inline constexpr const char* GameClientInit = "OVGameClient.init";
// (game time) main loop, more than 0.03 s of game time after the last call
inline constexpr const char* GameClientUpdate = "OVGameClient.update";
// (unscaled seconds passed) the same rule on unscaled time, while the scripts switched it on
inline constexpr const char* TimerManagerUpdateUnscale = "TimerManager.updateUnscale";
// (game time) quit, not in the editor
inline constexpr const char* GameClientOnAppQuit = "OVGameClient.onAppQuit";

// (paused flag) pause and resume
inline constexpr const char* GameManagerOnApplicationPause = "OVGameManager.onApplicationPause";
// (event text) every SDK event
inline constexpr const char* GameManagerOnEventFromSdk = "OVGameManager.onEventFromSdk";
// () a clean-up on a native memory message
inline constexpr const char* GameManagerOnLowMemory = "OVGameManager.OnLowMemory";
inline constexpr const char* GameManagerOnTrimMemory = "OVGameManager.OnTrimMemory";
// (code, text, text) and (volume) native voice messages
inline constexpr const char* GameManagerOnVoiceEvent = "OVGameManager.onVoiceEvent";
inline constexpr const char* GameManagerOnVoiceVolume = "OVGameManager.onVoiceVolume";
// (success flag, task id) a script download ended
inline constexpr const char* GameManagerOnDownloadFile = "OVGameManager.onDownloadFile";

// (connection state) a changed state, once per main-loop frame
inline constexpr const char* LuaNetworkProcessHandle = "OVLuaNetwork.processHandle";
// (message type, payload bytes) every received message
inline constexpr const char* LuaNetworkReceive = "OVLuaNetwork.receive";

// () a log upload ended
inline constexpr const char* UIManagerOnUploadLogSuccess = "UIManager.onUploadLogSuccess";
// () the last background package is in place
inline constexpr const char* AwardOnResourceDownloadFinish = "OVAward.onResourceDownloadFinish";
// Chunks run with the dialog's script name for {0}: a dialog shows or hides.
inline constexpr const char* UIManagerOnDlgShowChunk = "UIManager.onDlgShow({0})";
inline constexpr const char* UIManagerOnDlgHideChunk = "UIManager.onDlgHide({0})";
// Functions of a dialog's own script table (the global named by its script name).
inline constexpr const char* DlgOnDlgState = "onDlgState";
inline constexpr const char* DlgOnDlgShow = "onDlgShow";
inline constexpr const char* DlgOnInit = "onInit";
inline constexpr const char* DlgOnShow = "onShow";
inline constexpr const char* DlgOnHide = "onHide";
inline constexpr const char* DlgOnCommonDestroy = "onCommonDestroy";
inline constexpr const char* DlgOnDestroy = "onDestroy";
// (node path, event id) before a node's registered event function
inline constexpr const char* UIManagerOnUIObjectEvent = "UIManager.onUIObjectEvent";
// (link text, node path) a rich-text link click
inline constexpr const char* LinkManagerOnTextLinkClick = "OVLinkManager.onTextLinkClick";
// () the joystick dialog releases its stick
inline constexpr const char* UIJoystickOnPointerUp = "uijoystick.onPointerUp";
// (warning text) and () a later language choice
inline constexpr const char* GameClientLanguageConfirm = "OVGameClient.LanguageConfirm";
inline constexpr const char* GameClientRepeatLanguageNotification = "OVGameClient.RepeatLanguageNotification";

}  // namespace ovscript::entry
