// Whether a skill turns the local player toward its target while the stick is touched: the
// input manager's answer from the frame's joystick step decides, not the raw axes, which the
// on-screen stick writes in the UI's step after it. Both skill states follow the same rule.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "actors/OVActorEvents.h"
#include "tests/actors/main/PlayerRun.h"

namespace {

using engine::Vector2;
using engine::Vector3;

class SkillTurn : public ovtest::PlayerRun {};

TEST_F(SkillTurn, TheStickAsTheJoystickStepSawItKeepsTheDirection) {
    const struct {
        const char* name;
        Vector2 before;                 // the axes in the frames before the cast
        std::optional<Vector2> during;  // written in the cast's frame, after the joystick step
        bool turns;
    } sticks[] = {
        {"untouched", {0, 0}, std::nullopt, true},
        {"held", {0, 1}, std::nullopt, false},
        {"pressed in the cast's frame", {0, 0}, Vector2{0, 1}, true},
        {"let go in the cast's frame", {0, 1}, Vector2{0, 0}, false},
    };
    const struct {
        const char* name;
        const char* push;
        const char* end;
    } skills[] = {
        {"normal skill", "p:PushSkillNormalEvent(7, 1, 2, 0, 0, 0, 0, 1, false)", ""},
        {"intonation", "p:PushSkillSingingStartEvent(7, 1, 2, 0, 0, 4, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1)",
         "p:PushSkillSingingCutEvent(7, 1)"},
    };
    OVActorMain& p = Runner({5, 0, 5});
    Other(2, EActorType::NPC, {5, 0, 8});
    // The stick moves nothing here (the scripts switched that off); it only counts as steering.
    Lua("p:SetJoystickActive(false)");
    OVInputManager& input = OVInputManager::Instance();
    for (const auto& skill : skills) {
        for (const auto& stick : sticks) {
            SCOPED_TRACE(std::string(skill.name) + ", stick " + stick.name);
            input.SetJoystickAxis(stick.before);
            Frame();
            p.SetDir({1, 0, 0});
            OVSkillCsvData& csv = OVActorEvents::SkillCsvData;
            csv.Reset();
            csv.SkillID = 7;
            csv.TurnFace = true;
            Lua(skill.push);
            Frame(0.05f, [&] {
                if (stick.during) input.SetJoystickAxis(*stick.during);
            });
            const Vector3 d = p.Dir();
            if (stick.turns) {
                EXPECT_NEAR(d.z, 1, 1e-5f) << "turned toward the target";
            } else {
                EXPECT_NEAR(d.x, 1, 1e-5f) << "kept its direction";
            }
            if (*skill.end) Lua(skill.end);
            input.SetJoystickAxis({0, 0});
            Frame();
        }
    }
}

}  // namespace
