/*
 * Turns keyboard, mouse, joystick and finger input into camera moves, movement of the main actor
 * and calls into the scripts. Update steps the gesture module first, which drives the handlers
 * subscribed in Init, then reads keys and mouse on Windows, then steers the actor and finally
 * handles dragging. Movement keys and the joystick write the same pair of axis values, which
 * UpdateJoystick turns into movement and a single stop. The GUI flags of a finger decide whether a
 * gesture belongs to the interface or to the world. Reset and Release undo the subscriptions made
 * by Init.
 */
#include "camera/OVInputManager.h"

#include <cmath>

#include "actors/OVActor.h"
#include "actors/OVActorLight.h"
#include "actors/OVActorLightManager.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "actors/OVPub.h"
#include "camera/OVCameraManager.h"
#include "camera/OVCreateRole.h"
#include "core/OVDefine.h"
#include "core/OVGlobal.h"
#include "core/OVInternalConfig.h"
#include "core/OVKeyCodeConfig.h"
#include "core/OVLogManager.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/text/NumberParse.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "platform/PlatformHelper.h"
#include "scene/OVSceneManager.h"
#include "script/OVLuaScripteManager.h"
#include "ui/OVUIDebug.h"
#include "ui/OVUIManager.h"
#include "voxel/OVVoxelEdit.h"

namespace {

using Platform = PlatformHelper::RuntimePlatform;
using engine::Input;
using engine::KeyCode;
using engine::Vector2;
using engine::Vector3;

Platform Runtime() {
    PlatformHelper* helper = PlatformHelper::Instance();
    // Without a helper the editor is assumed, so keyboard and mouse still work, with the fixed
    // layout.
    return helper ? helper->GetRuntimePlatform() : Platform::WindowsEditor;
}

bool IsWindows(Platform p) {
    return p == Platform::WindowsPlayer || p == Platform::WindowsEditor || p == Platform::WindowsRelease;
}

constexpr std::int32_t Code(KeyCode key) { return static_cast<std::int32_t>(key); }

// The player's binding for a default key (the default itself when it has none).
std::int32_t Mapped(KeyCode key) { return OVKeyCodeConfig::Instance().GetKeyCodeSetting(Code(key)); }

OVLuaScripteManager& Lua() { return OVLuaScripteManager::Instance(); }

// The engine's 2D normalising rule: zero below its epsilon, never NaN.
Vector2 Normalized(const Vector2& v) {
    const float m = v.magnitude();
    return m > Vector3::kNormalizeEpsilon ? v / m : Vector2{};
}

// The unsigned angle in degrees between two 2D vectors (0 when either is zero).
float UnsignedAngle(const Vector2& from, const Vector2& to) {
    const float denominator = std::sqrt((from.x * from.x + from.y * from.y) * (to.x * to.x + to.y * to.y));
    if (denominator < 1e-15f) return 0;
    float dot = (from.x * to.x + from.y * to.y) / denominator;
    // Rounding can push the quotient slightly past 1, for instance to 1.0000001, and acos would
    // then return NaN.
    dot = engine::Mathf::Clamp(dot, -1.0f, 1.0f);
    return std::acos(dot) * engine::Mathf::Rad2Deg;
}

Vector2 UIPos(const engine::Finger& finger) {
    return OVUIManager::Instance().GetUIPosByScreenPos(finger.screenPosition.x, finger.screenPosition.y);
}

// The nearest selectable on the object or above it decides by its own flag; none: false.
bool NearestSelectableInteractable(engine::GameObject* object) {
    // The walk goes up through the parents so that a touch on a label or icon inside a button
    // finds the button.
    for (engine::Transform* t = object->GetTransform(); t; t = t->GetParent()) {
        if (const engine::Selectable* s = t->GetGameObject()->GetComponent<engine::Selectable>())
            return s->interactable();
    }
    return false;
}

// The first item of a name split on "_" is "farmland" and the second a 32-bit integer.
bool FarmlandNumber(const std::string& name, std::int32_t& number) {
    // "farmland_12" and "farmland_12_a" both give 12. "farmland" has no underscore, "farmlands_12"
    // has another first item and "farmland_x" has no number, so these fail.
    const std::size_t first = name.find('_');
    if (first == std::string::npos || name.compare(0, first, "farmland") != 0) return false;
    const std::size_t second = name.find('_', first + 1);
    const std::string part =
        name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    return engine::NumberParse::TryParseInt32(part, number);
}

}  // namespace

OVInputManager& OVInputManager::Instance() {
    static OVInputManager s_instance;
    return s_instance;
}

// The handlers are kept as members so that Unsubscribe can hand the gesture module the same
// objects that Subscribe added.
OVInputManager::OVInputManager()
    : m_TapHandler([this](const engine::Finger& f) { OnFingerTap(f); }),
      m_DownHandler([this](const engine::Finger& f) { OnFingerDown(f); }),
      m_UpHandler([this](const engine::Finger& f) { OnFingerUp(f); }),
      m_PinchHandler([this](float scale) { OnPinch(scale); }) {}

// Restores the three control flags and subscribes. The axis values are left alone;
// ResetJoystickAxis clears those.
void OVInputManager::Init() {
    BanKeyEvent = false;
    CanMoveByJoystick = true;
    InKeyCodeSetting = false;
    Subscribe();
}

void OVInputManager::Reset() { Unsubscribe(); }
void OVInputManager::Release() { Unsubscribe(); }

void OVInputManager::Subscribe() {
    if (m_Subscribed) return;  // a second Init does not double every event
    engine::FingerGestures& gestures = engine::FingerGestures::Instance();
    gestures.onFingerTap += m_TapHandler;
    gestures.onFingerDown += m_DownHandler;
    gestures.onPinch += m_PinchHandler;
    gestures.onFingerUp += m_UpHandler;
    m_Subscribed = true;
}

// Runs whether or not the handlers are subscribed. Clearing the flag is what lets a later Init
// subscribe again.
void OVInputManager::Unsubscribe() {
    engine::FingerGestures& gestures = engine::FingerGestures::Instance();
    gestures.onFingerTap -= m_TapHandler;
    gestures.onFingerDown -= m_DownHandler;
    gestures.onPinch -= m_PinchHandler;
    gestures.onFingerUp -= m_UpHandler;
    m_Subscribed = false;
}

// The instance lives as long as the process, so without this an axis or flag left by one test
// would carry over into the next.
void OVInputManager::ResetForTests() {
    Unsubscribe();
    CanMoveByJoystick = true;
    InKeyCodeSetting = false;
    BanKeyEvent = false;
    tempRaycastResults.clear();
    m_vecJoystickDir = {};
    m_bJoystickWork = false;
    m_fHorizontalValue = 0;
    m_fVerticalValue = 0;
}

// ---------------------------------------------------------------- per-frame step

void OVInputManager::Update() {
    // The gesture module's own step: its events reach the handlers now, before the drag reads
    // the fingers.
    engine::FingerGestures::Instance().Update();
    // On other platforms no keys are read here, and the axis values come from SetJoystickAxis
    // alone.
    if (IsWindows(Runtime())) {
        OnKeyEvent();
        OnMouseEvent();
        // Sent in every Windows frame, also with false. Since the joystick shares the two values,
        // its movement is reported here as well.
        Lua().CallLuaFunction("OVGameManager.onKeyboardMove", m_fHorizontalValue != 0 || m_fVerticalValue != 0);
    }
    // Comes after the keys so that a movement key pressed in this frame already moves the actor in
    // this frame.
    UpdateJoystick();
    UpdateFingerSwipe();
}

// ---------------------------------------------------------------- keyboard

void OVInputManager::OnKeyEvent() {
    const Platform runtime = Runtime();
    if (runtime == Platform::WindowsRelease)
        ReleaseLayout();
    else if (runtime == Platform::WindowsPlayer || runtime == Platform::WindowsEditor)
        FixedLayout();
}

void OVInputManager::FixedLayout() {
    DebugPanelKeys(Code(KeyCode::Return), Code(KeyCode::Delete), Code(KeyCode::UpArrow), Code(KeyCode::DownArrow));
    if (Input::GetKeyDown(KeyCode::F8)) Lua().CallLuaFunction("uiperformance.show");
    // The debug panel keys and F8 above work even while a text input has the focus. Everything
    // below is skipped then, so typing "w" into a text does not start the actor walking.
    if (OVUIManager::Instance().getIsFocusOnInput()) return;
    MovementKeys(Code(KeyCode::W), Code(KeyCode::A), Code(KeyCode::S), Code(KeyCode::D));
    if (Input::GetKeyDown(KeyCode::Space)) Lua().CallLuaFunction("OVGameManager.onKeyEvent", 32, true);
    // Relies on the keypad codes being consecutive: button 3 reads Keypad0 + 3, the code of
    // Keypad3.
    for (int button = 1; button <= 6; ++button) {
        if (Input::GetKeyUp(Code(KeyCode::Keypad0) + button))
            Lua().CallLuaFunction("uibattle.onbutton_skillbykeyboard", button);
    }
    if (Input::GetKeyUp(KeyCode::Keypad7)) {
        OVCameraManager& camera = OVCameraManager::Instance();
        camera.SetIsEditMode(!camera.IsEditMode());
    }
    if (Input::GetKeyUp(KeyCode::Keypad8)) Lua().CallLuaFunction("UIManager.setForShot");
    OVActorMain& main = OVActorMain::Instance();
    // The main actor may have no object or animation yet, so both are tested before use.
    if (Input::GetKeyUp(KeyCode::Keypad9) && main.ActorObject && main.ActorAnimation)
        main.ActorAnimation->PlayRandomAnimation();
    if (Input::GetKeyUp(KeyCode::Keypad0) && main.ActorObject && main.ActorAnimation)
        main.ActorAnimation->StopAnimation();
    CameraKeys(Code(KeyCode::UpArrow), Code(KeyCode::DownArrow), Code(KeyCode::LeftArrow), Code(KeyCode::RightArrow));
    if (Input::GetKeyUp(KeyCode::Escape)) Lua().CallLuaFunction("UIManager.closeDialogByBack");
}

void OVInputManager::ReleaseLayout() {
    if (InKeyCodeSetting) {
        // Only keyboard keys are captured, and only when released: holding a key or pressing a
        // mouse button captures nothing. Nothing else of the keyboard runs in such a frame.
        for (std::int32_t code = 0; code <= LastKeyboardCode; ++code) {
            // When several keys come up in one frame the lowest code is taken. While none comes up
            // the flag stays set, and the capture waits on through the following frames.
            if (!Input::GetKeyUp(code)) continue;
            // The flag falls back whatever the script does with the key.
            struct Clear {
                bool& flag;
                ~Clear() { flag = false; }
            } clear{InKeyCodeSetting};
            Lua().CallLuaFunction("uisettingkeyboard.setKeyCodeSetting", code);
            break;
        }
        return;
    }
    // Tested after the capture, so a ban does not keep the player from choosing a key. FixedLayout
    // does not look at this flag.
    if (BanKeyEvent) return;
    DebugPanelKeys(Mapped(KeyCode::Return), Mapped(KeyCode::Delete), Mapped(KeyCode::UpArrow),
                   Mapped(KeyCode::DownArrow));
    if (OVUIManager::Instance().getIsFocusOnInput()) return;
    MovementKeys(Mapped(KeyCode::W), Mapped(KeyCode::A), Mapped(KeyCode::S), Mapped(KeyCode::D));
    SkillKeys();
    CameraKeys(Mapped(KeyCode::UpArrow), Mapped(KeyCode::DownArrow), Mapped(KeyCode::LeftArrow),
               Mapped(KeyCode::RightArrow));
    if (Input::GetKeyUp(Mapped(KeyCode::Escape))) Lua().CallLuaFunction("UIManager.closeDialogByBack");
}

// A press sets the direction, and a release clears it only if that direction is still the current
// one. Hold A (-1), then press D (1): releasing A leaves 1 because the value is no longer -1, and
// releasing D then gives 0. An unconditional clear would stop the actor while D is still held.
void OVInputManager::MovementKeys(std::int32_t w, std::int32_t a, std::int32_t s, std::int32_t d) {
    if (Input::GetKeyDown(w)) m_fVerticalValue = 1;
    if (Input::GetKeyDown(a)) m_fHorizontalValue = -1;
    if (Input::GetKeyDown(s)) m_fVerticalValue = -1;
    if (Input::GetKeyDown(d)) m_fHorizontalValue = 1;
    if (Input::GetKeyUp(w)) {
        if (m_fVerticalValue == 1) m_fVerticalValue = 0;
        StopIfCentred();
    }
    if (Input::GetKeyUp(a)) {
        if (m_fHorizontalValue == -1) m_fHorizontalValue = 0;
        StopIfCentred();
    }
    if (Input::GetKeyUp(s)) {
        if (m_fVerticalValue == -1) m_fVerticalValue = 0;
        StopIfCentred();
    }
    if (Input::GetKeyUp(d)) {
        if (m_fHorizontalValue == 1) m_fHorizontalValue = 0;
        StopIfCentred();
    }
}

// Tells the scripts of a stop only when both axes are back at zero. With W and D held, releasing W
// leaves the horizontal value at 1 and sends nothing; releasing D then sends the stop. The actor's
// own stop comes separately, from UpdateJoystick.
void OVInputManager::StopIfCentred() {
    if (m_fHorizontalValue == 0 && m_fVerticalValue == 0) Lua().CallLuaFunction("OVGameManager.onKeyboardStop");
}

// The keys are read as held, so a step is added in each frame while one is down. Left and right
// zoom the camera; they do not turn it.
void OVInputManager::CameraKeys(std::int32_t up, std::int32_t down, std::int32_t left, std::int32_t right) {
    OVCameraManager& camera = OVCameraManager::Instance();
    if (Input::GetKey(up)) camera.DoPitch(CameraKeyStep);
    if (Input::GetKey(down)) camera.DoPitch(-CameraKeyStep);
    if (Input::GetKey(left)) camera.DoZoom(CameraKeyStep);
    if (Input::GetKey(right)) camera.DoZoom(-CameraKeyStep);
}

void OVInputManager::SkillKeys() {
    if (Input::GetKeyDown(Mapped(KeyCode::Space))) Lua().CallLuaFunction("uibattle.onbutton_skilldownbykeyboard", 15);
    // This key stays out of the table below because its press and release have script functions of
    // their own that take no button number.
    const std::int32_t g = Mapped(KeyCode::G);
    if (Input::GetKeyUp(g)) Lua().CallLuaFunction("uibattle.onbutton_skill1upbykeyboard");
    if (Input::GetKeyDown(g)) Lua().CallLuaFunction("uibattle.onbutton_skill1downbykeyboard");
    static constexpr struct {
        KeyCode key;
        int button;
    } kSkills[] = {{KeyCode::H, 2}, {KeyCode::J, 3}, {KeyCode::K, 4}, {KeyCode::L, 5},  {KeyCode::T, 6},
                   {KeyCode::I, 7}, {KeyCode::U, 8}, {KeyCode::Y, 9}, {KeyCode::E, 10}, {KeyCode::O, 14}};
    // The table lists default keys, and the binding is looked up in every frame, so a changed
    // binding works at once. The number belongs to the default key: whatever H is bound to, the
    // scripts get 2.
    for (const auto& skill : kSkills) {
        const std::int32_t code = Mapped(skill.key);
        if (Input::GetKeyDown(code)) Lua().CallLuaFunction("uibattle.onbutton_skilldownbykeyboard", skill.button);
        if (Input::GetKeyUp(code)) Lua().CallLuaFunction("uibattle.onbutton_skillupbykeyboard", skill.button);
    }
    if (Input::GetKeyUp(Mapped(KeyCode::Equals))) Lua().CallLuaFunction("uichat.onbutton_autocombatupbykeyboard");
    if (Input::GetKeyUp(Mapped(KeyCode::Minus))) Lua().CallLuaFunction("uitaskarea.onbutton_follow");
}

// Does nothing while the panel is hidden. The caller passes the codes, so the same code serves
// fixed and rebound keys; both layouts call it before their test for text input focus.
void OVInputManager::DebugPanelKeys(std::int32_t returnKey, std::int32_t deleteKey, std::int32_t upKey,
                                    std::int32_t downKey) {
    OVUIDebug& panel = OVUIDebug::Instance();
    if (!panel.IsShow()) return;
    if (Input::GetKeyDown(returnKey)) panel.DoKeyReturn();
    if (Input::GetKeyDown(deleteKey)) panel.DoKeyDelete();
    if (Input::GetKeyDown(upKey)) panel.DoKeyUp();
    if (Input::GetKeyDown(downKey)) panel.DoKeyDown();
}

// ---------------------------------------------------------------- mouse

void OVInputManager::OnMouseEvent() {
    OVCameraManager& camera = OVCameraManager::Instance();
    const float wheel = Input::GetAxis("Mouse ScrollWheel");
    if (!camera.IsEditMode()) {
        // Uses the same factor and sign as OnPinch: a wheel value of 0.1 moves the camera as far
        // as a pinch scale of 1.1.
        camera.DoMove(-(wheel * OVInternalConfig::Instance().PinScaleFactor));
        return;
    }
    engine::Camera* main = camera.mainCamera();
    if (!main) return;
    engine::Transform* t = main->GetTransform();
    // In edit mode the wheel moves the camera itself along its line of sight, without going
    // through DoMove.
    t->SetPosition(t->position() + t->forward() * wheel);
    if (!Input::GetMouseButton(1)) return;
    // Yaw and pitch are summed up in the camera manager and the rotation is rebuilt from them.
    // Turning the present rotation a little each frame would let a sideways tilt build up.
    camera.EditYaw += Input::GetAxis("Mouse X");
    camera.EditPitch -= Input::GetAxis("Mouse Y");
    t->SetLocalRotation(engine::Quaternion::AngleAxis(camera.EditYaw, Vector3::up()) *
                        engine::Quaternion::AngleAxis(camera.EditPitch, Vector3::right()));
}

// ---------------------------------------------------------------- joystick

bool OVInputManager::IsJoystickWorkRealtime() const {
    // Reads the axis values as they are now, with a tolerance, while m_bJoystickWork only tells
    // how things stood at the last UpdateJoystick that was allowed to run.
    return !OVGlobal::IsEqual(m_fHorizontalValue, 0) || !OVGlobal::IsEqual(m_fVerticalValue, 0);
}

// Only clears the values. The actor is stopped by the next UpdateJoystick, which finds both at
// zero while m_bJoystickWork is still set.
void OVInputManager::ResetJoystickAxis() {
    m_fHorizontalValue = 0;
    m_fVerticalValue = 0;
}

void OVInputManager::SetJoystickAxis(const Vector2& axis) {
    m_fHorizontalValue = axis.x;
    m_fVerticalValue = axis.y;
}

void OVInputManager::UpdateJoystick() {
    // While movement is locked no stop is sent either. m_bJoystickWork keeps its value, so a stop
    // still due goes out once movement is allowed again and the axes are at zero.
    if (!CanMoveByJoystick) return;
    m_vecJoystickDir = {m_fHorizontalValue, m_fVerticalValue};
    OVActorMain& main = OVActorMain::Instance();
    if (m_fHorizontalValue != 0 || m_fVerticalValue != 0) {
        m_bJoystickWork = true;
        // Only the direction counts, not how far the stick is pushed: {0.3, 0.4} has length 0.5
        // and becomes {0.6, 0.8}. This also keeps two keys held together, {1, 1}, from being
        // faster than one.
        m_vecJoystickDir = Normalized(m_vecJoystickDir);
        // In camera edit mode the direction is still kept up to date, but the actor is not driven.
        if (OVCameraManager::Instance().IsEditMode()) return;
        main.ClearFollowActor();
        main.MoveByJoystick(m_vecJoystickDir.x, m_vecJoystickDir.y);
        return;
    }
    // The stop goes out once, in the first idle frame.
    if (m_bJoystickWork && main.JoystickActive()) main.StopJoystick();
    m_bJoystickWork = false;
}

// Gives the world direction the stick points to as seen from the camera: the angle between the
// stick and straight up is applied to the camera's forward on the ground plane. A centred stick or
// a missing camera gives a zero vector.
Vector3 OVInputManager::GetJoystickMoveDir() const {
    if (!IsJoystickWorkRealtime()) return {};
    float a = UnsignedAngle({0, 1}, {m_fHorizontalValue, m_fVerticalValue});
    // The angle so far is unsigned, so a push to the right is turned into the rest of the full
    // circle. Stick {1, 0} gives 90 and then 270, with cosine 0 and sine -1; a camera looking
    // along {0, 0, 1} then yields {1, 0, 0}.
    if (m_fHorizontalValue > 0) a = OVDefine::CycleAngle - a;
    engine::Camera* main = OVCameraManager::Instance().mainCamera();
    if (!main) return {};
    const Vector3 forward = main->GetTransform()->forward();
    // Dropping y removes the camera's pitch, and normalising makes up for the length lost by it.
    const Vector2 f = Normalized({forward.x, forward.z});
    const double t = static_cast<double>(a) * 3.14159265358979323846 / static_cast<double>(OVDefine::HalfCycleAngle);
    const float c = static_cast<float>(std::cos(t));
    const float s = static_cast<float>(std::sin(t));
    return Vector3{f.x * c - f.y * s, 0, f.y * c + f.x * s}.normalized();
}

// ---------------------------------------------------------------- drag

void OVInputManager::UpdateFingerSwipe() {
    engine::FingerGestures& gestures = engine::FingerGestures::Instance();
    const std::vector<engine::Finger>& fingers = gestures.fingers();
    // Protects the front() below. Only the first finger drags; further fingers are ignored here.
    if (fingers.empty()) return;
    const engine::Finger finger = fingers.front();

    const OVCreateRole* create = OVCreateRole::Instance();
    if (OVSceneManager::Instance().CurSceneState == OVSceneManager::ESceneState::Create &&
        !(create && create->IsRunning())) {
        // Character selection: the drag turns the model about the vertical axis.
        if (finger.startedOverGui) return;
        // The angle is this frame's change and is applied on top of the present direction, so the
        // turn adds up over the drag. A drag to the right gives a negative angle.
        const float angle = -(gestures.OneFingerDragDelta().x * OVInternalConfig::Instance().ChooseRoleSwipeFactor);
        OVActorMain& main = OVActorMain::Instance();
        main.SetDir(engine::Quaternion::Euler(0, angle, 0) * main.Dir());
        return;
    }
    // Here a drag is also ignored while it passes over the interface. The character selection
    // above tests only where it began, so a turn goes on when the finger crosses a panel.
    if (finger.startedOverGui || finger.isOverGui) return;
    OVCameraManager& camera = OVCameraManager::Instance();
    // The starting point decides, not the present one: on a screen 1000 wide a drag begun at 600
    // turns the camera even after it crosses to the left half, while one begun at 500 or less does
    // not.
    if (finger.startScreenPosition.x > static_cast<float>(engine::Screen::width()) / 2 && !camera.IsEditMode() &&
        !OVVoxelEdit::Instance().InManor && camera.Use3DCamera) {
        camera.DoYaw(finger.deltaPosition.x * SwipeFactor);
        camera.DoPitch(finger.deltaPosition.y * -SwipeFactor);
    }
    // The voxel editor gets the finger whether or not the camera was turned by it.
    OVVoxelEdit::Instance().OnFingerMove(finger);
}

// ---------------------------------------------------------------- taps, fingers, pinches

void OVInputManager::OnFingerTap(const engine::Finger& finger) {
    if (finger.startedOverGui || finger.isOverGui) return;
    const float x = finger.screenPosition.x;
    const float y = finger.screenPosition.y;
    // The first mode that applies takes the tap: voxel editing, then the pub, then the world. In
    // camera edit mode outside the first two, none of them does.
    if (OVVoxelEdit::Instance().EditMode) {
        OVVoxelEdit::Instance().OnScreenClick(finger.screenPosition);
    } else if (OVPub::Instance().InPub) {
        OVLogManager::Instance().LogInfo("InputManager.OnFingerTap");
        OVPub::Instance().OnScreenClick(finger.screenPosition);
    } else if (!OVCameraManager::Instance().IsEditMode()) {
        OnScreenClick(x, y);
    }
    // Sent after every tap that gets this far, whichever mode took it. These are interface
    // coordinates, while the handlers above get screen coordinates.
    const Vector2 ui = UIPos(finger);
    Lua().CallLuaFunction("UIManager.onScreenClick", ui.x, ui.y);
}

// Casts the same ray twice: first for actors, lights and ground, then for farmland on a layer of
// its own. One click can therefore report both a world click and a farmland click.
void OVInputManager::OnScreenClick(float x, float y) {
    engine::Camera* camera = OVCameraManager::Instance().mainCamera();
    // While a character is being created its own camera replaces the main one, as the ray has to
    // start from the camera the player is looking through.
    if (const OVCreateRole* create = OVCreateRole::Instance(); create && create->IsRunning())
        camera = create->CreateRoleCamera();
    if (!camera) return;
    const engine::Ray ray = camera->ScreenPointToRay({x, y, 0});

    bool empty = true;
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(ray, &hit, WorldClickDistance, OVDefine::ScreenHitLayerMask)) {
        const engine::GameObject* object = hit.collider->GetGameObject();
        std::uint32_t id = 0;
        if (const OVActor* actor = OVActorManager::Instance().GetActorByObject(object)) id = actor->Id;
        // Looked up after the actor, so a light's id replaces an actor's if both match. If neither
        // does, the id stays 0 and the scripts still get the point that was hit.
        if (const OVActorLight* light = OVActorLightManager::Instance().FindActorByObject(object)) id = light->Id;
        Lua().CallLuaFunction("OVGameManager.onGameWorldClick", id, hit.point.x, hit.point.y, hit.point.z, x, y);
        // A hit on something without an id still counts as empty, so bare ground sends the world
        // click and, unless farmland is hit, onClickEmpty as well.
        empty = id == 0;
    }
    engine::RaycastHit farm;
    // The constant is a layer number and the cast needs a bit mask, hence the shift: layer 3 would
    // become 8. ScreenHitLayerMask above is passed as a mask already.
    if (engine::Physics::Raycast(ray, &farm, WorldClickDistance, 1 << OVDefine::LayerVoxelClick)) {
        std::int32_t number = 0;
        if (FarmlandNumber(farm.collider->GetGameObject()->GetName(), number)) {
            Lua().CallLuaFunction("OVManor.onClickFarmland", number);
            return;
        }
    }
    if (empty) Lua().CallLuaFunction("UIManager.onClickEmpty");
}

// Gives the object of the first raycast result under the finger, or null when there is no event
// system or nothing was hit; both callers then do nothing. The result list is a member shared by
// the calls, so it is cleared before each use.
engine::GameObject* OVInputManager::TopUIObject(const engine::Finger& finger) {
    const engine::EventSystem* events = OVUIManager::Instance().eventSystem.Get();
    if (!events) return nullptr;
    tempRaycastResults.clear();
    events->RaycastAll(engine::PointerEventData::At(finger.screenPosition), tempRaycastResults);
    if (tempRaycastResults.empty()) return nullptr;
    return tempRaycastResults.front().gameObject.Get();
}

void OVInputManager::OnFingerDown(const engine::Finger& finger) {
    engine::GameObject* object = TopUIObject(finger);
    if (!object) return;
    const std::string path = OVUIManager::GetObjectFullPath(object->GetTransform());
    // The scripts get the path of the object actually touched, but the flag of the nearest
    // selectable at or above it: a label inside a disabled button is reported as not interactable.
    const bool interactable = NearestSelectableInteractable(object);
    const Vector2 ui = UIPos(finger);
    Lua().CallLuaFunction("UIManager.onUITouchEvent", path, ui.x, ui.y, interactable);
}

// Looks at what lies under the finger now, which may not be the object that got the touch, and
// reports nothing if the finger was lifted off the interface.
void OVInputManager::OnFingerUp(const engine::Finger& finger) {
    engine::GameObject* object = TopUIObject(finger);
    if (!object) return;
    Lua().CallLuaFunction("UIManager.onTouchUp", OVUIManager::GetObjectFullPath(object->GetTransform()));
}

void OVInputManager::OnPinch(float pinchScale) {
    // A scale of 1 means no change. With a factor of 10, a scale of 1.2 gives 2 and a scale of 0.8
    // gives -2.
    const float d = (pinchScale - 1) * OVInternalConfig::Instance().PinScaleFactor;
    // One finger that is over the interface, or began there, gives the whole pinch to the scripts
    // and leaves the camera where it is. Otherwise the camera gets the negated amount.
    for (const engine::Finger& f : engine::FingerGestures::Instance().fingers()) {
        if (f.startedOverGui || f.isOverGui) {
            Lua().CallLuaFunction("UIManager.onPinch", d);
            return;
        }
    }
    OVCameraManager::Instance().DoMove(-d);
}
