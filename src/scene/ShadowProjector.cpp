/*
 * Each update moves this object to its target first and renders last, so a child camera draws from
 * the target's current place. The component-type registration below lets bundles create it.
 */
#include "scene/ShadowProjector.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/FieldJson.h"
#include "resources/OVAssetsManager.h"

void ShadowProjector::Update() {
    engine::Transform* target = Target.Get();
    if (!target) return;
    GetGameObject()->GetTransform()->SetPosition(target->position());
    if (!TargetCamera && !m_LookedForCamera) {
        // Set before the search, so a search that finds nothing is not repeated every frame. A
        // camera assigned beforehand skips this block and keeps its own settings.
        m_LookedForCamera = true;
        engine::Transform* self = GetGameObject()->GetTransform();
        for (int i = 0; i < self->childCount() && !TargetCamera; ++i)
            if (auto* cam = self->GetChild(i)->GetGameObject()->GetComponentInChildren<engine::Camera>(true)) {
                TargetCamera = cam;
                cam->SetEnabled(false);
                cam->allowHDR = false;
                cam->allowMSAA = false;
            }
    }
    engine::Camera* cam = TargetCamera.Get();
    if (!cam) return;
    if (const auto& diffuse = OVAssetsManager::Instance().ShaderDiffuse)
        cam->RenderWithShader(diffuse, "");
    else
        cam->Render();
}

void RegisterShadowProjectorComponentType() {
    engine::fieldjson::FieldTable<ShadowProjector>().Enabled().Register("ShadowProjector");
}
