#pragma once
// The bundle fields every graphic has: colour, raycast target, material (written only when the
// graphic has its own). Components derived from a graphic start their field table from it.

#include "engine/assets/ComponentContext.h"
#include "engine/assets/Material.h"
#include "engine/ui/FieldJson.h"
#include "engine/ui/Graphic.h"

namespace engine {

template <class C>
fieldjson::FieldTable<C> GraphicFieldTable() {
    return fieldjson::FieldTable<C>()
        .Enabled()
        .Property("color", &Graphic::color, &Graphic::SetColor)
        .Member("raycastTarget", &Graphic::raycastTarget)
        .Custom(
            [](C& g, const nlohmann::json& f, const ComponentContext& ctx) {
                if (auto* m = fieldjson::Get(f, "material")) g.SetMaterial(ctx.Resolve<Material>(*m));
            },
            [](const C& g, nlohmann::json& j) {
                j["material"] = g.hasCustomMaterial() ? ComponentContext::RefOf(g.material()) : nlohmann::json(nullptr);
            });
}

}  // namespace engine
