/*
 * Orbits a camera around an attach point that the user walks with W, A, S and D, and feeds its
 * position to the grass materials. Each update reads input, which may move the attach point and
 * change the angles or zoom, and then rebuilds the camera's pose from those values. That order
 * lets the camera follow within the same frame. Without a camera among the object's children,
 * Update does nothing.
 */
#include "arttools/GameCamera.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/FieldJson.h"

namespace {

// The horizontal direction at length 1: (0, -0.707, 0.707) becomes (0, 0, 1), so a tilted attach
// point walks as fast as a level one.
engine::Vector3 Flattened(engine::Vector3 v) {
    v.y = 0;
    return v.normalized();
}

}  // namespace

// Assigns the view settings outright, so values given to these fields before the first frame, such
// as Yaw or Distance from scene data, are replaced.
void GameCamera::Start() {
    ZoomMax = 100;
    DistanceMin = 0;
    DistanceMax = 100;
    Far = 200;
    Height = 0.4f;
    Fov = 45;
    Yaw = 0;
    Pitch = 45;
    Distance = 22;
    SmoothSpeed = 4;
    OutsideViewDist = 0.4f;
    Zoom = 2;
    ZoomMin = 0;
    m_Camera = engine::Ref<engine::Camera>(GetGameObject()->GetComponentInChildren<engine::Camera>());
    if (!m_texTrajectory) {
        m_texTrajectory = std::make_shared<engine::Texture>("trajectory", MAPSIZE, MAPSIZE);
        m_texTrajectory->format = "RGBA32";
        // EmptyColor is all zero bytes.
        m_texTrajectory->pixels.assign(static_cast<std::size_t>(MAPSIZE) * MAPSIZE * 4, 0);
    }
    PlaceCamera();
}

void GameCamera::Update() {
    engine::Camera* camera = m_Camera.Get();
    if (!camera) return;
    const float dt = engine::Time::deltaTime();
    ReadInput(dt);
    PlaceCamera();
    // The force drains at ForceParam per second after the last movement, which reset it to Force.
    // With Force 1 and ForceParam 2 it lasts half a second.
    if (m_curForce > 0) m_curForce -= ForceParam * dt;
    // Searched every frame until something is found and then never again, so grass renderers added
    // later are not picked up.
    if (m_GrassMats.empty())
        if (engine::GameObject* grass = engine::GameObject::Find("Grass"))
            for (engine::MeshRenderer* r : grass->GetComponentsInChildren<engine::MeshRenderer>())
                for (const std::shared_ptr<engine::Material>& m : r->materials())
                    if (m) m_GrassMats.push_back(m);
    // Read after PlaceCamera, so the materials get this frame's position.
    const engine::Vector3 p = camera->GetTransform()->position();
    for (const std::shared_ptr<engine::Material>& m : m_GrassMats) {
        m->SetVector("_CameraPos", {p.x, p.y, p.z, 0});
        m->SetTexture("_Trajectory", m_texTrajectory);
    }
}

// Builds the pose from scratch on every call, so the offsets never pile up from frame to frame.
// With the starting values and a level attach point the camera stands 22 away on a 45 degree
// slope, about 15.6 along the ground and 15.6 in height, and then backs off 2 more along its line
// of sight.
void GameCamera::PlaceCamera() {
    engine::Camera* camera = m_Camera.Get();
    engine::Transform* attach = m_attachTrans.Get(*this);
    if (!camera || !attach) return;
    engine::Transform* t = camera->GetTransform();
    t->SetParent(attach, false);
    t->SetLocalPosition(engine::Vector3::zero());
    // Pitch turns first about the right axis and yaw then about up, which keeps the horizon level
    // relative to the attach point; swapping the factors would add roll.
    t->SetLocalRotation(engine::Quaternion::AngleAxis(Yaw, engine::Vector3::up()) *
                        engine::Quaternion::AngleAxis(Pitch, engine::Vector3::right()));
    t->SetPosition(t->position() - t->forward() * Distance);
    t->LookAt(attach->position() + engine::Vector3::up() * Height);
    // LookAt has changed the forward direction, so the zoom runs along the line to the raised
    // target, not along the original slope. Moving this above LookAt would give another position.
    t->SetPosition(t->position() - t->forward() * Zoom);
    camera->fieldOfView = Fov;
    camera->farClipPlane = Far;
    camera->useOcclusionCulling = false;
}

void GameCamera::ReadInput(float dt) {
    using engine::Input;
    using engine::KeyCode;
    if (Input::GetKeyDown(KeyCode::W)) m_fVerticalValue = 1;
    // A release clears the value only while it still belongs to that key: press W, press S,
    // release W, and the movement stays at -1.
    if (Input::GetKeyUp(KeyCode::W) && m_fVerticalValue == 1) m_fVerticalValue = 0;
    if (Input::GetKeyDown(KeyCode::S)) m_fVerticalValue = -1;
    if (Input::GetKeyUp(KeyCode::S) && m_fVerticalValue == -1) m_fVerticalValue = 0;
    if (Input::GetKeyDown(KeyCode::A)) m_fHorizontalValue = -1;
    if (Input::GetKeyUp(KeyCode::A) && m_fHorizontalValue == -1) m_fHorizontalValue = 0;
    if (Input::GetKeyDown(KeyCode::D)) m_fHorizontalValue = 1;
    if (Input::GetKeyUp(KeyCode::D) && m_fHorizontalValue == 1) m_fHorizontalValue = 0;
    if (Input::GetMouseButton(1)) {
        Yaw += dt * Input::GetAxis("Mouse X") * 50;
        Pitch += dt * Input::GetAxis("Mouse Y") * 50;
    }
    // Not scaled by dt, unlike the rotation: a wheel reading of 0.1 brings the camera 0.2 closer
    // whatever the frame rate.
    Zoom -= 2 * Input::GetAxis("Mouse ScrollWheel");
    engine::Transform* attach = m_attachTrans.Get(*this);
    if (!attach || (m_fVerticalValue == 0 && m_fHorizontalValue == 0)) return;
    // Directions come from the attach point, not from the camera's yaw. One key moves 2 units per
    // second; two keys at right angles add up to about 2.8.
    const engine::Vector3 move =
        (Flattened(attach->forward()) * m_fVerticalValue + Flattened(attach->right()) * m_fHorizontalValue) * dt * 2;
    attach->SetPosition(attach->position() + move);
    // Reached only on frames that move the attach point, so the force begins to drain once the
    // keys are released.
    m_curForce = Force;
}

void GameCamera::RegisterComponentType() {
    engine::fieldjson::FieldTable<GameCamera>()
        .Enabled()
        .Custom(
            [](GameCamera& c, const nlohmann::json& f, const engine::ComponentContext&) {
                // The attach point is stored as a reference relative to this component, hence the
                // custom pair; data without it leaves the present reference in place.
                if (auto it = f.find("m_attachTrans"); it != f.end()) c.m_attachTrans.FromJson(*it);
            },
            [](const GameCamera& c, nlohmann::json& j) { j["m_attachTrans"] = c.m_attachTrans.ToJson(c); })
        .Member("Force", &GameCamera::Force)
        .Member("ForceParam", &GameCamera::ForceParam)
        .Member("TopView", &GameCamera::TopView)
        .Member("m_curForce", &GameCamera::m_curForce)
        .Member("Yaw", &GameCamera::Yaw)
        .Member("Pitch", &GameCamera::Pitch)
        .Member("Distance", &GameCamera::Distance)
        .Member("Zoom", &GameCamera::Zoom)
        .Register("GameCamera");
}
