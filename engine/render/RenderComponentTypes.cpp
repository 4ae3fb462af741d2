/*
 * Binds Camera's JSON field names to its members through one field table.
 */
#include "engine/render/RenderComponentTypes.h"

#include "engine/render/Camera.h"
#include "engine/ui/FieldJson.h"

namespace engine {

void RegisterRenderComponentTypes() {
    // Each string is the key used in the data, so a member can be renamed freely but changing a
    // string breaks existing bundles. A new Camera field needs its own line here, before Register
    // ends the chain.
    fieldjson::FieldTable<Camera>()
        .Enabled()
        .Member("fieldOfView", &Camera::fieldOfView)
        .Member("nearClipPlane", &Camera::nearClipPlane)
        .Member("farClipPlane", &Camera::farClipPlane)
        .Member("orthographic", &Camera::orthographic)
        .Member("orthographicSize", &Camera::orthographicSize)
        .Member("depth", &Camera::depth)
        .Member("cullingMask", &Camera::cullingMask)
        .Member("clearFlags", &Camera::clearFlags)
        .Member("backgroundColor", &Camera::backgroundColor)
        .Member("rect", &Camera::rect)
        .Member("allowHDR", &Camera::allowHDR)
        .Member("allowMSAA", &Camera::allowMSAA)
        .Member("forceIntoRenderTexture", &Camera::forceIntoRenderTexture)
        .Member("depthTextureMode", &Camera::depthTextureMode)
        .Register("Camera");
}

}  // namespace engine
