#pragma once
// The authoring form of the pub's light-map component: at run time it loads the template's light
// maps as OVLightMapExporter does (what the pub uses); its own save does nothing in this build.

#include "scene/OVLightMapExporter.h"

class LightMapExporter final : public OVLightMapExporter {
public:
    static constexpr const char* ExportPath = "./Assets/Actor/pub";

    void SaveSettings() override {}

    static void RegisterComponentType();
};
