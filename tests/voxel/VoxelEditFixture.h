#pragma once
// A home on a real floor for the editing tests: the first scene with its cameras (the world
// camera high above the floor looking straight down), the camera and input managers, the Lua
// host whose start script defines "OVManor" recording every call into CALLS, and a terrain with
// floor "f0" holding the chunk "c1", a house wall, an unregistered vase and the edit areas "yard"
// (drawn over x and z 2..6, with a wider collider on layer 27) and "porch". Piece models and the
// two fit effects are bundles in the data tree; frames run the event queue, the voxel manager,
// home editing and the input manager after the UI and asset steps, in the main loop's order.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "camera/OVCameraManager.h"
#include "camera/OVInputManager.h"
#include "core/OVDefine.h"
#include "core/OVEventManager.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Screen.h"
#include "engine/input/FingerGestures.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "tests/support/FakeFloor.h"
#include "tests/support/FirstScene.h"
#include "voxel/OVVoxelDefine.h"
#include "voxel/OVVoxelEdit.h"
#include "voxel/OVVoxelManager.h"
#include "voxel/OVVoxelMono.h"
#include "voxel/OVVoxelObject.h"

namespace ovtest {

// "OVManor" as a home script writes it: every call recorded as "name(arg, ...)" (numbers in
// %.4g), canEdit answering MANOR_CAN and isPosFit MANOR_FIT, each after MANOR_HOOK(name, ...)
// when a test sets one.
constexpr const char* kManorScript = R"lua(
MANOR_CAN, MANOR_FIT = true, true
local function rec(name, ...)
    local a = {}
    for i = 1, select("#", ...) do
        local v = select(i, ...)
        if type(v) == "number" then
            local r = math.floor(v * 10000 + 0.5) / 10000
            if r == 0 then r = 0 end
            a[i] = string.format("%.4g", r)
        else
            a[i] = tostring(v)
        end
    end
    CALLS[#CALLS + 1] = name .. "(" .. table.concat(a, ", ") .. ")"
    if MANOR_HOOK then MANOR_HOOK(name, ...) end
end
OVManor = {}
function OVManor.canEdit(id) rec("canEdit", id) return MANOR_CAN end
function OVManor.onNotifyEdit(id) rec("onNotifyEdit", id) end
function OVManor.onCurEditObjPosChange(x, y, z) rec("onCurEditObjPosChange", x, y, z) end
function OVManor.isPosFit(id, x, y, face) rec("isPosFit", id, x, y, face) return MANOR_FIT end
function OVManor.onSlip(id) rec("onSlip", id) end
)lua";

class HomeDriver : public engine::Behaviour {
public:
    void Update() override {
        OVEventManager::Instance().DoEventUpdate();
        OVVoxelManager::Instance().Update();
        OVVoxelEdit::Instance().Update();
        OVInputManager::Instance().Update();
    }
};

class VoxelEditFixture : public FirstSceneTest {
protected:
    void SetUp() override {
        FirstSceneTest::SetUp();
        engine::Screen::SetResolution(1280, 720, false);
        engine::Input::ResetForTests();
        engine::FingerGestures::Instance().ResetForTests();
        engine::Physics::ResetForTests();
        OVInputManager::Instance().ResetForTests();
        OVCameraManager::Instance().ResetForTests();
        OVCameraManager::Instance().Init();
        engine::Transform* cam = OVCameraManager::Instance().mainCamera()->GetTransform();
        cam->SetPosition({4, 20, 4});
        cam->SetRotation(engine::Quaternion::Euler(90, 0, 0));
        StartScripts({}, kManorScript);
        OVInputManager::Instance().Init();
        OVVoxelManager::Instance().Init();
        WriteModels();
        BuildHome();
        engine::GameObject::Create("HomeDriver")->AddComponent<HomeDriver>();
        Frame();
        ClearCalls();
    }
    void TearDown() override {
        OVVoxelEdit::Instance().Reset();
        OVVoxelManager::Instance().curTerrain.reset();
        OVInputManager::Instance().ResetForTests();
        OVCameraManager::Instance().ResetForTests();
        engine::FingerGestures::Instance().ResetForTests();
        engine::Physics::ResetForTests();
        engine::Input::ResetForTests();
        FirstSceneTest::TearDown();
    }

    static nlohmann::json Record(int classType, std::vector<std::pair<int, double>> numbers) {
        nlohmann::json n = nlohmann::json::array();
        for (const auto& [var, value] : numbers) n.push_back({{"VarType", var}, {"VarValue", value}});
        return {{"classType", classType}, {"numberDatas", n}};
    }
    static engine::PrefabComponent Box(engine::Vector3 center, engine::Vector3 size) {
        return {"BoxCollider", {{"center", {center.x, center.y, center.z}}, {"size", {size.x, size.y, size.z}}}};
    }
    // A piece of sx by sy cells and height sh on the moving layer, with a box collider and one
    // child "root", its model node (turned with the piece) that the fit effect hangs under; `drag`
    // adds the drag component.
    void WritePiece(const std::string& name, int sx, int sy, int sh, engine::Vector3 center, engine::Vector3 size,
                    bool drag = false) const {
        engine::PrefabNode root;
        root.name = name;
        root.layer = OVDefine::LayerVoxelDynamic;
        root.components.push_back(
            {"OVVoxelMono",
             {{"serialData",
               Record(OVVoxelDefine::OBJECT,
                      {{OVVoxelDefine::SIZE_X, sx}, {OVVoxelDefine::SIZE_Y, sy}, {OVVoxelDefine::SIZE_HEIGHT, sh}})}}});
        root.components.push_back(Box(center, size));
        if (drag) root.components.push_back({"OVDragManor", {}});
        engine::PrefabNode anchor;
        anchor.name = "root";
        root.children = {anchor};
        engine::BundleWriter w("voxel/" + name + ".bundle");
        w.AddPrefab(name, root);
        WriteBundle(w, "voxel/" + name + ".bundle");
    }
    void WritePlain(const std::string& relative, const std::string& name) const {
        engine::PrefabNode root;
        root.name = name;
        engine::BundleWriter w(relative);
        w.AddPrefab(name, root);
        WriteBundle(w, relative);
    }
    void WriteModels() const {
        // A 2 x 1 chair whose collider centre lies half a unit along x.
        WritePiece("chair", 2, 1, 2, {0.5f, 0.5f, 0.25f}, {1, 1, 0.5f});
        WritePiece("lamp", 1, 1, 2, {0.25f, 0.5f, 0.25f}, {0.5f, 1, 0.5f});
        WritePiece("stool", 1, 1, 1, {0, 0.5f, 0}, {0.5f, 1, 0.5f}, true);
        WritePlain("voxel/plant.bundle", "plant");
        WritePlain("effect/qe_fx_scence_furniture_green.bundle", "qe_fx_scence_furniture_green");
        WritePlain("effect/qe_fx_scence_furniture_red.bundle", "qe_fx_scence_furniture_red");
        FakeFloor map(32, 32, 0, 1);
        engine::BundleWriter w("voxel/mapdata_f0.bundle");
        const std::vector<std::uint8_t> bytes = map.Data().Write().bytes;
        w.AddTextAsset("mapdata_f0", std::string(bytes.begin(), bytes.end()));
        WriteBundle(w, "voxel/mapdata_f0.bundle");
    }
    static engine::GameObject* Node(const std::string& name, engine::GameObject* parent, int classType) {
        engine::GameObject* go = engine::GameObject::Create(name, parent);
        go->AddComponent<OVVoxelMono>()->serialData->classType = classType;
        return go;
    }
    static engine::GameObject* Solid(const std::string& name, engine::GameObject* parent, int layer, engine::Vector3 at,
                                     engine::Vector3 size) {
        engine::GameObject* go = engine::GameObject::Create(name, parent);
        go->SetLayer(layer);
        go->GetTransform()->SetPosition(at);
        go->AddComponent<engine::BoxCollider>()->size = size;
        return go;
    }
    void BuildHome() {
        engine::GameObject* terrain = Node("Terrain", nullptr, OVVoxelDefine::TERRAIN);
        engine::GameObject* floor = Node("f0", terrain, OVVoxelDefine::FLOOR);
        engine::GameObject* areas = engine::GameObject::Create(OVDefine::HomeEditAreaName, floor);
        engine::GameObject* yard = engine::GameObject::Create("yard", areas);
        yard->SetLayer(OVDefine::LayerVoxelEditArea);
        yard->AddComponent<engine::MeshRenderer>()->localBounds = engine::Bounds({4, 0, 4}, {4, 0.1f, 4});
        auto* wide = yard->AddComponent<engine::BoxCollider>();
        wide->center = {4, 0, 4};
        wide->size = {12, 0.2f, 12};
        engine::GameObject* porch = engine::GameObject::Create("porch", areas);
        porch->AddComponent<engine::MeshRenderer>()->localBounds = engine::Bounds({12, 0, 12}, {2, 0.1f, 2});
        Node("c1", floor, OVVoxelDefine::CHUNK);
        Solid("house_wall", floor, OVDefine::LayerVoxelStatic, {8, 1, 1}, {1, 2, 1});
        Solid("vase", floor, OVDefine::LayerVoxelStatic, {1, 1, 8}, {0.5f, 2, 0.5f});
        OVVoxelManager::Instance().InitMap();
        ASSERT_TRUE(OVVoxelManager::Instance().curTerrain);
    }
    // The floor chosen and its map loaded.
    void LoadFloor() {
        Run("assert(CS_ChangeFloor('f0'))");
        for (int i = 0; i < 20 && !OVVoxelManager::Instance().HasFloorMap(); ++i) Frame();
        ASSERT_TRUE(OVVoxelManager::Instance().HasFloorMap());
        Frame();
    }
    // A piece placed through the script call, its model and a fit effect arrived (effects load
    // asynchronously); answers its id.
    std::uint32_t Place(const std::string& model, float x, float z, int dir = 0, bool select = false, int type = 0,
                        bool notAdjustPos = false) {
        char call[256];
        std::snprintf(call, sizeof call, "CS_AddEditObject('c1', 'voxel/%s.bundle', %g, %g, %d, %s, %d, %s)",
                      model.c_str(), x, z, dir, select ? "true" : "false", type, notAdjustPos ? "true" : "false");
        const auto id = static_cast<std::uint32_t>(std::stoul(Eval(call)));
        Frames(8);
        return id;
    }
    static OVVoxelEdit& Edit() { return OVVoxelEdit::Instance(); }
    static engine::GameObject* PieceObject(std::uint32_t id) {
        auto piece = Edit().GetVoxelObject(id);
        return piece ? piece->gameObject.Get() : nullptr;
    }
    static engine::Vector3 Screen(engine::Vector3 world) {
        return OVCameraManager::Instance().mainCamera()->WorldToScreenPoint(world);
    }
    // A finger put down over a world point and lifted a frame later.
    void TapAt(engine::Vector3 world) {
        const engine::Vector3 s = Screen(world);
        engine::Input::SetTouch(0, engine::TouchPhase::Began, {s.x, s.y});
        Frame();
        engine::Input::SetTouch(0, engine::TouchPhase::Ended, {s.x, s.y});
        Frame();
        Frame();
    }
    // The fit effect's extent along the world axes: its scale turned with the piece's model.
    static engine::Vector3 EffectExtent() {
        const engine::Transform* t = OVVoxelEdit::Instance().CurEditEffect()->GetTransform();
        const engine::Vector3 v = t->rotation() * t->localScale();
        return {std::round(std::fabs(v.x) * 100) / 100, std::round(std::fabs(v.y) * 100) / 100,
                std::round(std::fabs(v.z) * 100) / 100};
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out = Calls();
        ClearCalls();
        return out;
    }
    // "x, y, facing" of a piece as "CS_GetEditObejectPos" answers.
    std::string PosOf(std::uint32_t id) {
        return Eval("table.concat({CS_GetEditObejectPos(" + std::to_string(id) + ")}, ', ')");
    }
};

}  // namespace ovtest
