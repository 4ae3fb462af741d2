/*
 * Ties a light's fields to their names in bundle data, under the component name "Light".
 */
#include "engine/render/Light.h"

#include "engine/ui/FieldJson.h"

namespace engine {

void RegisterLightComponentType() {
    fieldjson::FieldTable<Light>()
        .Enabled()
        .Member("type", &Light::type)
        .Member("color", &Light::color)
        .Member("intensity", &Light::intensity)
        .Member("bounceIntensity", &Light::bounceIntensity)
        .Member("range", &Light::range)
        .Register("Light");
}

namespace {
// The comma expression runs the registration during static initialisation.
const bool s_registered = (RegisterLightComponentType(), true);
}

}  // namespace engine
