/*
 * Teaches the bundle component registry to read two model components from JSON. The walking step
 * is a plain member, while the attack timings need a custom reader and writer for their list. A
 * static initialiser runs the registration at program start.
 */
#include "actors/OVAnimationConfig.h"

#include "engine/assets/JsonChecks.h"
#include "engine/ui/FieldJson.h"

void OVAnimationConfig::RegisterTypes() {
    using namespace engine::fieldjson;
    // Set before the work, so a second call returns at once and registers nothing twice.
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    FieldTable<OVAnimationConfig>().Member("MoveStep", &OVAnimationConfig::MoveStep).Register(TypeName);
    // {"AnimationInfoList": [{"actionName": "attack1", "hitPoint": 12, "startAttackPoint": 4}, ...]};
    // an entry of the wrong form is skipped, a missing field keeps its default.
    FieldTable<OVAttackAnimationParamList>()
        .Custom(
            [](OVAttackAnimationParamList& c, const nlohmann::json& f, const engine::ComponentContext&) {
                auto* list = Get(f, "AnimationInfoList");
                // Returns before the clear: a missing or malformed list keeps the present entries,
                // while an empty array empties them.
                if (!list || !list->is_array()) return;
                c.AnimationInfoList.clear();
                for (auto& e : *list) {
                    if (!e.is_object()) continue;
                    OVAttackAnimationInfo info;
                    // Each field is checked for its type before the read, so a text in hitPoint
                    // leaves 0 there and the entry is still added.
                    if (auto n = e.find("actionName"); n != e.end() && n->is_string())
                        info.actionName = n->get<std::string>();
                    if (auto n = e.find("hitPoint"); n != e.end() && n->is_number()) info.hitPoint = n->get<float>();
                    if (auto n = e.find("startAttackPoint"); n != e.end() && n->is_number())
                        info.startAttackPoint = n->get<float>();
                    c.AnimationInfoList.push_back(std::move(info));
                }
            },
            [](const OVAttackAnimationParamList& c, nlohmann::json& j) {
                nlohmann::json list = nlohmann::json::array();
                for (auto& i : c.AnimationInfoList)
                    list.push_back({{"actionName", i.actionName},
                                    {"hitPoint", i.hitPoint},
                                    {"startAttackPoint", i.startAttackPoint}});
                j["AnimationInfoList"] = std::move(list);
            })
        .Register(OVAttackAnimationParamList::TypeName);
}

namespace {
// The comma expression turns the void call into a value that can initialise a constant.
const bool s_registered = (OVAnimationConfig::RegisterTypes(), true);
}  // namespace
