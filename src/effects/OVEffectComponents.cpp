#include "effects/OVEffectComponents.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/FieldJson.h"

void OVEffectBindingConfig::SetBindings(const std::vector<std::string>& keys,
                                        const std::vector<engine::Transform*>& values) {
    EffectBindings.clear();
    const std::size_t n = std::min(keys.size(), values.size());
    for (std::size_t i = 0; i < n; ++i) EffectBindings[keys[i]] = values[i];
}

engine::Transform* OVEffectBindingConfig::TryGet(const std::string& name) const {
    auto it = EffectBindings.find(name);
    return it == EffectBindings.end() ? nullptr : it->second.Get();
}

void OVEffectComponents::SetSpeed(float speed) {
    for (auto& p : ParticleSystems)
        if (engine::ParticleSystem* ps = p.Get()) ps->simulationSpeed = speed;
    for (auto& a : Animators)
        if (engine::Animator* an = a.Get()) an->speed = speed;
    for (auto& a : Animations) {
        engine::Animation* an = a.Get();
        if (!an || !an->clip) continue;
        if (engine::AnimationState* st = an->GetState(an->clip->GetName())) st->speed = speed;
    }
}

void EffectNoTimeScale::Start() {
    if (engine::GameObject* go = GetGameObject()) m_ParticleSystem = go->GetComponent<engine::ParticleSystem>();
}

void EffectNoTimeScale::Update() {
    if (engine::Time::timeScale() > 1e-6f) {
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
    ps->Simulate(m_Time, false, true, false);
}

void ParticleScaler::Start() { engine::Object::Destroy(this); }

void ParticleScaler::Update() {
    if (!SetNewScale) return;
    SetNewScale = false;
    SetScale(NewScale / oldScale);
    oldScale = NewScale;
}

namespace {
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

void OVProjectorScale::Start() {
    if (Size == 0)
        if (auto* p = GetComponent<engine::Projector>()) Size = p->orthographicSize;
}

void OVProjectorScale::Apply() {
    if (auto* p = GetComponent<engine::Projector>()) p->orthographicSize = Scale * Size;
}

void OVProjectorScale::LateUpdate() { Apply(); }

void OVProjectorScale::SetInitSizeByScale(float scale) {
    if (!(scale > 0)) return;
    if (Size == 0)
        if (auto* p = GetComponent<engine::Projector>()) Size = p->orthographicSize;
    Scale *= scale;
    Apply();
}

void OVBillBoard::LateUpdate() {
    engine::Camera* cam = targetCamera.Get();
    if (!cam) cam = engine::Camera::main();
    if (!cam) return;
    engine::Transform* t = GetTransform();
    const engine::Transform* c = cam->GetTransform();
    t->SetRotation(c->rotation());
}

void RegisterEffectComponentTypes() {
    using engine::fieldjson::FieldTable;
    FieldTable<EffectNoTimeScale>().Enabled().Register("EffectNoTimeScale");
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
