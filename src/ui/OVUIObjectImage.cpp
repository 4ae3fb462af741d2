// Images, sprites and colours of the UI node.

#include <memory>
#include <string>

#include "core/OVGlobal.h"
#include "core/OVLogManager.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectMask2D.h"
#include "resources/OVAssetsManager.h"
#include "ui/OVUIManager.h"
#include "ui/OVUIObject.h"
#include "ui/widgets/UIWidgetKinds.h"

namespace {

// No value means the text could not be read as a colour; callers then leave the present colours
// alone.
std::optional<engine::Color> ColorOf(std::string_view text) {
    const std::optional<OVGlobal::Color> c = OVGlobal::ConvertRGBAToColor(text);
    if (!c) return std::nullopt;
    return engine::Color{(*c)[0], (*c)[1], (*c)[2], (*c)[3]};
}

engine::Color WithAlpha(engine::Color c, float alpha) {
    c.a = alpha;
    return c;
}

}  // namespace

// Null also when image() is some other kind of Graphic. Sprite methods then do nothing, while the
// colour methods, which use image() directly, still work on it.
engine::Image* OVUIObject::SpriteImage() { return dynamic_cast<engine::Image*>(image()); }

// Checks and records in one step: a new name is remembered at once, so a second call with it
// returns true. SetSprite and SetImagePhoto share this memory, so setting a photo lets the earlier
// sprite name be set again.
bool OVUIObject::RepeatsLastSet(std::string_view name) {
    const std::int32_t h = OVUIManager::GetStringHashCode(name);
    // The hash is a quick first test and the full name settles collisions. The flag tells "nothing
    // set yet" apart from a name whose hash happens to be 0.
    if (m_hasLastSet && h == lastSetHashCode && name == m_lastSetName) return true;
    lastSetHashCode = h;
    m_lastSetName = std::string(name);
    m_hasLastSet = true;
    return false;
}

// An id of 0 means that no task is pending. Both kinds of load are dropped together, because a
// plain sprite and an atlas sprite end up in the same image.
void OVUIObject::DetachSpriteLoads() {
    OVAssetsManager& assets = OVAssetsManager::Instance();
    if (m_LoadSpriteTaskId != 0) assets.RemoveLoad(m_LoadSpriteTaskId, {}, m_onSpriteLoaded, {});
    if (m_LoadAtlasSpriteTaskId != 0) assets.RemoveLoad(m_LoadAtlasSpriteTaskId, {}, m_onAtlasLoaded, {});
    m_LoadSpriteTaskId = 0;
    m_LoadAtlasSpriteTaskId = 0;
}

// Final step of both load callbacks. It turns the loading path into the held bundle reference,
// then shows the sprite.
void OVUIObject::ShowLoadedSprite(std::shared_ptr<engine::Sprite> sprite) {
    engine::Image* img = SpriteImage();
    if (!sprite || !img) return;
    OVAssetsManager& assets = OVAssetsManager::Instance();
    // The old reference goes only now that the new sprite is here.
    assets.DecAssetBundleRefCount(m_strAssetBundleRef);
    m_strAssetBundleRef = std::move(m_strAssetBundleLoading);
    // A moved-from string has no guaranteed content. The explicit clear matters because SetSprite
    // and SetAtlasSprite compare this path after their load call to see whether it was already
    // answered.
    m_strAssetBundleLoading.clear();
    assets.IncAssetBundleRefCount(m_strAssetBundleRef);
    img->SetSprite(std::move(sprite));
    // Has to follow SetSprite, since the size is taken from the sprite now on the image.
    ApplyNativeSize();
    img->SetMaterialDirty();
    img->SetVerticesDirty();
}

void OVUIObject::ApplyNativeSize() {
    if (!m_UseNativeSize) return;
    if (engine::Image* img = SpriteImage())
        if (img->sprite()) img->SetNativeSize();
    if (engine::RawImage* raw = rawImage())
        if (raw->texture()) raw->SetNativeSize();
}

// Accepts a plain sprite name or "atlas:sprite", split at the first colon: "common:ok" goes to
// SetAtlasSprite as "common" and "ok". An empty name is ignored and does not clear the image;
// ClearImage does that.
void OVUIObject::SetSprite(std::string_view name) {
    if (name.empty()) return;
    const std::size_t colon = name.find(':');
    if (colon != std::string_view::npos) {
        if (RepeatsLastSet(name)) return;
        SetAtlasSprite(std::string(name.substr(0, colon)), std::string(name.substr(colon + 1)));
        return;
    }
    engine::Image* img = SpriteImage();
    if (!img) return;
    if (RepeatsLastSet(name)) return;
    // Without this, going back to the former atlas sprite would look like a repeat to
    // SetAtlasSprite and be skipped.
    m_atlasSpriteName.clear();
    UIImagePhoto* photoWidget = photo();
    // The wanted sprite is already showing, so only pending work is stopped; otherwise an earlier
    // request could still replace it.
    if (img->sprite() && img->sprite()->GetName() == name) {
        m_strAssetBundleLoading.clear();
        DetachSpriteLoads();
        if (photoWidget) photoWidget->StopLoading();
        return;
    }
    // The name "hero" becomes "sprite/hero.bundle".
    m_strAssetBundleLoading = "sprite/" + std::string(name) + ".bundle";
    DetachSpriteLoads();
    if (photoWidget) photoWidget->StopLoading();
    if (!m_onSpriteLoaded) {
        // Built once and reused for later loads, so it must not capture anything of a single
        // request. The first sprite among the loaded objects is shown.
        m_onSpriteLoaded = LoadMultiAction([this](const AssetObjects& objs, const std::string&, AssetType) {
            m_LoadSpriteTaskId = 0;
            for (const auto& obj : objs)
                if (auto sprite = std::dynamic_pointer_cast<engine::Sprite>(obj)) {
                    ShowLoadedSprite(std::move(sprite));
                    return;
                }
        });
    }
    // A copy is needed because ShowLoadedSprite clears the member when the answer comes during the
    // call. The comparison below then fails, and the id of a finished task is not stored as
    // pending.
    const std::string path = m_strAssetBundleLoading;
    const std::uint32_t id = OVAssetsManager::Instance().LoadUIMultiAssets(path, m_onSpriteLoaded, AssetType::UI);
    // Answered inside the call (a cached bundle): no task stays pending.
    if (id != 0 && m_strAssetBundleLoading == path) m_LoadSpriteTaskId = id;
}

// Loads "ui/<atlas>.bundle" and picks one sprite from it by name, where SetSprite takes the first
// sprite of its bundle.
void OVUIObject::SetAtlasSprite(const std::string& atlas, const std::string& sprite) {
    engine::Image* img = SpriteImage();
    if (!img) return;
    if (img->sprite() && (m_atlasSpriteName == sprite || img->sprite()->GetName() == sprite)) return;
    // Set before the load starts, because the callback may run inside the call and looks for this
    // name.
    m_atlasSpriteName = sprite;
    m_strAssetBundleLoading = "ui/" + atlas + ".bundle";
    DetachSpriteLoads();
    if (!m_onAtlasLoaded) {
        // Reads the wanted name from the member when the answer arrives. Capturing the parameter
        // would tie this reused callback to the first sprite ever asked for.
        m_onAtlasLoaded = LoadMultiAction([this](const AssetObjects& objs, const std::string&, AssetType) {
            m_LoadAtlasSpriteTaskId = 0;
            for (const auto& obj : objs)
                if (auto s = std::dynamic_pointer_cast<engine::Sprite>(obj))
                    if (s->GetName() == m_atlasSpriteName) {
                        ShowLoadedSprite(std::move(s));
                        return;
                    }
        });
    }
    const std::string path = m_strAssetBundleLoading;
    const std::uint32_t id = OVAssetsManager::Instance().LoadUIMultiAssets(path, m_onAtlasLoaded, AssetType::UI);
    if (id != 0 && m_strAssetBundleLoading == path) m_LoadAtlasSpriteTaskId = id;
}

// Forgets the last name so that the same sprite can be set again afterwards. m_atlasSpriteName may
// stay, as SetAtlasSprite skips a repeat only while the image has a sprite.
void OVUIObject::ClearImage() {
    engine::Image* img = SpriteImage();
    if (!img) return;
    lastSetHashCode = 0;
    m_hasLastSet = false;
    m_lastSetName.clear();
    OVAssetsManager::Instance().DecAssetBundleRefCount(m_strAssetBundleRef);
    // Emptied so that the next ShowLoadedSprite does not give back the same reference a second
    // time.
    m_strAssetBundleRef.clear();
    img->SetSprite(nullptr);
    DetachSpriteLoads();
}

void OVUIObject::SetImageGray(bool gray) {
    engine::Graphic* img = image();
    if (!img) return;
    OVUIManager& ui = OVUIManager::Instance();
    // Grey is recognised by the shared material itself, with no flag kept. Turning grey off
    // therefore leaves an image with some other custom material untouched.
    const bool isGray = ui.matImageGray && img->hasCustomMaterial() && img->material() == ui.matImageGray;
    if (isGray == gray) return;
    if (gray) {
        img->SetMaterial(ui.matImageGray);
        return;
    }
    engine::GameObject* go = GetGameObject();
    // Leaving grey, an image below a RectMask2D or Mask gets matDefUI, and one outside them goes
    // back to having no material of its own.
    const bool masked =
        go->GetComponentInParent<engine::RectMask2D>(true) || go->GetComponentInParent<engine::Mask>(true);
    img->SetMaterial(masked ? ui.matDefUI : nullptr);
}

void OVUIObject::SetImageEnable(bool on) {
    if (engine::Graphic* img = image()) img->SetEnabled(on);
    if (engine::RawImage* raw = rawImage()) raw->SetEnabled(on);
}

// Colours every graphic the node has among image, raw image, text and pop text. Unreadable text is
// logged and changes none of them.
void OVUIObject::SetColor(std::string_view text) {
    const std::optional<engine::Color> c = ColorOf(text);
    if (!c) {
        OVLogManager::Instance().LogError("OVUIObject.SetColor: \"{0}\" is no colour", std::string(text));
        return;
    }
    if (engine::Graphic* img = image()) img->SetColor(*c);
    if (engine::RawImage* raw = rawImage()) raw->SetColor(*c);
    if (engine::Text* t = this->text()) t->SetColor(*c);
    if (UIPopText* pop = poptext()) pop->SetColor(*c);
}

void OVUIObject::SetNativeColor(float r, float g, float b, float a) {
    if (engine::Graphic* img = image()) img->SetColor({r, g, b, a});
}

// The flag is kept, so sprites that finish loading later are sized too. Switching it off does not
// bring back an earlier size; it only stops further resizing.
void OVUIObject::SetNativeSize(bool on) {
    m_UseNativeSize = on;
    ApplyNativeSize();
    if (UIFrameAnimation* frames = frameAnimation()) frames->SetUseNativeSize(on);
}

void OVUIObject::SetImagePhoto(const std::string& file) {
    UIImagePhoto* widget = photo();
    if (!widget) return;
    if (RepeatsLastSet(file)) return;
    // A sprite load still pending could otherwise land on the image after the photo was requested.
    DetachSpriteLoads();
    widget->SetImageFile(file);
    m_atlasSpriteName.clear();
}

void OVUIObject::SetImagePhotoActive(bool on) {
    if (UIImagePhoto* widget = photo()) widget->SetEnabled(on);
}

void OVUIObject::StopLoadingImagePhoto() {
    if (UIImagePhoto* widget = photo()) widget->StopLoading();
}

std::string OVUIObject::GetSpriteName() {
    engine::Image* img = SpriteImage();
    return img && img->sprite() ? img->sprite()->GetName() : std::string();
}

// Replaces only the alpha; each graphic keeps its own red, green and blue.
void OVUIObject::SetAlpha(float alpha) {
    if (engine::Text* t = text()) t->SetColor(WithAlpha(t->color(), alpha));
    if (engine::Graphic* img = image()) img->SetColor(WithAlpha(img->color(), alpha));
    if (engine::RawImage* raw = rawImage()) raw->SetColor(WithAlpha(raw->color(), alpha));
}

// Text is asked before the image, and a node with neither reports 1, fully opaque.
float OVUIObject::GetAlpha() {
    if (engine::Text* t = text()) return t->color().a;
    if (engine::Graphic* img = image()) return img->color().a;
    return 1;
}

void OVUIObject::SetDirty() {
    if (engine::Text* t = text()) t->SetVerticesDirty();
    if (engine::Graphic* img = image()) img->SetVerticesDirty();
}

// An unreadable colour leaves the outline as it is, without the log entry that SetColor writes.
void OVUIObject::SetOutlineColor(std::string_view color) {
    engine::Outline* outline = GetComponent<engine::Outline>();
    if (!outline) return;
    if (const std::optional<engine::Color> c = ColorOf(color)) outline->SetEffectColor(*c);
}

// "fx:spark" loads "spark" from "fx"; a name without a colon, such as "spark", is looked for in
// "ui".
void OVUIObject::SetUIFrame(std::string_view name) {
    UIFrameAnimation* frames = frameAnimation();
    if (!frames) return;
    const std::size_t colon = name.find(':');
    if (colon != std::string_view::npos)
        frames->LoadSprites(std::string(name.substr(0, colon)), std::string(name.substr(colon + 1)));
    else
        frames->LoadSprites("ui", std::string(name));
}

// Replaces the whole list of times; nothing is merged with the previous one.
void OVUIObject::SetUIFrameTime(std::vector<float> times) {
    if (UIFrameAnimation* frames = frameAnimation()) frames->frameTimes = std::move(times);
}

void OVUIObject::UnloadSprites() {
    if (UIFrameAnimation* frames = frameAnimation()) frames->UnloadSprites();
}
