#pragma once
// The fake screen ("uifakescreen", screen "ui/uifakescreen.ui"): while full-screen dialogs are up
// the UI manager switches the 3D camera off and shows this dialog behind them. It renders the 3D
// view once into a small texture (64 pixels wide, the screen's aspect) and shows that still
// stretched over the screen, a cheap blurred backdrop with no per-frame cost. The texture is
// borrowed from the engine's temporary pool when the root starts, given back when it goes, and
// re-made when a screen-size change alters its height.
//
// Only the UI manager shows and hides it; the scripts may ask for a new still at any time
// (CS_RenderFakeScreen). Main thread only; screen-size events arrive from the deferred event
// queue.

#include <memory>

#include "core/EventHandler.h"
#include "engine/render/RenderTexture.h"
#include "ui/Monouifakescreen.h"
#include "ui/OVDlgBase.h"

class OVUIFakescreen : public OVDlgBase<Monouifakescreen> {
public:
    static constexpr const char* ResFile = "ui/uifakescreen.ui";
    static constexpr const char* LuaName = "uifakescreen";
    static constexpr const char* TextureName = "fakescreen";
    static constexpr int TextureWidth = 64;
    static constexpr int TextureDepth = 24;

    // The dialog of the process, registered with the UI manager as its fake-screen dialog on
    // first use.
    static OVUIFakescreen& Instance();
    OVUIFakescreen();

    // The texture's height for a screen: ceil(height / width × 64); 0 for a size that is not
    // positive.
    static int TextureHeightFor(int screenWidth, int screenHeight);

    std::string GetLuaName() override { return LuaName; }
    void OnInit() override;
    void OnShow() override;
    void OnHide() override;
    void OnDestroy() override;

    // Borrows the texture for the engine's current screen size when there is none, and shows it.
    void CreateRT();
    // Game_ScreenSizeChanged: re-makes the texture for the settings' screen size when its height
    // changes, and renders a new still when shown.
    void OnEvent(const EventData& eventData);
    // Clears the raw image and gives the texture back to the pool.
    void ReleaseRT();
    // Renders the main camera once into the texture (also while the camera is disabled), then
    // restores the camera's own target. Nothing without a texture or a main camera.
    void RenderScreen();

    const std::shared_ptr<engine::RenderTexture>& GetRT() const { return m_rt; }

private:
    void SetRT(std::shared_ptr<engine::RenderTexture> rt);

    std::shared_ptr<engine::RenderTexture> m_rt;
    engine::MulticastDelegate<const EventData&>::Handler m_onEvent;
    bool m_subscribed = false;
};
