/*
 * Keeps one small render texture for the dialog and draws the main camera into it on demand.
 * OnInit subscribes to size events and gets the texture, OnShow renders a still, and OnDestroy
 * undoes both steps. A texture reaches the raw image through SetRT and leaves it through
 * ReleaseRT, so the image and m_rt change together. While the dialog is shown the UI camera clears
 * to solid black; OnHide and OnDestroy set it back to depth.
 */
#include "ui/OVUIFakescreen.h"

#include <cmath>
#include <utility>

#include "core/OVEventManager.h"
#include "core/OVSettings.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Color.h"
#include "ui/OVUIManager.h"

// The initializer runs once, on the first call: it creates the dialog and hands it to the UI
// manager as the fake-screen dialog. The static shared pointer then keeps the dialog alive for the
// process, so the returned reference stays valid.
OVUIFakescreen& OVUIFakescreen::Instance() {
    static const std::shared_ptr<OVUIFakescreen> s_instance = [] {
        auto dlg = OVUIManager::CreateDlg<OVUIFakescreen>();
        OVUIManager::SetFakeScreenDlg(dlg);
        return dlg;
    }();
    return *s_instance;
}

OVUIFakescreen::OVUIFakescreen() {
    m_luaName = LuaName;
    m_resFileName = ResFile;
    // The handler is kept in a member because OnInit adds it and OnDestroy must remove the same
    // one.
    m_onEvent = engine::MulticastDelegate<const EventData&>::Handler([this](const EventData& e) { OnEvent(e); });
}

int OVUIFakescreen::TextureHeightFor(int screenWidth, int screenHeight) {
    // A size not yet known (0 before the settings start) would divide by zero.
    if (screenWidth <= 0 || screenHeight <= 0) return 0;
    // The division is done in float, as integers would give 0 for a wide screen. 1920 × 1080 gives
    // 0.5625 × 64 = 36; 2340 × 1080 gives about 29.5, rounded up to 30.
    const float height = static_cast<float>(screenHeight) / static_cast<float>(screenWidth) * TextureWidth;
    return static_cast<int>(std::ceil(height));
}

void OVUIFakescreen::OnInit() {
    // The flag keeps a repeated OnInit from adding the handler twice, which would handle each size
    // change twice.
    if (!m_subscribed) {
        OVEventManager::Instance().onEvent += m_onEvent;
        m_subscribed = true;
    }
    CreateRT();
}

// Takes over the reference without giving a previous texture back to the pool, so callers pass the
// texture already held or call ReleaseRT first. The image is skipped when no root is loaded; the
// next CreateRT sets it.
void OVUIFakescreen::SetRT(std::shared_ptr<engine::RenderTexture> rt) {
    m_rt = std::move(rt);
    if (m_rt) m_rt->SetName(TextureName);
    Monouifakescreen* ui = GetRoot();
    if (ui && ui->rawimage) ui->rawimage->SetTexture(m_rt);
}

void OVUIFakescreen::CreateRT() {
    // A texture already held is used again and only attached to the raw image of the current root.
    std::shared_ptr<engine::RenderTexture> rt = m_rt;
    if (!rt) {
        const int height = TextureHeightFor(engine::Screen::width(), engine::Screen::height());
        if (height > 0)
            rt = engine::RenderTexture::GetTemporary(TextureWidth, height, TextureDepth,
                                                     engine::RenderTextureFormat::Default);
    }
    SetRT(std::move(rt));
}

void OVUIFakescreen::OnEvent(const EventData& eventData) {
    if (eventData.gameEventType != GameEventType::Game_ScreenSizeChanged) return;
    const OVSettings& settings = OVSettings::Instance();
    const int height = TextureHeightFor(settings.CurScreenWidth, settings.CurScreenHeight);
    if (height <= 0) return;
    // Only the aspect matters: going from 1920 × 1080 to 1280 × 720 gives height 36 both times, so
    // texture and still are kept.
    if (m_rt && m_rt->width() == TextureWidth && m_rt->height() == height) return;
    ReleaseRT();
    SetRT(engine::RenderTexture::GetTemporary(TextureWidth, height, TextureDepth, engine::RenderTextureFormat::Default));
    // The new texture holds no still yet; a hidden dialog can wait, as OnShow renders one.
    if (IsShow()) RenderScreen();
}

void OVUIFakescreen::ReleaseRT() {
    Monouifakescreen* ui = GetRoot();
    // The image lets go of the texture before the pool gets it back, since the pool may hand it to
    // another user.
    if (ui && ui->rawimage) ui->rawimage->ClearTexture();
    if (m_rt) {
        engine::RenderTexture::ReleaseTemporary(m_rt);
        m_rt.reset();
    }
}

void OVUIFakescreen::RenderScreen() {
    if (!m_rt) return;
    engine::Camera* main = OVUIManager::Instance().MainCamera();
    if (!main) return;
    // The camera may be disabled (the full-screen switch turns it off); an explicit render still
    // draws it into the texture. The engine keeps no active render texture of its own here, so
    // only the camera's target is swapped and restored.
    std::shared_ptr<engine::RenderTexture> previous = main->targetTexture;
    main->targetTexture = m_rt;
    main->Render();
    // Without this step the camera would go on drawing into the small texture once it is enabled
    // again.
    main->targetTexture = std::move(previous);
}

void OVUIFakescreen::OnShow() {
    // No 3D camera clears the screen while the fake screen stands in for it.
    if (engine::Camera* ui = OVUIManager::Instance().UICamera()) {
        ui->clearFlags = engine::CameraClearFlags::SolidColor;
        ui->backgroundColor = engine::Color::Black();
    }
    RenderScreen();
}

void OVUIFakescreen::OnHide() {
    if (engine::Camera* ui = OVUIManager::Instance().UICamera()) ui->clearFlags = engine::CameraClearFlags::Depth;
}

void OVUIFakescreen::OnDestroy() {
    // Resets the clear flags here too, so the result does not depend on OnHide having run first.
    if (engine::Camera* ui = OVUIManager::Instance().UICamera()) ui->clearFlags = engine::CameraClearFlags::Depth;
    ReleaseRT();
    if (m_subscribed) {
        OVEventManager::Instance().onEvent -= m_onEvent;
        // Clearing the flag lets the OnInit of a later root subscribe again.
        m_subscribed = false;
    }
}
