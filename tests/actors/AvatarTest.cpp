// Avatars on a real asset manager over a temporary data tree: a skeleton model, armour with two
// sub-meshes, hair, weapon, face and ornament parts built as bundles, combined and attached by
// stepping frames.

#include <gtest/gtest.h>

#include "actors/OVActorNPC.h"
#include "actors/OVAvatar.h"
#include "actors/OVAvatarFace.h"
#include "actors/OVAvatarInitManager.h"
#include "actors/OVAvatarOrnament.h"
#include "engine/animation/AnimationState.h"
#include "engine/assets/Prefab.h"
#include "engine/scene/Transform.h"
#include "resources/OVGameObjectPoolManager.h"
#include "tests/support/AssetsFixture.h"

namespace {

using Part = OVAvatarPartType;
using Color = OVAvatarElement::Color;
using nlohmann::json;

constexpr const char* kDye = "Custom/Actor/Kestrin_DyeColor";
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kRed{1, 0, 0, 1};

json DyeShader(const std::string& name = kDye) {
    json props = json::array();
    for (const char* p : {"_DyeColor1", "_DyeColor2", "_DyeColor3", "_AddColor", "_RimColor"})
        props.push_back({{"name", p}, {"type", "Color"}});
    for (const char* p : {"_RimPower", "_RimIntensity", "_RimShadowCoef", "_UseGray", "_IsUIActor", "_Gloss"})
        props.push_back({{"name", p}, {"type", "Float"}});
    return {{"type", "shader"}, {"name", name}, {"properties", props}, {"passes", {"Base", "Always"}}};
}

engine::PrefabNode Node(const std::string& name, std::vector<engine::PrefabNode> children = {}) {
    engine::PrefabNode n;
    n.name = name;
    n.children = std::move(children);
    return n;
}

// The skeleton: Bip01 ... Head, both hands with their weapon bones, unless a bone is left out.
engine::PrefabNode Skeleton(bool withRightWeaponBone) {
    auto hand = [](const char* side, const char* weapon, bool with) {
        std::string s = side;
        std::vector<engine::PrefabNode> bones;
        if (with) bones.push_back(Node(weapon));
        return Node("Bip01 " + s + " Clavicle",
                    {Node("Bip01 " + s + " UpperArm",
                          {Node("Bip01 " + s + " Forearm", {Node("Bip01 " + s + " Hand", bones)})})});
    };
    engine::PrefabNode neck = Node(
        "Bip01 Neck", {Node("Bip01 Head"), hand("R", "weapon_r", withRightWeaponBone), hand("L", "weapon_l", true)});
    return Node("Bip01", {Node("Bip01 Pelvis", {Node("Bip01 Spine", {Node("Bip01 Spine1", {neck})})})});
}

class Avatar : public ovtest::AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        OVGameObjectPoolManager::Instance().Init();
        WriteModel("actor/skel.bundle", true);
        WriteModel("actor/nohand.bundle", false);
        WriteSkinnedPart("avatar/armour.bundle", "armour", 2, {"Bip01 Pelvis", "Bip01 Spine"});
        WriteSkinnedPart("avatar/hair.bundle", "hair", 1, {"Bip01 Head"});
        WriteSkinnedPart("avatar/cape.bundle", "cape", 1, {"Bip01 Tail"});
        WriteRigid("avatar/sword.bundle", "sword");
        WriteRigid("avatar/back.bundle", "wings");
        WriteRigid("avatar/lsword.bundle", "dagger");
        WriteFace("avatar/face.bundle", "face");
        WriteFace("avatar/face2.bundle", "face2");
        WriteOrnament("avatar/orn.bundle");
    }
    void TearDown() override {
        actor.Release();
        OVGameObjectPoolManager::Instance().Release();
        AssetsFixture::TearDown();
    }

    void WriteModel(const std::string& file, bool withRightWeaponBone) {
        engine::BundleWriter w(file);
        engine::PrefabNode root = Node("skel", {Skeleton(withRightWeaponBone)});
        root.components.push_back({"SkinnedMeshRenderer", {{"materials", {{{"$ref", "body"}}}}}});
        w.AddPrefab("skel", root);
        w.AddObject(DyeShader());
        w.AddMaterial("body", kDye, {{"floats", {{"_Gloss", 0.25}}}});
        Write(w, file);
    }
    void WriteSkinnedPart(const std::string& file, const std::string& name, int subMeshes,
                          const std::vector<std::string>& bones) {
        engine::BundleWriter w(file);
        engine::PrefabNode root = Node(name);
        json mats = json::array();
        std::vector<std::vector<int>> subs;
        for (int i = 0; i < subMeshes; ++i) {
            mats.push_back({{"$ref", name + "_m" + std::to_string(i)}});
            subs.push_back({0, 1, 2});
        }
        root.components.push_back(
            {"SkinnedMeshRenderer",
             {{"materials", mats}, {"sharedMesh", {{"$ref", name + "_mesh"}}}, {"bones", bones}}});
        w.AddPrefab(name, root);
        w.AddObject(DyeShader());
        for (int i = 0; i < subMeshes; ++i)
            w.AddMaterial(
                name + "_m" + std::to_string(i), kDye,
                {{"colors",
                  {{"_DyeColor1", {0, 0, 1, 1}}, {"_DyeColor2", {0, 0, 1, 1}}, {"_DyeColor3", {0, 0, 1, 1}}}}});
        w.AddMesh(name + "_mesh", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, subs, static_cast<int>(bones.size()));
        Write(w, file);
    }
    void WriteRigid(const std::string& file, const std::string& name) {
        engine::BundleWriter w(file);
        engine::PrefabNode root = Node(name);
        root.position = {5, 6, 7};
        root.components.push_back({"MeshRenderer", {{"materials", {{{"$ref", name + "_m"}}}}}});
        root.components.push_back({"Animation", json::object()});
        w.AddPrefab(name, root);
        w.AddObject(DyeShader());
        w.AddMaterial(name + "_m", kDye, {{"floats", {{"_Gloss", 0.5}}}});
        Write(w, file);
    }
    void WriteFace(const std::string& file, const std::string& name) {
        engine::BundleWriter w(file);
        engine::PrefabNode root = Node(name);
        root.components.push_back({"MeshRenderer", {{"materials", {{{"$ref", "face_m"}}}}}});
        root.components.push_back({"Animation",
                                   {{"playAutomatically", false},
                                    {"clips",
                                     {{{"name", "idle"}, {"clip", {{"$ref", "idle"}}}},
                                      {{"name", "smile"}, {"clip", {{"$ref", "smile"}}}}}}}});
        w.AddPrefab(name, root);
        w.AddObject(DyeShader());
        w.AddMaterial("face_m", kDye);
        w.AddAnimationClip("idle", 1.0f);
        w.AddAnimationClip("smile", 1.0f);
        Write(w, file);
    }
    void WriteOrnament(const std::string& file) {
        engine::BundleWriter w(file);
        engine::PrefabNode root = Node("orn");
        root.components.push_back({"MeshRenderer", {{"materials", {{{"$ref", "orn_m"}}}}}});
        root.components.push_back({"OVEmotionInfo", {{"Name", "happy"}, {"TileX", 0.5}, {"TileY", 0.5}}});
        root.components.push_back(
            {"OVEmotionInfo", {{"Name", "sad"}, {"TileX", 0.5}, {"TileY", 0.5}, {"OffsetX", 0.5}}});
        root.components.push_back({"OVFaceEmotion", json::object()});
        w.AddPrefab("orn", root);
        w.AddObject(DyeShader());
        w.AddMaterial("orn_m", kDye);
        Write(w, file);
    }

    // Loads the model and runs frames until it and every part are ready and placed.
    void LoadModel(const std::string& file = "actor/skel.bundle") {
        actor.ModelFile = file;
        actor.InitModel();
        Settle();
        ASSERT_TRUE(actor.ActorObject);
    }
    void Settle() {
        for (int i = 0; i < 60; ++i) {
            actor.Update();
            Frame();
            if (!actor.Loading && !actor.Avatar->IsLoading() && !actor.Avatar->NeedChange() &&
                !actor.Avatar->NeedAttach())
                break;
        }
        actor.Update();
    }
    OVAvatarElement& E(Part p) { return *actor.Avatar->Element(p); }
    engine::SkinnedMeshRenderer* Root() { return actor.ActorObject->GetComponent<engine::SkinnedMeshRenderer>(); }
    std::vector<engine::SkinnedMeshRenderer*> Skinned() {
        return actor.ActorObject->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true);
    }

    OVActorNPC actor;
};

TEST_F(Avatar, CombinesArmourAndHairIntoTheRootRendererWithThePartsOwnMaterials) {
    LoadModel();
    actor.ChangeAvatar(Part::Armour, "avatar/armour.bundle", 1);
    actor.ChangeAvatar(Part::Hair, "avatar/hair.bundle", 1);
    Settle();
    engine::SkinnedMeshRenderer* root = Root();
    ASSERT_TRUE(root && root->GetSharedMesh());
    EXPECT_EQ(root->GetSharedMesh()->subMeshCount(), 3);
    EXPECT_EQ(root->GetSharedMesh()->vertexCount(), 9);  // one copy of a part's vertices per sub-mesh
    EXPECT_EQ(root->boneNames(), (std::vector<std::string>{"Bip01 Pelvis", "Bip01 Spine", "Bip01 Head"}));
    for (engine::Transform* b : root->bones()) EXPECT_TRUE(b->IsChildOf(actor.ActorObject->GetTransform()));
    ASSERT_EQ(root->sharedMaterials().size(), 3u);
    EXPECT_EQ(root->sharedMaterials()[0], E(Part::Armour).ColorMaterial);
    EXPECT_EQ(root->sharedMaterials()[2], E(Part::Hair).ColorMaterial);
    EXPECT_TRUE(root->updateWhenOffscreen);
    EXPECT_TRUE(root->enabled);
    // The parts themselves stay inactive: they only lend their meshes.
    EXPECT_FALSE(E(Part::Armour).ElementObject->ActiveSelf());
    // A dye reaches the combined renderer without another combine.
    actor.Avatar->ChangeAvatarColor(Part::Armour, 1, kRed);
    EXPECT_EQ(root->sharedMaterials()[0]->GetColor("_DyeColor1"), kRed);
}

TEST_F(Avatar, AFileSetTwiceLoadsOnceAndAnEmptyFileRemovesThePartAndItsBackup) {
    LoadModel();
    actor.SetAvatarBackupModel(Part::Weapon, "avatar/lsword.bundle");
    actor.ChangeAvatar(Part::Weapon, "avatar/sword.bundle", 1);
    EXPECT_TRUE(E(Part::Weapon).IsLoading());
    Settle();
    engine::GameObject* first = E(Part::Weapon).ElementObject.Get();
    ASSERT_TRUE(first);
    actor.ChangeAvatar(Part::Weapon, "avatar/sword.bundle", 2);
    EXPECT_FALSE(E(Part::Weapon).IsLoading());
    EXPECT_FALSE(actor.Avatar->NeedAttach());
    EXPECT_EQ(E(Part::Weapon).ElementObject.Get(), first);
    EXPECT_FLOAT_EQ(E(Part::Weapon).Scale, 1);

    actor.ChangeAvatar(Part::Weapon, "", 1);
    EXPECT_FALSE(E(Part::Weapon).ElementObject);
    EXPECT_TRUE(E(Part::Weapon).ModelFile().empty());
    EXPECT_TRUE(E(Part::Weapon).BackupModelFile().empty());
}

TEST_F(Avatar, AShieldedChangeLoadsOnUnshieldingWithItsCustomColoursKept) {
    LoadModel();
    actor.IsShield = true;
    actor.ChangeAvatar(Part::Armour, "avatar/armour.bundle", 1);
    actor.Avatar->ChangeAvatarColor(Part::Armour, 2, kRed);
    Settle();
    EXPECT_FALSE(E(Part::Armour).ElementObject);
    EXPECT_FALSE(E(Part::Armour).IsLoading());
    EXPECT_EQ(E(Part::Armour).ModelFile(), "avatar/armour.bundle");

    actor.IsShield = false;
    actor.Avatar->Reload();
    EXPECT_TRUE(actor.Avatar->NeedChange());
    Settle();
    ASSERT_TRUE(E(Part::Armour).ColorMaterial);
    EXPECT_EQ(E(Part::Armour).ColorMaterial->GetColor("_DyeColor2"), kRed);
    EXPECT_EQ(Root()->GetSharedMesh()->subMeshCount(), 2);
}

TEST_F(Avatar, AFailedHairHidesEverySkinnedRendererAfterCombineAndAttach) {
    LoadModel();
    actor.ChangeAvatar(Part::Armour, "avatar/armour.bundle", 1);
    actor.ChangeAvatar(Part::Hair, "avatar/nohair.bundle", 1);  // no such bundle, no backup
    actor.ChangeAvatar(Part::Weapon, "avatar/sword.bundle", 1);
    Settle();
    EXPECT_FALSE(E(Part::Hair).ElementObject);
    EXPECT_FALSE(actor.Avatar->NeedAttach());
    for (auto* r : Skinned()) EXPECT_FALSE(r->enabled) << r->GetGameObject()->GetName();
    // A working hair brings them back.
    actor.ChangeAvatar(Part::Hair, "avatar/hair.bundle", 1);
    actor.ChangeAvatar(Part::Back, "avatar/back.bundle", 1);
    Settle();
    for (auto* r : Skinned()) EXPECT_TRUE(r->enabled) << r->GetGameObject()->GetName();
}

TEST_F(Avatar, AttachPartsSitOnTheirBonesWithTheirRotations) {
    LoadModel();
    struct Case {
        Part part;
        const char* file;
        const char* bone;
        engine::Vector3 euler;
    } cases[] = {
        {Part::Weapon, "avatar/sword.bundle", "weapon_r", {0, 0, 0}},
        {Part::LWeapon, "avatar/lsword.bundle", "weapon_l", {0, 0, 0}},
        {Part::Face, "avatar/face.bundle", "Bip01 Head", {270, 90, 0}},
        {Part::Ornament, "avatar/orn.bundle", "Bip01 Head", {270, 90, 0}},
        {Part::Back, "avatar/back.bundle", "Bip01 Spine1", {270, 90, 0}},
    };
    for (const Case& c : cases) actor.ChangeAvatar(c.part, c.file, 2);
    Settle();
    for (const Case& c : cases) {
        engine::GameObject* go = E(c.part).ElementObject.Get();
        ASSERT_TRUE(go) << c.file;
        EXPECT_TRUE(go->ActiveSelf()) << c.file;
        ASSERT_TRUE(go->GetTransform()->parent()) << c.file;
        EXPECT_EQ(go->GetTransform()->parent()->GetGameObject()->GetName(), c.bone);
        EXPECT_EQ(go->GetTransform()->localPosition(), (engine::Vector3{0, 0, 0})) << c.file;
        EXPECT_EQ(go->GetTransform()->localScale(), (engine::Vector3{2, 2, 2})) << c.file;
        const engine::Vector3 e = go->GetTransform()->localEulerAngles();
        EXPECT_NEAR(e.x, c.euler.x, 1e-3) << c.file;
        EXPECT_NEAR(e.y, c.euler.y, 1e-3) << c.file;
        EXPECT_NEAR(e.z, c.euler.z, 1e-3) << c.file;
        EXPECT_EQ(go->GetLayer(), go->GetTransform()->parent()->GetGameObject()->GetLayer());
        EXPECT_EQ(actor.Avatar->PartAnimation(c.part), go->GetComponent<engine::Animation>()) << c.file;
    }
}

TEST_F(Avatar, AMissingBoneLeavesThePartActiveInPlaceAndAnUnmatchedMeshBoneIsLogged) {
    LoadModel("actor/nohand.bundle");
    actor.ChangeAvatar(Part::Weapon, "avatar/sword.bundle", 1);
    actor.ChangeAvatar(Part::Armour, "avatar/cape.bundle", 1);
    Settle();
    engine::GameObject* sword = E(Part::Weapon).ElementObject.Get();
    ASSERT_TRUE(sword);
    EXPECT_TRUE(sword->ActiveSelf());
    EXPECT_FALSE(sword->GetTransform()->parent());
    EXPECT_EQ(sword->GetTransform()->localPosition(), (engine::Vector3{5, 6, 7}));
    EXPECT_TRUE(actor.Avatar->PartAnimation(Part::Weapon));
    EXPECT_TRUE(Logged("OVAvatar.CombineMeshElements cant  match Bone [Bip01 Tail] in AvatarObject ["));
    EXPECT_TRUE(Root()->bones().empty());
    EXPECT_EQ(Root()->GetSharedMesh()->subMeshCount(), 1);
}

TEST_F(Avatar, ColoursOnlyForArmourHairAndOrnamentAndIndicesOneToThree) {
    LoadModel();
    for (auto [p, f] : {std::pair{Part::Armour, "avatar/armour.bundle"},
                        {Part::Weapon, "avatar/sword.bundle"},
                        {Part::Ornament, "avatar/orn.bundle"}})
        actor.ChangeAvatar(p, f, 1);
    Settle();
    for (Part p : {Part::Weapon, Part::Face, Part::Back, Part::LWeapon, Part::Carry})
        actor.Avatar->ChangeAvatarColor(p, 1, kRed);
    EXPECT_EQ(E(Part::Weapon).CustomColors()[0], OVAvatarElement::ClearColor);
    for (int index : {0, 4, -1}) actor.Avatar->ChangeAvatarColor(Part::Armour, index, kRed);
    for (const Color& c : E(Part::Armour).CustomColors()) EXPECT_EQ(c, OVAvatarElement::ClearColor);
    actor.Avatar->ChangeAvatarColor(Part::Ornament, 3, kRed);
    EXPECT_EQ(E(Part::Ornament).ColorMaterial->GetColor("_DyeColor3"), kRed);
}

TEST_F(Avatar, APooledInstanceGetsItsRecordedDyesBeforeTheCustomOnes) {
    LoadModel();
    actor.ChangeAvatar(Part::Armour, "avatar/armour.bundle", 1);
    Settle();
    auto record = OVAvatarInitManager::Instance().GetAvatarInit("avatar/armour.bundle");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->ClothColor, kBlue);
    EXPECT_FALSE(OVAvatarInitManager::Instance().GetAvatarInit(""));
    engine::GameObject* first = E(Part::Armour).ElementObject.Get();
    auto mat = E(Part::Armour).ColorMaterial;
    mat->SetColor("_DyeColor1", {0, 1, 0, 1});  // worn colours the pool must not hand on
    mat->SetColor("_DyeColor3", {0, 1, 0, 1});

    actor.Avatar->ChangeAvatarColor(Part::Armour, 2, kRed);
    actor.Avatar->ResetModel();  // the instance goes to the pool, the files and colours stay
    actor.Avatar->Reload();
    EXPECT_EQ(E(Part::Armour).ElementObject.Get(), first);  // taken from the pool
    EXPECT_EQ(mat->GetColor("_DyeColor2"), kRed);
    // Custom colours are applied in full, the clear ones too, after the record's.
    EXPECT_EQ(mat->GetColor("_DyeColor1"), OVAvatarElement::ClearColor);
}

TEST_F(Avatar, APooledNoReplaceShaderKeepsItsShaderAndGetsTheRecordedDyes) {
    engine::BundleWriter w("avatar/veil.bundle");
    engine::PrefabNode root = Node("veil");
    root.components.push_back({"MeshRenderer", {{"materials", {{{"$ref", "veil_m"}}}}}});
    w.AddPrefab("veil", root);
    w.AddObject(DyeShader("Custom/NoReplace_Veil"));
    w.AddMaterial("veil_m", "Custom/NoReplace_Veil", {{"colors", {{"_DyeColor1", {0, 0, 1, 1}}}}});
    Write(w, "avatar/veil.bundle");
    mgr().ActorShader = std::make_shared<engine::Shader>(kDye);
    LoadModel();
    actor.ChangeAvatar(Part::Ornament, "avatar/veil.bundle", 1);
    Settle();
    auto mat = E(Part::Ornament).ColorMaterial;
    mat->SetColor("_DyeColor1", kRed);
    actor.Avatar->ResetModel();
    actor.Avatar->Reload();
    EXPECT_EQ(mat->shaderName, "Custom/NoReplace_Veil");
    EXPECT_EQ(mat->GetColor("_DyeColor1"), kBlue);
    mgr().ActorShader.reset();
}

TEST_F(Avatar, APendingEmotionPlaysWhenTheFaceIsReadyAndAgainAfterAReload) {
    LoadModel();
    actor.Avatar->ChangeEmoji("smile", 3, 1);
    actor.ChangeAvatar(Part::Face, "avatar/face.bundle", 1);
    Settle();
    OVAvatarFace* face = actor.Avatar->Face();
    ASSERT_TRUE(face->FaceAnimation());
    EXPECT_EQ(face->FaceAnimation()->GetState("idle")->layer, 0);
    EXPECT_EQ(face->FaceAnimation()->GetState("idle")->wrapMode, engine::WrapMode::Loop);
    EXPECT_EQ(face->FaceAnimation()->GetState("smile")->layer, 3);
    EXPECT_TRUE(face->FaceAnimation()->IsPlaying("smile"));

    actor.ChangeAvatar(Part::Face, "avatar/face2.bundle", 1);
    Settle();
    ASSERT_TRUE(face->FaceAnimation());
    EXPECT_EQ(face->FaceAnimation()->GetGameObject()->GetName().rfind("face2", 0), 0u);
    EXPECT_TRUE(face->FaceAnimation()->IsPlaying("smile"));
    EXPECT_EQ(face->PendingEmotion(), "smile");

    // An emotion the face lacks does nothing; a reset forgets the pending one.
    actor.Avatar->ChangeEmoji("cry", 3, 1);
    EXPECT_TRUE(face->FaceAnimation()->IsPlaying("smile"));
    actor.Avatar->ResetModel();
    EXPECT_TRUE(face->PendingEmotion().empty());
}

TEST_F(Avatar, AnEmojiAskedForBeforeTheOrnamentLoadsIsShownAndOutlivesModelChanges) {
    LoadModel();
    actor.Avatar->ChangeTextureTile(Part::Ornament, "sad");
    actor.Avatar->ChangeTextureTile(Part::Face, "happy");  // not the ornament: ignored
    actor.ChangeAvatar(Part::Ornament, "avatar/orn.bundle", 1);
    Settle();
    OVFaceEmotion* e = actor.Avatar->Ornament()->FaceEmotion();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->CurEmotion(), "sad");
    EXPECT_EQ(e->GetMaterial()->mainTextureOffset().x, 0.5f);
    actor.Avatar->ResetModel();
    EXPECT_EQ(actor.Avatar->Ornament()->Emotion(), "sad");
}

TEST(AvatarPlain, LogInfoWithoutPartsListsEightEmptyEntries) {
    OVLogManager::Instance().InitUILog();
    OVAvatar avatar;
    avatar.LogInfo();
    std::string expected;
    for (const char* n : {"Weapon", "Armour", "Hair", "Face", "Ornament", "Back", "LWeapon", "Carry"})
        expected += std::string("Part : ") + n + ", ModelFile : , GameObject : null; ";
    bool found = false;
    for (const std::string& line : OVLogManager::Instance().GetUILog()->GetLines())
        found = found || line.find(expected) != std::string::npos;
    EXPECT_TRUE(found);
    EXPECT_STREQ(OVAvatar::BonePath(Part::Armour), "null");
    EXPECT_STREQ(OVAvatar::BonePath(static_cast<Part>(9)), "null");
    EXPECT_FALSE(avatar.Element(static_cast<Part>(8)));
}

TEST(AvatarPlain, DestroyAnswersWhetherThePoolRefusedTheInstance) {
    OVLogManager::Instance().InitUILog();
    OVGameObjectPoolManager::Instance().Init();
    auto* unnamed = engine::GameObject::Create("loose");
    EXPECT_FALSE(OVAvatar::Destroy(unnamed, ""));
    EXPECT_FALSE(OVAvatar::Destroy(engine::GameObject::Create("kept"), "avatar/x.bundle"));
    EXPECT_TRUE(OVAvatar::Destroy(nullptr, "avatar/x.bundle"));
    bool warned = false;
    for (const std::string& line : OVLogManager::Instance().GetUILog()->GetLines())
        warned = warned || line.find("PutGameObject exception : loose") != std::string::npos;
    EXPECT_TRUE(warned);
    OVGameObjectPoolManager::Instance().Release();
}

}  // namespace
