// Place, size, order and visibility of the UI node.

#include <cmath>
#include <numbers>

#include "actors/OVActor.h"
#include "actors/OVActorLightManager.h"
#include "actors/OVActorManager.h"
#include "engine/core/Screen.h"
#include "engine/math/Mathf.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransformUtility.h"
#include "ui/OVUIManager.h"
#include "ui/OVUIObject.h"
#include "ui/OVUIObjectTrace.h"

namespace {

// Gives null once the scene canvas is gone or when it has no camera; the callers hand that null on
// to the conversion.
engine::Camera* SceneCanvasCamera() {
    const engine::Canvas* canvas = OVUIManager::Instance().m_canvasScene.Get();
    return canvas ? canvas->worldCamera() : nullptr;
}

}  // namespace

// A node without a RectTransform reports 0, which cannot be told from a real position of 0.
float OVUIObject::GetPosX() {
    engine::RectTransform* rt = rectTrans();
    return rt ? rt->anchoredPosition().x : 0;
}

float OVUIObject::GetPosY() {
    engine::RectTransform* rt = rectTrans();
    return rt ? rt->anchoredPosition().y : 0;
}

void OVUIObject::SetPos(float x, float y) {
    if (engine::RectTransform* rt = rectTrans()) rt->SetAnchoredPosition({x, y});
}

engine::Vector3 OVUIObject::GetScale() const { return GetTransform()->localScale(); }

// Sets x and y and puts the z scale back to 1, whatever it was.
void OVUIObject::SetRectTransformScale(float x, float y) { GetTransform()->SetLocalScale({x, y, 1}); }

void OVUIObject::SetRotationZ(float degrees) {
    // A quaternion holds half the angle, hence 360 and not 180: 90 degrees become pi / 4, and z
    // and w are both about 0.7071. With x and y at 0, any tilt around the other two axes is lost.
    const double half = static_cast<double>(degrees) * std::numbers::pi / 360.0;
    GetTransform()->SetLocalRotation({0, 0, static_cast<float>(std::sin(half)), static_cast<float>(std::cos(half))});
}

float OVUIObject::GetRotationZ() const {
    // z of the engine's Euler angles (z, then x, then y applied).
    const engine::Quaternion q = GetTransform()->localRotation();
    // With z and w at 0.7071 and no tilt this is atan2(1, 0), which gives 90 degrees and so
    // matches SetRotationZ.
    const double z = std::atan2(2.0 * (q.w * q.z + q.x * q.y), 1.0 - 2.0 * (q.x * q.x + q.z * q.z));
    double degrees = z * 180.0 / std::numbers::pi;
    // atan2 answers from -180 to 180, so -90 becomes 270. A tiny negative value such as -1e-20
    // rounds to exactly 360 when 360 is added, and the next check brings it back to 0.
    if (degrees < 0) degrees += 360;
    if (degrees >= 360) degrees -= 360;
    return static_cast<float>(degrees);
}

// Reads sizeDelta, which is relative to the anchors. It equals the real width only while the
// anchors coincide; stretched to a parent 400 wide with a margin of 10 on each side it is -20,
// where GetRectWidth gives 380.
float OVUIObject::GetWidth() {
    engine::RectTransform* rt = rectTrans();
    return rt ? rt->sizeDelta().x : 0;
}

float OVUIObject::GetHeight() {
    engine::RectTransform* rt = rectTrans();
    return rt ? rt->sizeDelta().y : 0;
}

// Sets the real width whatever the anchors are, so the value to compare with afterwards is
// GetRectWidth, not GetWidth.
void OVUIObject::SetWidth(float value) {
    if (engine::RectTransform* rt = rectTrans())
        rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, value);
}

void OVUIObject::SetHeight(float value) {
    if (engine::RectTransform* rt = rectTrans())
        rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, value);
}

float OVUIObject::GetRectWidth() {
    engine::RectTransform* rt = rectTrans();
    return rt ? rt->rect().width : 0;
}

float OVUIObject::GetRectHeight() {
    engine::RectTransform* rt = rectTrans();
    return rt ? rt->rect().height : 0;
}

engine::Vector2 OVUIObject::GetScreenPos() {
    return engine::RectTransformUtility::WorldToScreenPoint(SceneCanvasCamera(), GetTransform()->position());
}

// Goes from world to screen to the local space of the canvas rectangle, then moves from the node's
// pivot to its centre.
engine::Vector2 OVUIObject::GetUICameraPos() {
    engine::Camera* camera = SceneCanvasCamera();
    const engine::Vector2 screen = engine::RectTransformUtility::WorldToScreenPoint(camera, GetTransform()->position());
    // Stays at 0, 0 if the canvas rectangle is gone; the result is then just the centre offset.
    engine::Vector2 local{0, 0};
    if (engine::RectTransform* canvas = OVUIManager::Instance().m_canvasRect.Get())
        engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(canvas, screen, camera, local);
    engine::RectTransform* rt = rectTrans();
    // The centre is measured from the pivot: a rect of 100 by 40 with its pivot in the lower left
    // corner adds 50 and 20, a centred pivot adds nothing.
    const engine::Vector2 centre = rt ? rt->rect().center() : engine::Vector2{0, 0};
    return {local.x + centre.x, local.y + centre.y};
}

// Uses the UI camera and the manager's own conversion, where GetUICameraPos uses the scene canvas
// camera. No centre offset is added, so this is the place of the pivot.
engine::Vector2 OVUIObject::GetCanvasPos() {
    OVUIManager& ui = OVUIManager::Instance();
    const engine::Vector2 screen =
        engine::RectTransformUtility::WorldToScreenPoint(ui.UICamera(), GetTransform()->position());
    return ui.GetUIPosByScreenPos(screen.x, screen.y);
}

void OVUIObject::SetCanvasPos(int x, int y, int left, int right, int top, int bottom) {
    // Positions count from the middle of the design area, so each margin narrows the range from
    // its own side. Were DesignWidth 1000, left 100 and right 50 would keep x within -400..450.
    // For y the bottom margin raises the lower bound and the top margin reduces the upper one.
    const float fx = engine::Mathf::Clamp(static_cast<float>(x), static_cast<float>(left) - DesignWidth / 2,
                                          DesignWidth / 2 - static_cast<float>(right));
    const float fy = engine::Mathf::Clamp(static_cast<float>(y), static_cast<float>(bottom) - DesignHeight / 2,
                                          DesignHeight / 2 - static_cast<float>(top));
    SetPos(fx, fy);
}

void OVUIObject::ResetPosForPad() {
    const float a = static_cast<float>(engine::Screen::height()) / DesignHeight;
    const float b = static_cast<float>(engine::Screen::width()) / DesignWidth;
    // Acts only on screens that are relatively taller than the design. The check on b also keeps
    // the division below from meeting a width of 0.
    if (a < b || b <= 0) return;
    // With a 1.5 and b 1 an x of 200 becomes 300. The present position is the input, so a second
    // call would scale again, to 450.
    SetPos(a * (GetPosX() / b), GetPosY());
}

// Tweens the local position and takes z to 0. That is measured from the parent's pivot, while
// SetPos sets the anchored position, so equal numbers can mean different places.
void OVUIObject::MoveTo(float x, float y, float seconds) {
    engine::TweenService::Instance().MoveLocal(GetTransform(), {x, y, 0}, seconds);
}

// A null parent is ignored and does not detach the node. The true keeps the node's place in the
// world across the change.
void OVUIObject::SetParent(OVUIObject* parent) {
    if (parent) GetTransform()->SetParent(parent->GetTransform(), true);
}

void OVUIObject::BringToFront() { GetTransform()->SetAsLastSibling(); }

void OVUIObject::BringToBack() { GetTransform()->SetAsFirstSibling(); }

void OVUIObject::SetAllChildActive(bool active) {
    engine::Transform* t = GetTransform();
    // Reaches direct children only. The count is read again on each pass, as switching a child can
    // run code that changes the list of children.
    for (int i = 0; i < t->childCount(); ++i)
        if (engine::Transform* child = t->GetChild(i)) child->GetGameObject()->SetActive(active);
}

void OVUIObject::SetRebuildLayoutImmediate() {
    if (GetComponent<engine::LayoutGroup>())
        if (engine::RectTransform* rt = rectTrans()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
}

// Compares the node's own flag, not its state in the hierarchy, and skips the call when nothing
// would change.
void OVUIObject::SetActive(bool active) {
    engine::GameObject* go = GetGameObject();
    if (go->ActiveSelf() != active) go->SetActive(active);
}

bool OVUIObject::IsActive() const { return GetGameObject()->ActiveSelf(); }

bool OVUIObject::IsActiveInHierarchy() const { return GetGameObject()->ActiveInHierarchy(); }

// A node with a CanvasGroup is hidden while staying active, through alpha, raycasts and layer. One
// without is switched on or off as a whole.
void OVUIObject::SetVisible(bool show) {
    engine::CanvasGroup* group = canvasgroup();
    if (!group) {
        SetActive(show);
        return;
    }
    engine::GameObject* go = GetGameObject();
    // The layer records whether the node is hidden. Showing a node that is already shown therefore
    // keeps an alpha of 0.5 set by SetCanvasAlpha, while hiding and showing it again ends at 1.
    if ((go->GetLayer() != HiddenLayer) == show) return;
    group->SetAlpha(show ? 1.0f : 0.0f);
    group->blocksRaycasts = show;
    // Showing moves the node to UILayer, whatever layer it was on before it was hidden.
    go->SetLayer(show ? UILayer : HiddenLayer);
}

// Must use the same test as SetVisible. With a CanvasGroup only the layer counts, so a node
// switched off through SetActive can still answer true.
bool OVUIObject::IsVisible() {
    if (canvasgroup()) return GetGameObject()->GetLayer() != HiddenLayer;
    return IsActive();
}

void OVUIObject::SetCanvasAlpha(float alpha) {
    if (engine::CanvasGroup* group = canvasgroup()) group->SetAlpha(alpha);
}

float OVUIObject::GetCanvasAlpha() {
    engine::CanvasGroup* group = canvasgroup();
    return group ? group->alpha() : 1.0f;
}

// Besides the button and toggle this decides whether the image catches pointer events. The scroll
// rects are left to SetEnabled.
void OVUIObject::SetInteractable(bool on) {
    if (engine::Button* b = button()) b->SetInteractable(on);
    if (engine::Graphic* img = image()) img->raycastTarget = on;
    if (engine::Toggle* t = toggle()) t->SetInteractable(on);
}

void OVUIObject::SetEnabled(bool on) {
    if (engine::Button* b = button()) b->SetInteractable(on);
    if (engine::Toggle* t = toggle()) t->SetInteractable(on);
    if (engine::ScrollRect* s = scrollrect()) s->SetEnabled(on);
    if (UILoopScrollRect* s = loopscrollrect()) s->SetEnabled(on);
}

// The first widget found decides, in this order, and a node with none of them counts as enabled.
bool OVUIObject::GetEnabled() {
    if (engine::Button* b = button()) return b->interactable();
    if (engine::Toggle* t = toggle()) return t->interactable();
    if (engine::ScrollRect* s = scrollrect()) return s->IsEnabled();
    if (UILoopScrollRect* s = loopscrollrect()) return s->IsEnabled();
    return true;
}

// ---------------------------------------------------------------- world anchoring

void OVUIObject::SetTraceOff() {
    if (!IsTracing) return;
    // Has to run before the id is cleared, since the manager is given that id to find the entry.
    // It is 0 for a trace of a world position.
    OVUIManager::Instance().RemoveTrace(this, TracingActorID);
    TracingActorID = 0;
    TraceOffset = {0, 0};
    IsTracing = false;
}

void OVUIObject::SetTraceWorldPos(const engine::Vector3& worldPos) {
    // Drops an earlier trace first, so that the node is not registered under two targets.
    SetTraceOff();
    IsTracing = true;
    TraceOffset = {0, 0};
    OVUIManager::Instance().AddTraceWorldPos(this, worldPos);
}

void OVUIObject::SetTraceActor(std::uint32_t actorID, std::int32_t traceType, std::uint32_t attackerID) {
    SetTraceOff();
    // FollowName registers the actor's id, without checking that the actor exists now. The other
    // types work out one point below and register that, so the node does not follow the actor
    // afterwards.
    if (traceType == static_cast<std::int32_t>(ETraceType::FollowName)) {
        TracingActorID = actorID;
        IsTracing = true;
        TraceOffset = {0, 0};
        OVUIManager::Instance().AddTraceActorID(this, actorID);
        return;
    }
    TraceOffset = {0, 0};
    OVActorManager& actors = OVActorManager::Instance();
    OVActorLightManager& lights = OVActorLightManager::Instance();
    engine::Vector3 point;
    // Full actors are searched first and light ones second. The attacker's id is resolved in the
    // same order.
    if (OVActor* actor = actors.FindActor(actorID)) {
        if (traceType == static_cast<std::int32_t>(ETraceType::ActorHitPoint)) {
            engine::Vector3 attackerPos;
            if (OVActor* attacker = actors.FindActor(attackerID))
                attackerPos = attacker->Pos();
            else if (OVActorLight* lightAttacker = lights.FindActor(attackerID))
                attackerPos = lightAttacker->Pos();
            // Picks the hit point nearest to the attacker. An actor that offers none falls back to
            // HitPos, which is its own GetHitPos or else its position raised by its height.
            engine::Transform* hit = actor->GetNearestHitPoint(attackerPos);
            point = hit ? hit->position() : OVUITrace::HitPos(*actor);
        } else if (traceType == static_cast<std::int32_t>(ETraceType::ActorHitPos)) {
            point = OVUITrace::HitPos(*actor);
        } else {
            point = actor->GetNamePos();
        }
    } else if (OVActorLight* light = lights.FindActor(actorID)) {
        const bool hit = traceType == static_cast<std::int32_t>(ETraceType::ActorHitPos) ||
                         traceType == static_cast<std::int32_t>(ETraceType::ActorHitPoint);
        // A light actor has a single hit position, so both hit types share it; other types use the
        // name position.
        point = hit ? light->GetHitPos() : light->GetNamePos();
    } else {
        // An unknown id ends with tracing off, because the former trace was already removed at the
        // top.
        return;
    }
    IsTracing = true;
    OVUIManager::Instance().AddTraceWorldPos(this, point);
}

void OVUIObject::SetTraceDropItem(std::int32_t dropID) {
    if (IsTracing) OVUIManager::Instance().RemoveTrace(this, 0);
    IsTracing = true;
    TraceOffset = {0, 0};
    OVUIManager::Instance().AddTraceDropItem(this, dropID);
}
