/*
 * Walks a target over the ground from the keys and keeps a camera behind it. Update turns mouse
 * input into Yaw, Pitch and Distance and sets the camera's rotation. LateUpdate reads that
 * rotation twice, to turn the keys into a walking direction and to place the camera around the
 * moved target, so it depends on Update having gone before.
 */
#include "arttools/TPCameraController.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/FieldJson.h"

// Without a target the animation reference stays empty; LateUpdate tests for that and skips the
// cross-fades.
void TPCameraController::Start() {
    if (engine::Transform* target = Target.Get(*this))
        TargetAnimation = engine::Ref<engine::Animation>(target->GetGameObject()->GetComponent<engine::Animation>());
}

void TPCameraController::Update() {
    using engine::Input;
    if (Input::GetMouseButton(1)) {
        Yaw += Input::GetAxis(InputAxes.Horizontal.Name) * InputAxes.Horizontal.Sensitivity;
        Pitch += Input::GetAxis(InputAxes.Vertical.Name) * InputAxes.Vertical.Sensitivity;
    }
    // Zooming needs no button held, and a positive axis value brings the camera closer. The three
    // values are updated before the camera is looked up, so input counts even while there is none.
    Distance -= Input::GetAxis(InputAxes.Zoom.Name) * InputAxes.Zoom.Sensitivity;
    engine::Camera* camera = TPCamera.Get(*this);
    if (!camera) return;
    engine::Transform* t = camera->GetTransform();
    t->SetLocalEulerAngles({Pitch, Yaw, 0});
    if (engine::GameObject* grass = engine::GameObject::Find("Grass")) {
        const engine::Vector3 p = t->position(), back = -t->forward();
        for (engine::MeshRenderer* r : grass->GetComponentsInChildren<engine::MeshRenderer>())
            for (const std::shared_ptr<engine::Material>& m : r->materials()) {
                // A renderer may have an empty material slot.
                if (!m) continue;
                m->SetVector("_CameraPos", {p.x, p.y, p.z, 0});
                m->SetVector("_CameraDir", {back.x, back.y, back.z, 0});
            }
    }
}

void TPCameraController::LateUpdate() {
    using engine::Input;
    using engine::KeyCode;
    engine::Transform* target = Target.Get(*this);
    engine::Camera* camera = TPCamera.Get(*this);
    if (!target || !camera) return;
    engine::Transform* cam = camera->GetTransform();
    // Opposite keys cancel to 0, which is why held is worked out from the keys and not from these
    // two values.
    const float forward = (Input::GetKey(KeyCode::W) ? 1.0f : 0.0f) - (Input::GetKey(KeyCode::S) ? 1.0f : 0.0f);
    const float side = (Input::GetKey(KeyCode::D) ? 1.0f : 0.0f) - (Input::GetKey(KeyCode::A) ? 1.0f : 0.0f);
    const bool held = Input::GetKey(KeyCode::W) || Input::GetKey(KeyCode::S) || Input::GetKey(KeyCode::A) ||
                      Input::GetKey(KeyCode::D);
    engine::Vector3 direction;
    engine::Animation* animation = TargetAnimation.Get();
    if (held) {
        engine::Vector3 flat = cam->forward();
        // Dropping the height keeps the walk level, and normalising keeps its speed independent of
        // the pitch: at 36 degrees the level part of the view direction is only about 0.81 long.
        flat.y = 0;
        flat.Normalize();
        // The input's angle from straight on (W + S alone, like no turn, walks straight on).
        const float angle = engine::Mathf::Rad2Deg * std::atan2(side, forward);
        // W and D give atan2(1, 1), 45 degrees to the right; A alone gives -90, S alone 180.
        direction = engine::Quaternion::AngleAxis(angle, engine::Vector3::up()) * flat;
        // A direction without length gives no facing, so the target keeps its old one.
        if (direction.sqrMagnitude() > 0) target->SetForward(direction);
        // The IsPlaying test keeps the fade from being started again on every frame the key is
        // held.
        if (animation && !animation->IsPlaying("run")) animation->CrossFade("run", CrossFadeTime);
    } else if (animation && !animation->IsPlaying("idle")) {
        animation->CrossFade("idle", CrossFadeTime);
    }
    // With no key held direction keeps its default value and the target stays in place, but its
    // height is still taken from the ground below.
    engine::Vector3 p = target->position() + direction * (MoveSpeed * engine::Time::deltaTime());
    engine::RaycastHit hit;
    const engine::Vector3 from{p.x, RaycastHeight.Maximum, p.z};
    // With the default limits the ray starts at height 1000 and is 1000 - (-1000) = 2000 long, so
    // it ends at -1000.
    p.y = engine::Physics::Raycast(from, engine::Vector3::down(), &hit, RaycastHeight.Maximum - RaycastHeight.Minimum)
              ? hit.point.y
              : 0.0f;
    target->SetPosition(p);
    // Uses the new target position, so the camera follows within the same frame. The rotation is
    // not touched here.
    cam->SetPosition(p - cam->forward() * Distance + cam->up() * VerticalOffset);
}

void TPCameraController::RegisterComponentType() {
    using engine::fieldjson::Get;
    // InputAxes is not in the table, so axis names and sensitivities keep the defaults of the
    // class unless code changes them.
    engine::fieldjson::FieldTable<TPCameraController>()
        .Enabled()
        .Custom(
            [](TPCameraController& c, const nlohmann::json& f, const engine::ComponentContext&) {
                // A missing key leaves the reference as it was. The references go through custom
                // functions because writing them needs the component itself, as ToJson(c) shows.
                if (auto* v = Get(f, "Target")) c.Target.FromJson(*v);
                if (auto* v = Get(f, "TPCamera")) c.TPCamera.FromJson(*v);
            },
            [](const TPCameraController& c, nlohmann::json& j) {
                j["Target"] = c.Target.ToJson(c);
                j["TPCamera"] = c.TPCamera.ToJson(c);
            })
        .Member("MoveSpeed", &TPCameraController::MoveSpeed)
        .Member("Pitch", &TPCameraController::Pitch)
        .Member("Yaw", &TPCameraController::Yaw)
        .Member("Distance", &TPCameraController::Distance)
        .Member("VerticalOffset", &TPCameraController::VerticalOffset)
        .Custom(
            [](TPCameraController& c, const nlohmann::json& f, const engine::ComponentContext&) {
                // Anything but an object leaves both limits unchanged.
                if (auto* v = Get(f, "RaycastHeight"); v && v->is_object()) {
                    engine::fieldjson::Read(*v, "Minimum", c.RaycastHeight.Minimum);
                    engine::fieldjson::Read(*v, "Maximum", c.RaycastHeight.Maximum);
                }
            },
            [](const TPCameraController& c, nlohmann::json& j) {
                j["RaycastHeight"] = {{"Minimum", c.RaycastHeight.Minimum}, {"Maximum", c.RaycastHeight.Maximum}};
            })
        .Register("TPCameraController");
}
