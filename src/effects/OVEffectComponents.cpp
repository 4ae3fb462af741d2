/*
 * Implements the components that adjust effect objects at run time, and registers them so that
 * bundles can create, fill and copy them. Object references are resolved against the owning
 * component at the moment of use, and one that no longer resolves is skipped. Components that work
 * on a neighbour on the same object look it up in Start and test it again on each frame.
 * Registration pairs a reader with a writer for the custom fields, and both must agree on the
 * field name and shape, or copies would lose their data.
 */
#include "effects/OVEffectComponents.h"

#include <algorithm>
#include <cmath>

#include "actors/OVAnimationEffect.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/FieldJson.h"
#include "world/OVWorld.h"

void OVEffectBindingConfig::SetBindings(const std::vector<std::string>& keys,
                                        std::vector<engine::ObjectPathRef<engine::Transform>> values) {
    // The old table is dropped as a whole, and the shorter list sets the count: three keys with
    // two values bind the first two keys.
    EffectBindings.clear();
    const std::size_t n = std::min(keys.size(), values.size());
    for (std::size_t i = 0; i < n; ++i) EffectBindings[keys[i]] = std::move(values[i]);
}

engine::Transform* OVEffectBindingConfig::TryGet(const std::string& name) const {
    auto it = EffectBindings.find(name);
    return it == EffectBindings.end() ? nullptr : it->second.Get(*this);
}

void OVEffectComponents::SetSpeed(float speed) {
    for (auto& p : ParticleSystems)
        if (engine::ParticleSystem* ps = p.Get(*this)) ps->simulationSpeed = speed;
    for (auto& a : Animators)
        if (engine::Animator* an = a.Get(*this)) an->speed = speed;
    for (auto& a : Animations) {
        engine::Animation* an = a.Get(*this);
        // A legacy animation keeps its speed on the clip's state rather than on the component, so
        // the state is looked up by the default clip's name.
        if (!an || !an->clip) continue;
        if (engine::AnimationState* st = an->GetState(an->clip->GetName())) st->speed = speed;
    }
}

void EffectNoTimeScale::Start() {
    if (engine::GameObject* go = GetGameObject()) m_ParticleSystem = go->GetComponent<engine::ParticleSystem>();
}

void EffectNoTimeScale::Update() {
    if (engine::Time::timeScale() > 1e-6f) {
        // While time runs this only rearms the component, so that the next stop starts counting
        // from 0 again.
        m_Begin = false;
        return;
    }
    engine::ParticleSystem* ps = m_ParticleSystem.Get();
    if (!ps) return;
    if (!m_Begin) {
        m_Time = 0;
        m_Begin = true;
    }
    m_Time += engine::Time::unscaledDeltaTime();
    // The whole time since the stop is passed, not the frame's step: with unscaled frames of 0.02,
    // the third call passes 0.06. Passing the step alone would not match the replay from the
    // start.
    ps->Simulate(m_Time, false, true, false);
}

void ParticleScaler::Start() { engine::Object::Destroy(this); }

void ParticleScaler::Update() {
    if (!SetNewScale) return;
    // Cleared first so that one request is applied once; NewScale has to be set together with the
    // flag.
    SetNewScale = false;
    // NewScale is an absolute scale while SetScale takes a factor, hence the division: going from
    // 1 to 2 gives a factor of 2.
    SetScale(NewScale / oldScale);
    oldScale = NewScale;
}

namespace {
// Walks the whole tree below t, but not t itself. A node without a particle system keeps its
// scale, yet its children are still visited.
void ScaleParticleChildren(engine::Transform* t, float scale) {
    for (int i = 0; i < t->childCount(); ++i) {
        engine::Transform* child = t->GetChild(i);
        if (engine::ParticleSystem* ps = child->GetGameObject()->GetComponent<engine::ParticleSystem>()) {
            ps->startSize *= scale;
            ps->startSpeed *= scale;
            child->SetLocalScale(child->localScale() * scale);
        }
        ScaleParticleChildren(child, scale);
    }
}
}  // namespace

void OVScaleTrails(engine::GameObject* root, float scale) {
    if (!root) return;
    for (engine::TrailRenderer* tr : root->GetComponentsInChildren<engine::TrailRenderer>(true)) {
        tr->startWidth *= scale;
        tr->endWidth *= scale;
    }
}

// Multiplies what is there, so calls add up: two calls with 2 leave the object at four times its
// scale. The object's own transform is scaled here, because the walk over the particle children
// starts one level below it.
void ParticleScaler::SetScale(float scale) {
    // A ratio of a NaN or infinite NewScale scales nothing either.
    if (!(scale > 0) || !std::isfinite(scale)) return;
    engine::GameObject* go = GetGameObject();
    if (!go) return;
    engine::Transform* t = go->GetTransform();
    t->SetLocalScale(t->localScale() * scale);
    OVScaleTrails(go, scale);
    ScaleParticleChildren(t, scale);
}

void OVProjectorScale::Start() { m_Projector = GetComponent<engine::Projector>(); }

void OVProjectorScale::LateUpdate() {
    engine::Projector* p = m_Projector.Get();
    // A perspective projector is left alone, as its size does not come from this field.
    if (p && p->orthographic) p->orthographicSize = Scale * Size;
}

void OVProjectorScale::SetInitSizeByScale(float scale) { Size *= scale; }

void OVBillBoard::Update() {
    engine::Camera* cam = targetCamera.Get(*this);
    OVCameraService& world = OVWorld::Camera();
    if (!cam && world.IsCutScenePlaying()) cam = world.CutSceneCamera();
    // Also reached when a cutscene plays but has no camera to give.
    if (!cam) cam = world.mainCamera();
    if (!cam) return;
    engine::Transform* t = GetTransform();
    // Runs from the object to the camera, so the forward axis ends up pointing at the camera
    // rather than away from it.
    const engine::Vector3 toCamera = cam->GetTransform()->position() - t->position();
    if (toCamera.x == 0 && toCamera.y == 0 && toCamera.z == 0) return;  // no direction to face
    t->SetRotation(engine::Quaternion::LookRotation(toCamera));
}

namespace {

template <class T>
using Refs = std::vector<engine::ObjectPathRef<T>>;

// A list of references: read when present, written back for copies.
template <class C, class T>
engine::fieldjson::FieldTable<C>& RefList(engine::fieldjson::FieldTable<C>& table, const std::string& name,
                                          Refs<T> C::*member) {
    // Both lambdas capture the name by value, because the table runs them after this call, when a
    // string made from a literal argument is gone.
    return table.Custom(
        [name, member](C& c, const nlohmann::json& f, const engine::ComponentContext&) {
            // An absent field leaves the list as it was.
            if (auto it = f.find(name); it != f.end()) c.*member = engine::ObjectPathRef<T>::FromJsonList(*it);
        },
        [name, member](const C& c, nlohmann::json& j) {
            j[name] = engine::ObjectPathRef<T>::ToJsonList(c.*member, c);
        });
}

}  // namespace

void RegisterEffectComponentTypes() {
    using engine::ObjectPathRef;
    using engine::fieldjson::FieldTable;
    // The table comes as parallel key and value lists; a key that is no text is skipped with its value.
    FieldTable<OVEffectBindingConfig>()
        .Enabled()
        .Custom(
            [](OVEffectBindingConfig& c, const nlohmann::json& f, const engine::ComponentContext&) {
                auto it = f.find("EffectBindings");
                // The object test must come first, since value() throws on JSON of another kind.
                if (it == f.end() || !it->is_object()) return;
                const nlohmann::json keys = it->value("keys", nlohmann::json::array());
                const nlohmann::json values = it->value("values", nlohmann::json::array());
                if (!keys.is_array()) return;
                std::vector<std::string> names;
                Refs<engine::Transform> targets;
                const Refs<engine::Transform> read = ObjectPathRef<engine::Transform>::FromJsonList(values);
                for (std::size_t i = 0; i < keys.size() && i < read.size(); ++i) {
                    // Names and targets are pushed together, so a skipped key cannot shift the
                    // pairs: keys "a", 5, "b" with targets x, y, z bind "a" to x and "b" to z.
                    if (!keys[i].is_string()) continue;
                    names.push_back(keys[i].get<std::string>());
                    targets.push_back(read[i]);
                }
                c.SetBindings(names, std::move(targets));
            },
            [](const OVEffectBindingConfig& c, nlohmann::json& j) {
                nlohmann::json keys = nlohmann::json::array(), values = nlohmann::json::array();
                // Both lists are filled in one pass, so equal indexes belong together. The map
                // yields names in sorted order, which may differ from the order they were read in.
                for (const auto& [name, target] : c.EffectBindings) {
                    keys.push_back(name);
                    values.push_back(target.ToJson(c));
                }
                j["EffectBindings"] = {{"keys", keys}, {"values", values}};
            })
        .Register("OVEffectBindingConfig");
    {
        // RefList takes the table by non-const reference, so it needs a named variable here
        // instead of a chained temporary.
        FieldTable<OVEffectComponents> table;
        table.Enabled();
        RefList(table, "ParticleSystems", &OVEffectComponents::ParticleSystems);
        RefList(table, "Animators", &OVEffectComponents::Animators);
        RefList(table, "Animations", &OVEffectComponents::Animations);
        table.Register("OVEffectComponents");
    }
    FieldTable<OVBillBoard>()
        .Enabled()
        .Custom(
            [](OVBillBoard& c, const nlohmann::json& f, const engine::ComponentContext&) {
                if (auto it = f.find("targetCamera"); it != f.end()) c.targetCamera.FromJson(*it);
            },
            [](const OVBillBoard& c, nlohmann::json& j) { j["targetCamera"] = c.targetCamera.ToJson(c); })
        .Register("OVBillBoard");
    {
        FieldTable<OVAnimationEffect> table;
        table.Enabled().Member("ActionNames", &OVAnimationEffect::ActionNames);
        RefList(table, "Effects", &OVAnimationEffect::Effects);
        RefList(table, "MountPoints", &OVAnimationEffect::MountPoints);
        table.Member("InScene", &OVAnimationEffect::InScene);
        table.Register("OVAnimationEffect");
    }
    // Nothing but the enabled state is stored; Start finds the particle system again on a copy.
    FieldTable<EffectNoTimeScale>().Enabled().Register("EffectNoTimeScale");
    // oldScale is not among the fields, so a component filled from them starts at 1.
    FieldTable<ParticleScaler>()
        .Enabled()
        .Member("SetNewScale", &ParticleScaler::SetNewScale)
        .Member("NewScale", &ParticleScaler::NewScale)
        .Register("ParticleScaler");
    FieldTable<OVProjectorScale>()
        .Enabled()
        .Member("Scale", &OVProjectorScale::Scale)
        .Member("Size", &OVProjectorScale::Size)
        .Register("OVProjectorScale");
}
