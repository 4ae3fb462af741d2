/*
 * Fills a scene with the cameras, canvases and event system the UI needs, looking each object up
 * by name and creating it only when the lookup fails. The cameras come first because every canvas
 * built afterwards is bound to one of them. A camera that already exists is fetched for that
 * purpose but not reconfigured, so repeated calls add only what is still absent.
 */
#include "ui/OVFirstScene.h"

#include <string>

#include "core/OVDefine.h"
#include "engine/animation/Animation.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "ui/OVUIManager.h"

namespace {

// Null here means the object already exists, not that something failed; callers configure an
// object only when they get one back.
engine::GameObject* Missing(const char* name, int& made) {
    if (engine::GameObject::Find(name)) return nullptr;
    ++made;
    return engine::GameObject::Create(name);
}

}  // namespace

int OVFirstScene::EnsureBuilt() {
    int made = 0;
    engine::Camera* uiCamera = nullptr;
    engine::Camera* mainCamera = nullptr;

    if (engine::GameObject* go = Missing("MainCamera", made)) {
        go->SetTag("MainCamera");
        mainCamera = go->AddComponent<engine::Camera>();
        mainCamera->depth = 0;
        // Starts from all layers and clears two bits. If the two layers were 5 and 18, bits 5 and
        // 18 would be off and the other thirty on.
        mainCamera->cullingMask = ~((1 << OVDefine::LayerUI) | (1 << OVDefine::LayerHidden));
        // Camera clips play on the camera's own transform.
        go->AddComponent<engine::Animation>()->playAutomatically = false;
        // The scene music plays on the camera's own source.
        go->AddComponent<engine::AudioSource>()->playOnAwake = false;
    } else if (engine::GameObject* existing = engine::GameObject::Find("MainCamera")) {
        mainCamera = existing->GetComponent<engine::Camera>();
    }
    if (engine::GameObject* go = Missing("UICamera", made)) {
        go->SetLayer(OVDefine::LayerUI);
        uiCamera = go->AddComponent<engine::Camera>();
        uiCamera->orthographic = true;
        uiCamera->depth = 1;
        uiCamera->cullingMask = 1 << OVDefine::LayerUI;
        // Clearing depth alone keeps the picture the main camera (depth 0) has already drawn, so
        // the UI lands on top of it.
        uiCamera->clearFlags = engine::CameraClearFlags::Depth;
    } else if (engine::GameObject* existing = engine::GameObject::Find("UICamera")) {
        uiCamera = existing->GetComponent<engine::Camera>();
    }
    // The rig's ears.
    if (engine::GameObject* go = Missing("CameraAttachPoint", made)) go->AddComponent<engine::AudioListener>();
    if (engine::GameObject* go = Missing("UI_Hidden", made)) go->SetLayer(OVDefine::LayerHidden);

    // The index is at once the canvas type, the source of the name and the position in
    // SortingOrder: 0 gets order 20 and 5 gets -10. CanvasCount must therefore not exceed the six
    // entries of that table.
    for (int i = 0; i < OVUIManager::CanvasCount; ++i) {
        const std::string name = std::string("Canvas_") + OVUIManager::CanvasTypeName(i);
        engine::GameObject* go = Missing(name.c_str(), made);
        if (!go) continue;
        go->SetLayer(OVDefine::LayerUI);
        engine::RectTransform::Of(go);
        auto* canvas = go->AddComponent<engine::Canvas>();
        canvas->sortingOrder = SortingOrder[i];
        if (i == static_cast<int>(OVUIManager::CanvasType::WorldSpace)) {
            canvas->renderMode = engine::RenderMode::WorldSpace;
            canvas->SetWorldCamera(mainCamera);
        } else {
            canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
            canvas->SetWorldCamera(uiCamera);
            auto* scaler = go->AddComponent<engine::CanvasScaler>();
            scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
            scaler->referenceResolution = {1920, 1080};
            scaler->matchWidthOrHeight = 0.5f;
        }
        go->AddComponent<engine::CanvasGroup>();
        go->AddComponent<engine::GraphicRaycaster>();
    }

    // Either test is enough to hold back a second event system, which may be running under another
    // name. This object bypasses Missing, so it is counted by hand.
    if (!engine::EventSystem::current() && !engine::GameObject::Find("EventSystem")) {
        ++made;
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    }
    return made;
}
