#pragma once
// One live sub-effect of a live effect, in its least form: it is born when its effect loads,
// counts its record's Life from that birth and then dies. It never obtains an effect object
// (object loads, pools and placement come with the sub-effect's full work), so every
// operation that would touch an object does nothing.

#include <string>

#include "engine/math/Vector3.h"

class OVEffect;
class OVSubEffectData;

namespace engine {
class GameObject;
}

class OVSubEffect {
public:
    explicit OVSubEffect(OVEffect* father) : FatherEffect(father) {}

    OVEffect* FatherEffect = nullptr;
    engine::Vector3 BornPos;
    float BornTime = 0;
    bool Dead = false;
    bool Visible = false;
    bool CanUpdateScale = false;

    // Keeps the record and starts the clock; false for none.
    bool Load(const OVSubEffectData* data);
    // Dies once the record's Life (> 0) has passed since birth.
    void Update();
    void LateUpdate() {}
    void Release();

    const OVSubEffectData* Data() const { return m_Data; }
    // The sub-effect's object: none in this form.
    engine::GameObject* EffectObject() const { return nullptr; }

    void SetScale(const engine::Vector3&) {}
    void SetScale(float) {}
    void SetTiling(float, float) {}
    void SetVisible(bool) {}
    void refreshLayer() {}
    void SetParticleSystemEmission(bool) {}
    void InitPosition() {}
    void SetDir(const engine::Vector3&) {}
    void SetSpeed(float) {}
    void PlayAnimation(const std::string&, int, int, float, float) {}

private:
    const OVSubEffectData* m_Data = nullptr;
};
