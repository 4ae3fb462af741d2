// The legacy animation's poses: clip curves on the object and below it, cross-fades, layers,
// the wrap modes, the one animation step of the frame, and curves in bundles.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/BundleWriter.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "tests/engine/scene/Recorder.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// Checks how animation clips turn into poses: curves built by hand go to an Animation on a parent
// object, Step or Sample applies them, and the local transforms are compared with worked numbers.
// AddClip gives a clip a state under a name, and that state's time, weight, layer, speed and wrap
// mode decide where the child ends up. Two helper behaviours look inside the frame, one reading
// the pose in LateUpdate, the other acting from a clip event. The last test writes curves to a
// bundle, reads them back, and checks which descriptions the writer refuses.
ClipCurve Linear(const std::string& path, CurveProperty p, float from, float to, float length) {
    // With both tangents equal to the slope between the keys, the Hermite segment becomes a
    // straight line: 1 to 3 over 1 s has slope 2 and gives 2 at 0.5 s. The length must not be 0,
    // since it is the divisor.
    const float slope = (to - from) / length;
    return {path, p, AnimationCurve{{{0, from, slope, slope}, {length, to, slope, slope}}}};
}

// Left at Default, the wrap mode is settled by the Animation that plays the clip, which in these
// tests comes out as Once.
std::shared_ptr<AnimationClip> Clip(const std::string& name, float length, std::vector<ClipCurve> curves,
                                    WrapMode wrap = WrapMode::Default) {
    auto c = AssetStore::Create<AnimationClip>(name);
    c->length = length;
    c->wrapMode = wrap;
    c->curves = std::move(curves);
    return c;
}

// Gives each test a parent "model" that carries the Animation and a child "arm". Curve paths are
// relative to the parent: "arm" reaches the child and an empty path the parent itself.
class AnimationPoses : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        root = GameObject::Create("model");
        child = GameObject::Create("arm");
        child->GetTransform()->SetParent(root->GetTransform(), false);
        anim = root->AddComponent<Animation>();
    }
    Transform* Arm() const { return child->GetTransform(); }

    // Plain pointers that the fixture does not free. A test that destroys one of the objects must
    // not use its pointer afterwards.
    GameObject* root = nullptr;
    GameObject* child = nullptr;
    Animation* anim = nullptr;
};

TEST(AnimationCurve, HermiteSegmentsAndTheEndsHold) {
    const AnimationCurve flat{{{0, 0, 0, 0}, {1, 1, 0, 0}}};  // ease in and out
    EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 0.5f);
    // With zero tangents the segment is 3t² - 2t³, so at 0.25 it gives 0.1875 - 0.03125 = 0.15625,
    // where a straight line would give 0.25.
    EXPECT_FLOAT_EQ(flat.Evaluate(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(flat.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(flat.Evaluate(7), 1);
    // A key holds time, value, incoming and outgoing tangent. The middle key needs two different
    // tangents, because the segment before it rises and the one after it falls; mixing them up
    // would bend both halves away from 0.5.
    const AnimationCurve three{{{0, 0, 1, 1}, {1, 1, 1, -1}, {2, 0, -1, -1}}};  // a peak: in 1, out -1
    EXPECT_FLOAT_EQ(three.Evaluate(0.5f), 0.5f);
    EXPECT_NEAR(three.Evaluate(1.5f), 0.5f, 1e-6f);
    // A curve without keys evaluates to 0 and does not read a first key that isn't there.
    EXPECT_FLOAT_EQ(AnimationCurve{}.Evaluate(3), 0);
}

TEST_F(AnimationPoses, AChildMovedOneUnitOverOneSecondIsHalfWayAtHalfASecond) {
    // Values other than 0 in y and z show up a pose that writes the whole vector when only x has a
    // curve.
    Arm()->SetLocalPosition({0, 2, 3});
    anim->AddClip(Clip("swing", 1, {Linear("arm", CurveProperty::PositionX, 0, 1, 1)}), "swing");
    ASSERT_TRUE(anim->Play("swing"));
    Step(0.5f);
    EXPECT_FLOAT_EQ(Arm()->localPosition().x, 0.5f);
    // y and z are driven by nothing and keep their values; the root is not touched.
    EXPECT_FLOAT_EQ(Arm()->localPosition().y, 2);
    EXPECT_FLOAT_EQ(Arm()->localPosition().z, 3);
    EXPECT_EQ(root->GetTransform()->localPosition(), (Vector3{0, 0, 0}));
    // Once: past the end it stops and rewinds, the last pose stays.
    Step(0.75f);
    EXPECT_FALSE(anim->IsPlaying("swing"));
    EXPECT_FLOAT_EQ(Arm()->localPosition().x, 1);
}

TEST_F(AnimationPoses, SampleRotationScaleAndTheObjectItself) {
    // This is the square root of one half. A quaternion with y and w both at this value is a turn
    // of 90 degrees about y.
    const float s = 0.70710678f;
    // Single-key curves hold their value at any time, so only the scale depends on the state's
    // time. The path "missing/bone" matches no child; that curve has to be passed over while the
    // others still apply.
    anim->AddClip(Clip("turn", 1,
                       {{"", CurveProperty::RotationY, AnimationCurve{{{0, s}}}},
                        {"", CurveProperty::RotationW, AnimationCurve{{{0, s}}}},
                        Linear("arm", CurveProperty::ScaleZ, 1, 3, 1),
                        {"missing/bone", CurveProperty::PositionX, AnimationCurve{{{0, 9}}}}}),
                  "turn");
    anim->Play("turn");
    // The time is written after Play and read by Sample alone. At 0.5 s the z scale is 1 + 2 × 0.5
    // = 2, and x, which has no curve, stays at 1.
    anim->GetState("turn")->time = 0.5f;
    anim->Sample();  // poses at once, no step
    EXPECT_NEAR(root->GetTransform()->localEulerAngles().y, 90, 1e-3f);
    EXPECT_FLOAT_EQ(Arm()->localScale().z, 2);
    EXPECT_FLOAT_EQ(Arm()->localScale().x, 1);
}

TEST_F(AnimationPoses, AHalfWayCrossFadeBlendsAndTheFadedStateStops) {
    // Both clips hold one constant value, 0 in "a" and 4 in "b", so the arm's x shows the blend
    // weights directly and the states' times don't matter.
    anim->AddClip(Clip("a", 2, {{"arm", CurveProperty::PositionX, AnimationCurve{{{0, 0}}}}}, WrapMode::Loop), "a");
    anim->AddClip(Clip("b", 2, {{"arm", CurveProperty::PositionX, AnimationCurve{{{0, 4}}}}}, WrapMode::Loop), "b");
    anim->Play("a");
    Step(0.1f);
    EXPECT_FLOAT_EQ(Arm()->localPosition().x, 0);
    ASSERT_TRUE(anim->CrossFade("b", 1.0f));
    // Half of the one-second fade has passed, so each state weighs 0.5 and x is 0.5 × 0 + 0.5 × 4
    // = 2.
    Step(0.5f);
    EXPECT_NEAR(anim->GetState("a")->weight, 0.5f, 1e-5f);
    EXPECT_NEAR(anim->GetState("b")->weight, 0.5f, 1e-5f);
    EXPECT_NEAR(Arm()->localPosition().x, 2, 1e-4f);
    // The fade is complete: "a" has no weight left, so it is stopped and rewound to 0 although its
    // clip loops, and "b" alone gives 4.
    Step(0.5f);
    EXPECT_FALSE(anim->IsPlaying("a"));
    EXPECT_FLOAT_EQ(anim->GetState("a")->time, 0);
    EXPECT_TRUE(anim->IsPlaying("b"));
    EXPECT_NEAR(Arm()->localPosition().x, 4, 1e-4f);
    // A length of 0 switches at once.
    anim->CrossFade("a", 0);
    // Checked before the next Step, because the switch belongs to the call itself and does not
    // wait for a frame.
    EXPECT_FALSE(anim->IsPlaying("b"));
    Step(0.1f);
    EXPECT_FLOAT_EQ(Arm()->localPosition().x, 0);
}

TEST_F(AnimationPoses, AHigherLayerOverridesAndLeavesItsRemainingWeightBelow) {
    anim->AddClip(Clip("low", 1,
                       {{"arm", CurveProperty::PositionX, AnimationCurve{{{0, 1}}}},
                        {"arm", CurveProperty::PositionY, AnimationCurve{{{0, 1}}}}},
                       WrapMode::Loop),
                  "low");
    anim->AddClip(Clip("high", 1, {{"arm", CurveProperty::PositionX, AnimationCurve{{{0, 10}}}}}, WrapMode::Loop),
                  "high");
    // The layer has to be set before Play, which stops the other states of the same layer. With
    // both on layer 0, playing "high" would end "low".
    anim->GetState("high")->layer = 2;
    anim->Play("low");
    anim->Play("high");  // another layer: low goes on
    EXPECT_TRUE(anim->IsPlaying("low"));
    Step(0.1f);
    EXPECT_FLOAT_EQ(Arm()->localPosition().x, 10);  // the higher layer takes x
    // At full weight the higher layer leaves nothing for x below it, yet y still gets the lower
    // value in full: the weight is used up per property, not for the whole layer.
    EXPECT_FLOAT_EQ(Arm()->localPosition().y, 1);   // y only the lower drives
    anim->GetState("high")->weight = 0.25f;
    Step(0.1f);
    // The higher layer takes its 0.25 and passes the other 0.75 down, so x is 2.5 + 0.75 = 3.25.
    EXPECT_FLOAT_EQ(Arm()->localPosition().x, 0.25f * 10 + 0.75f * 1);
}

TEST_F(AnimationPoses, EachWrapModeAndNegativeSpeed) {
    struct Case {
        WrapMode mode;
        float after;  // seconds played of a 1 s clip moving x from 0 to 1
        float x;
        bool playing;
        // The state's own time, which is not folded back into the clip: a loop played for 1.25 s
        // reports 1.25 while its pose is taken at 0.25.
        float time;
    };
    const Case cases[] = {
        {WrapMode::Once, 1.25f, 1, false, 0},             // stopped and rewound, last pose kept
        {WrapMode::Default, 1.25f, 1, false, 0},          // the clip's mode, then the animation's: Once
        {WrapMode::Loop, 1.25f, 0.25f, true, 1.25f},      // wraps
        {WrapMode::PingPong, 1.25f, 0.75f, true, 1.25f},  // reflects
        {WrapMode::ClampForever, 1.25f, 1, true, 1.25f},  // holds, stays playing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AnimationClip::WrapModeName(c.mode));
        // A stopped clip leaves its last pose behind. Once and Default both expect 1, so without
        // this reset the second would pass even if it posed nothing.
        Arm()->SetLocalPosition({});
        // A name per mode gives each case its own state, as all of them share one Animation.
        const std::string name = std::string("w") + AnimationClip::WrapModeName(c.mode);
        anim->AddClip(Clip(name, 1, {Linear("arm", CurveProperty::PositionX, 0, 1, 1)}, c.mode), name);
        anim->Play(name);
        Step(0.5f);
        Step(c.after - 0.5f);
        EXPECT_NEAR(Arm()->localPosition().x, c.x, 1e-5f);
        EXPECT_EQ(anim->IsPlaying(name), c.playing);
        EXPECT_NEAR(anim->GetState(name)->time, c.time, 1e-5f);
        // Stopping comes after the checks because it also rewinds, which would wipe out the time
        // just compared.
        anim->Stop();
    }
    // The state's own mode wins over the clip's; a negative speed plays backwards and a Once
    // state stops past the start.
    anim->AddClip(Clip("back", 1, {Linear("arm", CurveProperty::PositionX, 0, 1, 1)}, WrapMode::Loop), "back");
    AnimationState* back = anim->GetState("back");
    // The clip says Loop, so the stop checked below can only come from the state's own mode.
    back->wrapMode = WrapMode::Once;
    back->speed = -1;
    anim->Play("back");
    // Set after Play, since a state running backwards from 0 would leave the clip in its first
    // step. From 0.75 the first half second reaches 0.25, and the second goes past the start and
    // ends at the pose for 0.
    back->time = 0.75f;
    Step(0.5f);
    EXPECT_NEAR(Arm()->localPosition().x, 0.25f, 1e-5f);
    Step(0.5f);
    EXPECT_FALSE(anim->IsPlaying("back"));
    EXPECT_NEAR(Arm()->localPosition().x, 0, 1e-5f);
}

// Records, in LateUpdate, where the arm stands: the frame's pose is already applied.
class LateProbe : public Behaviour {
public:
    // Must be set before the first Step, as LateUpdate uses it without a check.
    Transform* arm = nullptr;
    std::vector<float> seen;
    void LateUpdate() override { seen.push_back(arm->localPosition().x); }
};

TEST_F(AnimationPoses, OneAnimationStepPerFrameBeforeLateUpdate) {
    anim->AddClip(Clip("swing", 1, {Linear("arm", CurveProperty::PositionX, 0, 1, 1)}, WrapMode::Loop), "swing");
    auto* probe = root->AddComponent<LateProbe>();
    probe->arm = Arm();
    anim->Play("swing");
    Step(0.25f);
    Step(0.25f);
    ASSERT_EQ(probe->seen.size(), 2u);
    // A pose applied after LateUpdate would show 0 here, and two animation steps in the frame
    // would show 0.5.
    EXPECT_FLOAT_EQ(probe->seen[0], 0.25f);
    EXPECT_FLOAT_EQ(probe->seen[1], 0.5f);
    // A disabled component and an inactive object do not advance.
    anim->SetEnabled(false);
    Step(0.25f);
    EXPECT_FLOAT_EQ(anim->GetState("swing")->time, 0.5f);
    anim->SetEnabled(true);
    root->SetActive(false);
    Step(0.25f);
    EXPECT_FLOAT_EQ(anim->GetState("swing")->time, 0.5f);
    root->SetActive(true);
    anim->cullingType = Animation::CullingType::AlwaysAnimate;  // stored
    EXPECT_EQ(anim->cullingType, Animation::CullingType::AlwaysAnimate);
    // A destroyed animation is simply gone from the step.
    Object::DestroyImmediate(anim);
    Step(0.25f);
}

// Calls its action on the clip event "OnCue".
class Cue : public Behaviour {
public:
    Cue() {
        // The handler is found by the event's name. The string passed with the event is ignored.
        RegisterMessage("OnCue", [this](const std::string&) {
            ++heard;
            // Calling an empty std::function throws, so a Cue without an action only counts.
            if (action) action();
        });
    }
    std::function<void()> action;
    int heard = 0;
};

TEST_F(AnimationPoses, AnEventThatChangesTheAnimationEndsItsStepWhereItFires) {
    // "swing" has a curve and no events, "cue" an event at 0.1 s and no curve; both play (on two
    // layers) and one frame of 0.25 s runs. What the event does decides how far the step goes.
    enum class Act { Nothing, Destroy, RemoveCue, StopSwing };
    struct Case {
        const char* name;
        bool swingFirst;
        Act act;
        float armX;       // the pose after the frame
        float swingTime;  // -1: the animation is gone
    };
    // All states are stepped first, in the order they were added, and the pose comes after them.
    // This is why a swing that was stepped to 0.25 still leaves the arm at 0 when the event then
    // stops it or destroys the component.
    const Case cases[] = {
        {"nothing, swing first", true, Act::Nothing, 0.25f, 0.25f},
        {"nothing, cue first", false, Act::Nothing, 0.25f, 0.25f},
        {"destroyed, cue first: no later state steps, no pose", false, Act::Destroy, 0, -1},
        {"destroyed, swing first: swing stepped, no pose", true, Act::Destroy, 0, -1},
        {"cue removed, cue first: the step ends there", false, Act::RemoveCue, 0, 0},
        {"swing stopped, cue first: nothing to pose", false, Act::StopSwing, 0, 0},
        {"swing stopped, swing first: rewound, nothing to pose", true, Act::StopSwing, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* model = GameObject::Create("model");
        GameObject* arm = GameObject::Create("arm");
        arm->GetTransform()->SetParent(model->GetTransform(), false);
        auto* cue = model->AddComponent<Cue>();
        auto* a = model->AddComponent<Animation>();
        auto swing = Clip("swing", 1, {Linear("arm", CurveProperty::PositionX, 0, 1, 1)}, WrapMode::Loop);
        auto cued = Clip("cue", 1, {}, WrapMode::Loop);
        // At 0.1 s the event lies inside the single 0.25 s frame, so it fires exactly once.
        cued->events.push_back({0.1f, "OnCue", ""});
        // The order of adding is the order of stepping, so adding swing before or after the cue
        // decides whether it has already moved when the event fires.
        if (c.swingFirst) a->AddClip(swing, "swing");
        a->AddClip(cued, "cue");
        if (!c.swingFirst) a->AddClip(swing, "swing");
        // On its own layer the cue does not stop swing when it is played.
        a->GetState("cue")->layer = 1;
        a->Play("swing");
        a->Play("cue");
        // The pointer is copied, while the case is held by reference. That works because the
        // model, and the Cue with it, is destroyed before the loop moves on.
        cue->action = [&, a] {
            switch (c.act) {
                case Act::Nothing: break;
                case Act::Destroy: Object::DestroyImmediate(a); break;
                // Removes the very state whose event is being delivered, so the step can't go on
                // from it; swing, next in order, stays at 0.
                case Act::RemoveCue: a->RemoveClip("cue"); break;
                case Act::StopSwing: a->Stop("swing"); break;
            }
        };
        Step(0.25f);
        EXPECT_EQ(cue->heard, 1);
        EXPECT_FLOAT_EQ(arm->GetTransform()->localPosition().x, c.armX);
        // In the destroyed cases the component is gone and may not be read, which the -1 in the
        // table marks.
        if (c.swingTime >= 0) EXPECT_FLOAT_EQ(a->GetState("swing")->time, c.swingTime);
        // Clears this model away so that it does not step along with the next case's.
        Object::DestroyImmediate(model);
    }
}

TEST_F(AnimationPoses, BundlesCarryCurvesAndRefuseBadOnes) {
    ovtest::TempDir dir;
    BundleWriter w;
    w.AddAnimationClip("swing", 1, WrapMode::Loop, {},
                       {Linear("arm", CurveProperty::PositionX, 0, 1, 1),
                        {"", CurveProperty::ScaleY, AnimationCurve{{{0, 1, 0, 0}, {0.5f, 2, 0, 0}}}}});
    std::string error;
    ASSERT_TRUE(w.Write(dir.Join("anim.bundle"), error)) << error;
    AssetBundle* b = AssetBundle::LoadFromFile(dir.Join("anim.bundle"));
    ASSERT_NE(b, nullptr);
    auto clip = std::dynamic_pointer_cast<AnimationClip>(b->LoadAsset("swing"));
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->curves.size(), 2u);
    // Compares the whole curve, tangents included, so a bundle that kept only times and values
    // would fail here.
    EXPECT_EQ(clip->curves[0], Linear("arm", CurveProperty::PositionX, 0, 1, 1));
    EXPECT_EQ(clip->curves[1].property, CurveProperty::ScaleY);
    EXPECT_EQ(clip->curves[1].path, "");
    b->Unload(true);

    // The curves as JSON text, and a piece of the message the writer must give for them.
    struct Bad {
        const char* curves;
        const char* fault;
    };
    const Bad bad[] = {
        {R"("x")", "curves must be a list"},
        {R"([{"property": "localPosition.w", "keys": [[0, 1]]}])", "property"},
        {R"([{"property": "localScale.x", "keys": []}])", "keys"},
        {R"([{"property": "localScale.x", "keys": [[0, 1, 2]]}])", "[time, value]"},
        {R"([{"property": "localScale.x", "keys": [[1, 1], [0, 1]]}])", "time order"},
        {R"([{"path": 3, "property": "localScale.x", "keys": [[0, 1]]}])", "path"},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.curves);
        BundleWriter bw;
        // The raw object form is used because AddAnimationClip takes typed curves, which can't
        // express things such as a path that is a number.
        bw.AddObject(
            {{"type", "animation"}, {"name", "x"}, {"length", 1}, {"curves", nlohmann::json::parse(c.curves)}});
        std::string fault;
        EXPECT_FALSE(bw.Write(dir.Join("bad.bundle"), fault));
        EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
}

}  // namespace
