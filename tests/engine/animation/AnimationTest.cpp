// The legacy animation: states, lengths, wrap modes, clip events; and the animator's states,
// normalised time and the one-update delay of Play.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationComponentTypes.h"
#include "engine/animation/Animator.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/scene/GameObject.h"
#include "tests/engine/scene/Recorder.h"

using namespace engine;

namespace {

// Steps an Animation and an Animator frame by frame and compares their states, times and delivered
// events with worked numbers. The clips have a length, a wrap mode and sometimes an event but no
// curves, so nothing is posed and only the bookkeeping counts. An Animation changes state as soon
// as Play is called, whereas an Animator keeps the request pending until its next update. The last
// two tests build the components from prefab JSON, whose references find the clips created
// beforehand by name.
std::shared_ptr<AnimationClip> Clip(const std::string& name, float length, WrapMode wrap = WrapMode::Default) {
    auto c = AssetStore::Create<AnimationClip>(name);
    c->length = length;
    c->wrapMode = wrap;
    return c;
}

// Keeps the events it hears in order of arrival, each as name and argument, so a test can check
// both how often one fired and what it carried.
class Messages : public Behaviour {
public:
    Messages() {
        RegisterMessage("OnHit", [this](const std::string& arg) { got.push_back("OnHit:" + arg); });
    }
    std::vector<std::string> got;
};

class Animations : public enginetest::EngineFixture {};

TEST_F(Animations, OnceStopsAndRewindsLoopsRunOn) {
    GameObject* go = GameObject::Create("dlg");
    auto* anim = go->AddComponent<Animation>();
    anim->AddClip(Clip("open", 0.5f), "open");
    anim->AddClip(Clip("idle", 1.0f, WrapMode::Loop), "idle");
    EXPECT_FLOAT_EQ(anim->GetState("open")->length(), 0.5f);
    EXPECT_EQ(anim->GetClip("missing"), nullptr);
    // An unknown name is reported through the return value; nothing starts.
    EXPECT_FALSE(anim->Play("missing"));
    EXPECT_FALSE(anim->Play());  // no default clip

    ASSERT_TRUE(anim->Play("open"));
    Step(0.2f);
    EXPECT_TRUE(anim->IsPlaying("open"));
    // 0.2 s of a 0.5 s clip is 0.4.
    EXPECT_NEAR(anim->GetState("open")->normalizedTime(), 0.4f, 1e-5f);
    Step(0.4f);  // past the end: stopped, rewound
    EXPECT_FALSE(anim->IsPlaying("open"));
    EXPECT_FLOAT_EQ(anim->GetState("open")->time, 0);

    anim->Play("idle");
    for (int i = 0; i < 5; ++i) Step(0.5f);
    EXPECT_TRUE(anim->isPlaying());
    // Five steps of 0.5 s make 2.5 passes of the one-second clip. The normalised time counts whole
    // passes and does not wrap at 1.
    EXPECT_NEAR(anim->GetState("idle")->normalizedTime(), 2.5f, 1e-5f);

    // Playing another state of the layer stops it; jumping to the end and sampling.
    anim->Play("open");
    EXPECT_FALSE(anim->IsPlaying("idle"));
    // Normalised 1 is the end of the clip, 0.5 s here. Setting it doesn't stop the state; that
    // takes a step.
    anim->GetState("open")->SetNormalizedTime(1);
    anim->Sample();
    // Only the explicit call is counted: the seven frames stepped before it have not raised the
    // number.
    EXPECT_EQ(anim->sampleCount(), 1);
    anim->Stop();
    EXPECT_FALSE(anim->isPlaying());
}

// A look-up goes first to the state the last one found; removing or replacing that state must
// not leave the next look-up on it (AddressSanitizer reports the freed state if it does).
TEST_F(Animations, LookUpsAfterAStateIsRemovedOrReplacedFindWhatIsThereNow) {
    GameObject* go = GameObject::Create("npc");
    auto* anim = go->AddComponent<Animation>();
    anim->AddClip(Clip("idle", 1.0f, WrapMode::Loop), "idle");
    anim->AddClip(Clip("walk", 1.0f, WrapMode::Loop), "walk");
    ASSERT_TRUE(anim->Play("walk"));
    ASSERT_TRUE(anim->IsPlaying("walk"));
    EXPECT_FALSE(anim->IsPlaying("idle"));  // another name than the last one found
    // Besides the check, this makes "walk" the last state found again, which the replacement below
    // depends on to test a remembered state that goes away.
    EXPECT_TRUE(anim->IsPlaying("walk"));

    auto run = Clip("run", 2.0f);
    // The state goes by the name given to AddClip, not by the clip's own, so "run" is reached as
    // "walk".
    anim->AddClip(run, "walk");  // replaced: a new state, stopped
    EXPECT_FALSE(anim->IsPlaying("walk"));
    ASSERT_NE(anim->GetState("walk"), nullptr);
    EXPECT_FLOAT_EQ(anim->GetState("walk")->length(), 2.0f);
    EXPECT_EQ(anim->GetClip("walk"), run);

    // The look-ups just above found the new "walk" last, so the removal again takes away the
    // remembered state.
    anim->RemoveClip("walk");
    EXPECT_FALSE(anim->IsPlaying("walk"));
    EXPECT_EQ(anim->GetState("walk"), nullptr);
    EXPECT_EQ(anim->GetClip("walk"), nullptr);
    EXPECT_FALSE(anim->Play("walk"));
    EXPECT_EQ(anim->GetClipCount(), 1);
    EXPECT_TRUE(anim->Play("idle"));
    EXPECT_TRUE(anim->IsPlaying("idle"));
}

TEST_F(Animations, DefaultClipPlaysAutomaticallyAndEventsFireOncePerPass) {
    GameObject* go = GameObject::Create("fx");
    auto* listener = go->AddComponent<Messages>();
    auto clip = Clip("pop", 1.0f, WrapMode::Loop);
    clip->events.push_back({0.5f, "OnHit", "half"});
    // Added to an inactive object, the component does not start until the clip has been assigned.
    // On an active one it could start with no default clip to play.
    go->SetActive(false);
    auto* anim = go->AddComponent<Animation>();
    anim->clip = clip;
    go->SetActive(true);
    Step(0.25f);  // Start plays the default clip, then the first update advances it
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_TRUE(listener->got.empty());
    // The time goes from 0.25 to 0.75 and passes the event at 0.5 once.
    Step(0.5f);
    EXPECT_EQ(listener->got, std::vector<std::string>{"OnHit:half"});
    // From 0.75 to 1.75 the time passes 1.5, the same event in the second loop. A whole second in
    // one frame still gives one call, not two.
    Step(1.0f);  // the next loop passes it once more
    EXPECT_EQ(listener->got.size(), 2u);
}

// One layer with three states, each given as name, clip, speed and the state that follows its end.
// No layer name or default state is set, so the layer goes by "Base Layer" and starts in the first
// state, Idle.
std::shared_ptr<AnimatorController> Controller() {
    auto c = std::make_shared<AnimatorController>("ctl");
    AnimatorController::Layer base;
    base.states.push_back({"Idle", Clip("idle", 2.0f, WrapMode::Loop), 1, ""});
    base.states.push_back({"Show", Clip("show", 0.5f), 2, "Idle"});
    base.states.push_back({"Hide", Clip("hide", 1.0f), 1, ""});
    c->layers.push_back(base);
    return c;
}

TEST_F(Animations, AnimatorPlayTakesEffectAtTheNextUpdate) {
    EXPECT_EQ(Animator::StringToHash(""), 0);
    // A literal value pins the hash function itself, so a change to it fails here even if names
    // and hashes still agreed with each other.
    EXPECT_EQ(Animator::StringToHash("Idle"), 2081823275);
    GameObject* go = GameObject::Create("dlg");
    auto* animator = go->AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(Controller());
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Idle"));
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).length, 2);

    animator->Play("Hide", 0, 0.25f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));  // not yet
    EXPECT_TRUE(animator->HasPendingPlay(0));
    Step(0.1f);
    AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Hide"));
    // The pending play starts at 0.25 and the same update then advances it: 0.25 + 0.1 / 1.0 =
    // 0.35. A play that used up the whole update would show 0.25.
    EXPECT_NEAR(info.normalizedTime, 0.35f, 1e-5f);
    Step(1.0f);
    // Hide neither loops nor names a following state, so it stays current and its time keeps
    // growing.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.35f, 1e-5f);  // runs on past 1

    // Speed 0 freezes it; the state's own speed counts; an exit state follows the end.
    animator->speed = 0;
    Step(1.0f);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.35f, 1e-5f);
    animator->speed = 1;
    animator->Play("Show");
    Step(0.2f);  // 0.2 × 2 = 0.4 of 0.5
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.8f, 1e-5f);
    Step(0.1f);  // 0.6 s: into Idle by 0.1 s
    info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Idle"));
    // Show reaches 0.6 s of its 0.5 s. The 0.1 s left over is carried into Idle, whose clip lasts
    // 2 s, which gives 0.05. The remainder is taken over as it is, not divided by Show's speed of
    // 2.
    EXPECT_NEAR(info.normalizedTime, 0.05f, 1e-4f);
    EXPECT_TRUE(info.loop);

    // The current state without a time goes on; an unknown state is logged and changes nothing.
    animator->Play("Idle");
    Step(0.1f);
    // Idle was at 0.05 and another 0.1 s of 2 s adds 0.05. A restart would show 0.05 here.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f, 1e-4f);
    // A hash that no state has. The one logged line is also the first of the whole test, so the
    // calls before it were silent.
    animator->Play(12345, 0, 0);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_FALSE(animator->HasPendingPlay(0));
    // Asking for a layer that does not exist gives an empty info with hash 0.
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(3).shortNameHash, 0);
    // Disabled, it does not advance.
    animator->SetEnabled(false);
    Step(1.0f);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f, 1e-4f);
    animator->SetTrigger("go");
    // A trigger that is set reads as true through GetBool, even while the component is disabled.
    EXPECT_TRUE(animator->GetBool("go"));
    EXPECT_EQ(animator->runtimeAnimatorController()->animationClips().size(), 3u);
    // Hash 0 names the current state: played from 0, it restarts.
    animator->SetEnabled(true);
    animator->Play(0, 0, 0);
    EXPECT_EQ(errors.size(), 1u);
    Step(0.02f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    // Restarted from 0, 0.02 s of 2 s is 0.01; had it simply gone on, it would show 0.11. The
    // error count above stays at 1, so hash 0 does not count as unknown.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.01f, 1e-4f);
}

TEST_F(Animations, BundleFieldsBuildAnimationAndAnimator) {
    // The references in the JSON are resolved by these names, and the comparisons further down
    // expect the same clip objects, not copies.
    auto open = Clip("b-open", 0.5f);
    auto idle = Clip("b-idle", 1.0f, WrapMode::Loop);
    PrefabNode node;
    std::string error;
    ASSERT_TRUE(PrefabNode::FromJson(nlohmann::json::parse(R"({"name": "dlg", "components": [
        {"type": "Animation", "fields": {"clip": {"$ref": "b-open"}, "clips": [{"name": "loop", "clip": {"$ref": "b-idle"}}],
                                         "playAutomatically": false, "wrapMode": "Once"}},
        {"type": "Animator", "fields": {"speed": 0.5, "controller": {"layers": [{"name": "Base Layer", "defaultState": "B",
            "states": [{"name": "A", "clip": {"$ref": "b-open"}}, {"name": "B", "clip": {"$ref": "b-idle"}, "speed": 2}]}]}}}
    ]})"),
                                     node, error))
        << error;
    GameObject* go = node.Build(nullptr, ComponentContext());
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(errors.empty());
    auto* anim = go->GetComponent<Animation>();
    EXPECT_EQ(anim->clip, open);
    EXPECT_EQ(anim->GetClip("loop"), idle);
    // The default clip is also added as a state under its own name, although the "clips" list does
    // not mention it.
    EXPECT_EQ(anim->GetClip("b-open"), open);
    EXPECT_FALSE(anim->playAutomatically);
    EXPECT_EQ(anim->wrapMode, WrapMode::Once);
    auto* animator = go->GetComponent<Animator>();
    EXPECT_FLOAT_EQ(animator->speed, 0.5f);
    const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    // The default state named in the JSON wins over the first one in the list.
    EXPECT_TRUE(info.IsName("B"));
    // The state's own speed, not multiplied by the animator's 0.5. The length below is the clip's,
    // with neither speed applied.
    EXPECT_FLOAT_EQ(info.speed, 2);
    EXPECT_FLOAT_EQ(info.length, 1);
}

TEST_F(Animations, AClipNameOfTheWrongFormFallsBackToTheClipsOwn) {
    auto idle = Clip("c-idle", 1.0f, WrapMode::Loop);
    auto walk = Clip("c-walk", 1.0f, WrapMode::Loop);
    PrefabNode node;
    std::string error;
    // The first entry's name is a number, the second's a proper string. The wrong one must cost
    // neither its own clip nor the entry after it.
    ASSERT_TRUE(PrefabNode::FromJson(nlohmann::json::parse(R"({"name": "actor", "components": [
        {"type": "Animation", "fields": {"clips": [{"name": 7, "clip": {"$ref": "c-idle"}},
                                                   {"name": "walking", "clip": {"$ref": "c-walk"}}]}}
    ]})"),
                                     node, error))
        << error;
    GameObject* go = node.Build(nullptr, ComponentContext());
    ASSERT_NE(go, nullptr);
    auto* anim = go->GetComponent<Animation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->GetClip("c-idle"), idle);  // the clip after the bad name is still read
    EXPECT_EQ(anim->GetClip("walking"), walk);
}

}  // namespace
