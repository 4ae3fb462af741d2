/*
 * Small visual behaviours for scene objects: they keep animations moving while time is stopped,
 * route a camera into an image, fit objects to the screen, step or scroll textures, feed shader
 * values and fade renderers. They do not call one another. Typically Start looks up the components
 * or materials and a per-frame method works on them, doing nothing when a needed reference is
 * missing. What they share lies outside them: the main camera from OVWorld, the engine clock,
 * global shader values and, for some, shared materials, where a write reaches every user of the
 * material.
 */
#include "scene/OVSceneScripts.h"

#include <algorithm>
#include <cmath>

#include "engine/core/QualitySettings.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "world/OVWorld.h"

namespace {

// Turns Euler angles into a unit vector by rotating the forward axis. A sign of -1 gives the
// opposite direction; the fourth component stays 0.
engine::Material::Vector4 Direction(const engine::Vector3& euler, float sign) {
    const engine::Vector3 f = (engine::Quaternion::Euler(euler.x, euler.y, euler.z) * engine::Vector3::forward()).normalized();
    return {sign * f.x, sign * f.y, sign * f.z, 0};
}

engine::Material::Vector4 Vec4(const engine::Color& c) { return {c.r, c.g, c.b, c.a}; }

engine::Camera* MainCamera() { return OVWorld::Camera().mainCamera(); }

}  // namespace

// ---- AnimationNoTimeScale ----------------------------------------------------------------------

void AnimationNoTimeScale::Start() {
    engine::Animation* animation = GetGameObject()->GetComponent<engine::Animation>();
    m_Animation = animation;
    if (animation && animation->clip && animation->GetState(animation->clip->GetName()))
        m_State = animation->clip->GetName();
}

// Acts only while the time scale is at or below StoppedScale, when scaled time no longer moves the
// animation; above it the engine's own playback is left alone.
void AnimationNoTimeScale::Update() {
    engine::Animation* animation = m_Animation.Get();
    engine::AnimationState* state = animation && !m_State.empty() ? animation->GetState(m_State) : nullptr;
    if (engine::Time::timeScale() > StoppedScale || !state) {
        // Forgetting the start makes the next stop pick up from wherever normal playback has got
        // to by then.
        if (engine::Time::timeScale() > StoppedScale) m_Begin = false;
        return;
    }
    const float length = state->length();
    if (length <= 0) return;
    if (!m_Begin) {
        m_Begin = true;
        // Converts the normalised position to seconds so that playback continues without a jump:
        // 0.25 of a 2 second clip gives 0.5.
        m_Time = state->normalizedTime() * length;
    }
    m_Time += engine::Time::unscaledDeltaTime();
    if (m_Time > length) m_Time -= length;
    state->time = m_Time;  // normalised time m_Time / length
    animation->Sample();
}

// ---- AutoCreateRT ------------------------------------------------------------------------------

void AutoCreateRT::CreateRT() {
    // Must come first: it detaches the old texture through the old camera and image references,
    // which the next lines replace.
    ReleaseRT();
    m_camera = GetGameObject()->GetComponent<engine::Camera>();
    std::vector<engine::RawImage*> images = GetGameObject()->GetComponentsInChildren<engine::RawImage>(true);
    m_image = images.empty() ? nullptr : images.front();
    engine::Camera* camera = m_camera.Get();
    engine::RawImage* image = m_image.Get();
    // Without both ends no texture is created, and the previous one has already been given back.
    if (!camera || !image) return;
    const int quality = engine::QualitySettings::GetQualityLevel();
    // Levels 0 to 2 give 1 sample, 3 and 4 give 2, and 5 upwards gives 4.
    const int antiAliasing = quality < 3 ? 1 : quality < 5 ? 2 : 4;
    m_rt = engine::RenderTexture::GetTemporary(engine::Screen::width(), engine::Screen::height(), 24,
                                               engine::RenderTextureFormat::Default, antiAliasing);
    m_rt->SetName(TextureName);
    camera->targetTexture = m_rt;
    image->SetTexture(m_rt);
}

// Camera and image let go of the texture before it is returned, so neither keeps using one that
// may be handed out again. Calling this with nothing created does no harm.
void AutoCreateRT::ReleaseRT() {
    if (engine::Camera* camera = m_camera.Get()) camera->targetTexture.reset();
    if (engine::RawImage* image = m_image.Get()) image->ClearTexture();
    if (m_rt) engine::RenderTexture::ReleaseTemporary(m_rt);
    m_rt.reset();
}

// ---- CameraDepthModeSetting --------------------------------------------------------------------

void CameraDepthModeSetting::Start() {
    if (engine::Camera* camera = GetGameObject()->GetComponent<engine::Camera>()) camera->depthTextureMode = Mode;
}

// ---- ChangeScaleByAspectRatio ------------------------------------------------------------------

void ChangeScaleByAspectRatio::Start() { rectTransform = GetGameObject()->GetComponent<engine::RectTransform>(); }

void ChangeScaleByAspectRatio::Update() {
    engine::GameObject* targetObject = target.Get(*this);
    engine::RectTransform* rt = rectTransform.Get();
    if (!targetObject || !rt) return;
    const engine::Rect r = rt->rect();
    if (r.width != my_width || r.height != my_height) {
        my_width = r.width;
        my_height = r.height;
        need_resize = true;
    }
    // need_resize stays set while the height is 0, so the scale is computed as soon as the rect
    // has a usable size. Both tests also keep the division below from hitting zero.
    if (!need_resize || my_height == 0 || original_width == 0) return;
    need_resize = false;
    // The rect's aspect relative to the designed one. Designed 100 wide by 200 high with a rect of
    // 400 by 200 gives 2 * 2 = 4, or 0.25 with reverse.
    float e = (original_height / original_width) * (my_width / my_height);
    if (reverse && e != 0) e = 1 / e;
    // std::clamp requires its lower bound not to exceed the upper one; the max guarantees that,
    // and scale_min wins when the two are set the wrong way round.
    const float s = std::clamp(e, scale_min, std::max(scale_min, scale_max));
    targetObject->GetTransform()->SetLocalScale({s, s, 1});
    now_scale = s;
}

// ---- FrameMaterials ----------------------------------------------------------------------------

void FrameMaterials::Start() {
    index = StartFrame;
    // Guards the divisions here and the modulo in Update against zero.
    TileX = std::max(TileX, 1);
    TileY = std::max(TileY, 1);
    UpdateTime = FPS > 0 ? 1.0f / static_cast<float>(FPS) : 0;
    if (engine::Renderer* renderer = GetGameObject()->GetComponent<engine::Renderer>()) UseMaterial = renderer->material();
    XTiling = 1.0f / static_cast<float>(TileX);
    YTiling = 1.0f / static_cast<float>(TileY);
    // Lies in the future by StartTime, so the difference taken in Update stays negative until the
    // delay has passed.
    TimeFlg = engine::Time::time() + StartTime;
    if (!UseMaterial) return;
    UseMaterial->SetMainTextureScale({XTiling, YTiling});
    // Shows the first tile. Rows count down from the highest v, so with TileY 4 the offset is 0.25
    // * 3 = 0.75.
    UseMaterial->SetMainTextureOffset({0, YTiling * static_cast<float>(TileY - 1)});
}

void FrameMaterials::Update() {
    if (!UseMaterial || FPS <= 0) return;
    const float now = engine::Time::time();
    if (now - TimeFlg <= UpdateTime) return;
    const int frames = TileX * TileY;
    ++index;
    // Past the last tile it wraps to 0 or holds: with 8 tiles, index 8 becomes 0 when looping and
    // 7 otherwise.
    if (index >= frames) index = Loop ? 0 : frames - 1;
    // Column is the remainder and row the quotient. With 4 by 2 tiles, index 5 is column 1 of row
    // 1, giving x 0.25 and y 0.5 * (2 - 1 - 1) = 0.
    XOffset = XTiling * static_cast<float>(index % TileX);
    YOffset = YTiling * static_cast<float>(TileY - 1 - index / TileX);
    UseMaterial->SetMainTextureOffset({XOffset, YOffset});
    // Restarts from now instead of adding the interval, so each call advances at most one tile and
    // a slow frame rate slows the animation instead of skipping tiles.
    TimeFlg = now;
}

// ---- OVTreeShaderConfig ------------------------------------------------------------------------

void OVTreeShaderConfig::Update() {
    // These are globals, so with several such components active the last to update decides the
    // look.
    engine::Shader::SetGlobalFloat("_TreeLightThreshold", LightThreshold);
    engine::Shader::SetGlobalFloat("_TreeAmbientThreshold", AmbientThreshold);
    engine::Shader::SetGlobalColor("_TreeLightColor", Vec4(LightColor));
    engine::Shader::SetGlobalColor("_TreeAmbientColor", Vec4(AmbientColor));
    engine::Shader::SetGlobalVector("_TreeLightDir", Direction(LightDir, -1));
}

// ---- OVActorAmbientConfig ----------------------------------------------------------------------

void OVActorAmbientConfig::Start() {
    // The materials are gathered once, from roots active at this moment; actors that bring in new
    // materials later are not picked up.
    m_ActorMaterials.clear();
    for (engine::GameObject* root : engine::SceneManager::GetActiveScene().Roots()) {
        if (!root || !root->ActiveInHierarchy()) continue;
        for (engine::Renderer* renderer : root->GetComponentsInChildren<engine::Renderer>()) {
            std::shared_ptr<engine::Material> m = renderer->sharedMaterial();
            if (!m || (m->shaderName != DyeShader && m->shaderName != FaceShader)) continue;
            // Renderers often share a material; listing it once avoids writing the same values
            // repeatedly each frame.
            if (std::find(m_ActorMaterials.begin(), m_ActorMaterials.end(), m) == m_ActorMaterials.end())
                m_ActorMaterials.push_back(std::move(m));
        }
    }
}

void OVActorAmbientConfig::Update() {
    const auto sky = Direction(AmbientSkyDir, 1), ground = Direction(AmbientGroundDir, 1);
    for (const auto& m : m_ActorMaterials) {
        m->SetVector("_AmbientSkyDir", sky);
        m->SetFloat("_AmbientSkyRange", AmbientSkyRange);
        m->SetColor("_AmbientSkyColor", Vec4(AmbientSkyColor));
        m->SetVector("_AmbientGroundDir", ground);
        m->SetFloat("_AmbientGroundRange", AmbientGroundRange);
        m->SetColor("_AmbientGroundColor", Vec4(AmbientGroundColor));
    }
}

// ---- LookAtCamara ------------------------------------------------------------------------------

void LookAtCamara::Start() {
    if (engine::Camera* camera = MainCamera()) TheCamera = camera->GetTransform();
}

void LookAtCamara::FixedUpdate() {
    // Covers a camera that did not exist at Start as well as one destroyed since, by looking up
    // the main camera again.
    if (!TheCamera.Get()) {
        engine::Camera* camera = MainCamera();
        if (!camera) return;
        TheCamera = camera->GetTransform();
    }
    engine::Transform* t = GetTransform();
    t->LookAt(TheCamera.Get()->position());
    if (Lock) {
        // Dropping x and z leaves the turn about y, but shortens the quaternion, hence the
        // normalising. (0.5, 0.5, 0.5, 0.5) becomes (0, 0.71, 0, 0.71), a quarter turn.
        engine::Quaternion q = t->rotation();
        q.x = 0;
        q.z = 0;
        // Only the turn about y is kept; a rotation without one stays as it is.
        if (q.y * q.y + q.w * q.w > 0) t->SetRotation(q.normalized());
    }
}

// ---- OffsetChange ------------------------------------------------------------------------------

namespace {
float Sign(float v) { return v > 0 ? -1.0f : v < 0 ? 1.0f : 0.0f; }
}  // namespace

void OffsetChange::Start() {
    engine::Renderer* renderer = GetGameObject()->GetComponent<engine::Renderer>();
    UseMaterial = renderer ? renderer->material() : nullptr;
    if (!UseMaterial) {
        // The return leaves UseMaterial null, and Update tests for that in case it still runs
        // before the component is removed.
        engine::Object::Destroy(this);
        return;
    }
    xoffset = Sign(AXSpeed);
    yoffset = Sign(AYSpeed);
}

void OffsetChange::Update() {
    if (!UseMaterial) return;
    const float dt = engine::Time::deltaTime();
    timer += dt;
    // Endless mode ignores the start times. Crossing one end jumps to the other, and the overshoot
    // is dropped.
    if (LoopCount <= 0) {
        xoffset += dt * AXSpeed;
        yoffset += dt * AYSpeed;
        if (xoffset > 1) xoffset = -1;
        else if (xoffset < -1) xoffset = 1;
        if (yoffset > 1) yoffset = -1;
        else if (yoffset < -1) yoffset = 1;
    } else if (LoopCount == 1) {
        // A single pass: after the delay the offset runs to its end and the clamp holds it there.
        if (timer >= AStartTime) {
            xoffset = std::clamp(xoffset + dt * AXSpeed, -1.0f, 1.0f);
            yoffset = std::clamp(yoffset + dt * AYSpeed, -1.0f, 1.0f);
        }
    } else if (timer >= AStartTime) {
        if (timer < BStartTime) {
            xoffset = std::clamp(xoffset + dt * AXSpeed, -1.0f, 1.0f);
            yoffset = std::clamp(yoffset + dt * AYSpeed, -1.0f, 1.0f);
        } else {
            // Phase B begins from its own starting end, not from where A stopped. The flag limits
            // this to one frame, as otherwise the offset would never leave the start.
            if (bFirstEnter) {
                xoffset = Sign(BXSpeed);
                yoffset = Sign(BYSpeed);
                bFirstEnter = false;
            }
            xoffset = std::clamp(xoffset + dt * BXSpeed, -1.0f, 1.0f);
            yoffset = std::clamp(yoffset + dt * BYSpeed, -1.0f, 1.0f);
        }
    }
    // Once the offsets rest, the material is no longer written. The base offsets are not compared,
    // so changing them alone shows only with the next movement.
    if (xoffset != prevXoffset || yoffset != prevYoffset) {
        UseMaterial->SetMainTextureOffset({xoffset + BaseOffSetX, yoffset + BaseOffSetY});
        prevXoffset = xoffset;
        prevYoffset = yoffset;
    }
}

// ---- PlaneOffset -------------------------------------------------------------------------------

void PlaneOffset::Start() {
    m_trans = GetTransform();
    width = engine::Screen::width();
    height = engine::Screen::height();
    Refit();
}

void PlaneOffset::Update() {
    // Refits on a change of screen size only; a changed field of view or a moved camera does not
    // trigger it.
    if (engine::Screen::width() == width && engine::Screen::height() == height) return;
    width = engine::Screen::width();
    height = engine::Screen::height();
    Refit();
}

void PlaneOffset::Refit() {
    engine::Transform* plane = m_trans.Get();
    engine::Camera* camera = m_camera.Get(*this);
    if (!camera) camera = MainCamera();
    if (!plane || !camera || height <= 0) return;
    const float h = plane->localScale().y;
    // Distance at which a plane of height h fills the field of view, less the near plane distance.
    // With h 10, a field of view of 90 and a near plane at 0.3 this is 5 / 1 - 0.3 = 4.7.
    const float d = (h * 0.5f) / std::tan(engine::Mathf::Deg2Rad * camera->fieldOfView * 0.5f) - camera->nearClipPlane;
    plane->SetPosition(camera->ViewportPointToRay({0.5f, 0.5f, 0}).GetPoint(d));
    engine::Vector3 local = plane->localPosition();
    // Applied to a position just recomputed above, so the factor does not build up over repeated
    // refits.
    local.z *= 0.1f;
    plane->SetLocalPosition(local);
    // The height is kept and the width follows the screen, so the next refit starts from the same
    // h: at 1920 x 1080, h 10 gives a width of about 17.8.
    plane->SetLocalScale({static_cast<float>(width) / static_cast<float>(height) * h, h, 1});
}

// ---- ProjectorUVControl ------------------------------------------------------------------------

void ProjectorUVControl::Start() {
    auto* projector = GetGameObject()->GetComponent<engine::Projector>();
    if (!projector) return;
    const std::shared_ptr<engine::Material>& source = ProjectorMaterial ? ProjectorMaterial : projector->material;
    if (!source) return;
    // The projector gets its own copy, so the clamp values written each frame do not reach others
    // using the source material.
    m_material = std::static_pointer_cast<engine::Material>(source->Clone());
    projector->material = m_material;
}

void ProjectorUVControl::LateUpdate() {
    if (!m_material) return;
    m_material->SetFloat("_U", ClampU);
    m_material->SetFloat("_V", ClampV);
}

// ---- Script_FadeInOut_new ----------------------------------------------------------------------

void Script_FadeInOut_new::Start() {
    rds.clear();
    for (engine::Renderer* r : GetGameObject()->GetComponentsInChildren<engine::Renderer>(true)) rds.emplace_back(r);
    m_Elapse = 0;
}

// Maps elapsed time to alpha; needs a positive period, which Update checks. With fade-in at 1 for
// 2, fade-out at 5 for 2 and interval 1, the period is 8: elapse 10 gives t 2, halfway up the
// fade-in.
float Script_FadeInOut_new::AlphaAt(float elapse) const {
    const float period = FadeOutStartAt + FadeOutLast + FadeLoopInterval;
    float alpha = FadeAlphaMin;
    // A count of 0 repeats without end. Otherwise the alpha rests at the minimum after the last
    // period, so 2 loops of 8 seconds end at 16.
    if (FadeLoopCount != 0 && elapse >= period * static_cast<float>(FadeLoopCount)) return alpha;
    const float t = elapse - period * std::floor(elapse / period);
    const float fadeInEnd = FadeInStartAt + FadeInLast;
    // A phase of no length is passed at once: the test of the next phase takes over.
    if (t >= FadeInStartAt && t < fadeInEnd)
        alpha = engine::Mathf::Lerp(FadeAlphaMin, FadeAlphaMax, (t - FadeInStartAt) / FadeInLast);
    else if (t >= fadeInEnd && t < FadeOutStartAt)
        alpha = FadeAlphaMax;
    else if (t >= FadeOutStartAt && t < FadeOutStartAt + FadeOutLast)
        alpha = engine::Mathf::Lerp(FadeAlphaMax, FadeAlphaMin, (t - FadeOutStartAt) / FadeOutLast);
    return alpha;
}

void Script_FadeInOut_new::Update() {
    m_Elapse += engine::Time::deltaTime();
    const float period = FadeOutStartAt + FadeOutLast + FadeLoopInterval;
    // Timings whose fade-out starts before the fade-in ends leave the materials untouched, though
    // the clock still advances.
    if (FadeOutStartAt < FadeInStartAt + FadeInLast || period <= 0) return;
    const float alpha = AlphaAt(m_Elapse);
    for (const auto& ref : rds) {
        engine::Renderer* r = ref.Get();
        if (!r) continue;
        std::shared_ptr<engine::Material> m = r->material();
        if (!m) continue;
        // Shaders differ in which of the two properties they have, so both are tried. Reading the
        // colour first lets the alpha change while red, green and blue stay.
        for (const char* name : {"_Color", "_TintColor"}) {
            if (!m->HasProperty(name)) continue;
            engine::Material::Vector4 c = m->GetColor(name);
            c[3] = alpha;
            m->SetColor(name, c);
        }
    }
}

// ---- SetRenderQueue ----------------------------------------------------------------------------

void SetRenderQueue::Start() {
    mRd.clear();
    for (engine::Renderer* r : GetGameObject()->GetComponentsInChildren<engine::Renderer>()) mRd.emplace_back(r);
}

void SetRenderQueue::Update() {
    for (const auto& ref : mRd) {
        engine::Renderer* r = ref.Get();
        if (!r) continue;
        for (const auto& m : r->sharedMaterials()) {
            if (!m) continue;
            // Starts from the shader's queue, not the material's current one, so a material shared
            // by several renderers, or a repeated run, does not collect the offset twice: 3000
            // with an offset of 5 stays 3005.
            const int shaderQueue = m->shader ? m->shader->renderQueue : engine::Shader::DefaultRenderQueue;
            m->SetRenderQueue(shaderQueue + mRendererQueue);
        }
    }
    // One pass is enough, so the component switches itself off; enabling it again repeats the pass
    // over the renderers Start found.
    SetEnabled(false);
}
