#pragma once
// The engine's outline and drop shadow on a UI graphic, switched off below their graphic level.
// Each class has its own level for all its instances (set by "CS_SetUIGraphicLevel").

#include "engine/ui/Outline.h"
#include "engine/ui/Shadow.h"
#include "ui/widgets/UIGraphicLevel.h"

class UIConfOutline : public engine::Outline {
public:
    static constexpr const char* TypeName = "UIConfOutline";
    static EUIGraphicLevel SystemGraphicLevel;
    EUIGraphicLevel SelfGraphicLevel = EUIGraphicLevel::Level_Low;
    bool IsOn() const { return uigraphic::IsOn(SystemGraphicLevel, SelfGraphicLevel); }
    void ModifyMesh(engine::VertexHelper& vh) override;
};

class UIConfShadow : public engine::Shadow {
public:
    static constexpr const char* TypeName = "UIConfShadow";
    static EUIGraphicLevel SystemGraphicLevel;
    EUIGraphicLevel SelfGraphicLevel = EUIGraphicLevel::Level_Low;
    bool IsOn() const { return uigraphic::IsOn(SystemGraphicLevel, SelfGraphicLevel); }
    void ModifyMesh(engine::VertexHelper& vh) override;
};
