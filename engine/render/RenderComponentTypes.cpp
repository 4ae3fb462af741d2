#include "engine/render/RenderComponentTypes.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/FieldJson.h"

namespace engine {

void RegisterRenderComponentTypes() {
    using namespace fieldjson;
    ComponentRegistry::Register<Camera>(
        "Camera",
        [](Camera& c, const nlohmann::json& f, const ComponentContext&) {
            ReadEnabled(c, f);
            Read(f, "fieldOfView", c.fieldOfView);
            Read(f, "nearClipPlane", c.nearClipPlane);
            Read(f, "farClipPlane", c.farClipPlane);
            Read(f, "orthographic", c.orthographic);
            Read(f, "orthographicSize", c.orthographicSize);
            Read(f, "depth", c.depth);
            Read(f, "cullingMask", c.cullingMask);
            Read(f, "clearFlags", c.clearFlags);
            Read(f, "backgroundColor", c.backgroundColor);
            Read(f, "rect", c.rect);
        },
        [](const Camera& c) {
            return nlohmann::json{{"enabled", c.IsEnabled()},
                                  {"fieldOfView", c.fieldOfView},
                                  {"nearClipPlane", c.nearClipPlane},
                                  {"farClipPlane", c.farClipPlane},
                                  {"orthographic", c.orthographic},
                                  {"orthographicSize", c.orthographicSize},
                                  {"depth", c.depth},
                                  {"cullingMask", c.cullingMask},
                                  {"clearFlags", Write(c.clearFlags)},
                                  {"backgroundColor", Write(c.backgroundColor)},
                                  {"rect", Write(c.rect)}};
        });
}

}  // namespace engine
