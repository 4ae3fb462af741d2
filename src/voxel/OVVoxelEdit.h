#pragma once
// Home furniture editing: the pieces the scripts place on the current floor, the one selected
// piece and its green or red fit effect, the editing taps and the swipes over slip pieces.
//
// The rules of the home live in the script module "OVManor": "OVManor.canEdit"(id) allows a
// selection (a missing function refuses it), "OVManor.isPosFit"(id, x, y, facing) judges where the
// selection stands, and "OVManor.onNotifyEdit", "OVManor.onCurEditObjPosChange" and
// "OVManor.onSlip" hear of selections, moves and swipes. Editing only places pieces and moves them
// within the shown edit area's box; it never reads the map's editable cells itself.
//
// Edit ids count from 1 and are never handed out twice in a run; a refused placement uses none.
// A placement request lives from AddEditObject until the frame after its model arrived, or until
// it is removed or reset; its load callback holds a weak token of it, so a model arriving after
// removal or reset places nothing. A script callback that removes pieces while a step runs makes
// that step stop once its own piece is gone.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/input/FingerGestures.h"
#include "engine/math/Vector3.h"
#include "engine/render/Vector2.h"
#include "engine/scene/GameObject.h"
#include "resources/AssetTypes.h"

class OVVoxelChunk;
class OVVoxelObject;

class OVVoxelEdit {
public:
    // Layers 8 (static voxel objects), 9 (moving ones), 14 (the selection) and 27 (edit areas).
    static constexpr std::int32_t HitLayerMask = 0x08004300;
    // Layer 29, the slip pieces a swipe reports.
    static constexpr std::int32_t SlipLayerMask = 0x20000000;
    // How far the editing rays reach.
    static constexpr float RayLength = 500.0f;
    static constexpr const char* GreenEffect = "qe_fx_scence_furniture_green";
    static constexpr const char* RedEffect = "qe_fx_scence_furniture_red";

    enum class VoxelEditObjType : std::int32_t { Normal = 0, Slip = 1, Simple = 2 };

    // One placement request.
    struct EditObject {
        std::uint32_t id = 0;
        std::string model;
        engine::Vector2 pos;  // world x and z
        std::int32_t dir = 0;
        bool select = false;
        VoxelEditObjType ObjType = VoxelEditObjType::Normal;
        bool notAdjustPos = false;
        std::uint32_t TaskId = 0;
        bool LoadFinished = false;
        std::weak_ptr<OVVoxelChunk> chunk;
        LoadAction action;  // the callback handed to the load, to detach it again
    };

    static OVVoxelEdit& Instance();
    // Drops the requests whose model arrived; re-judges the selection's fit when it moved or
    // turned since it was last looked at.
    void Update();

    // Home editing is active: screen taps go to the furniture editor.
    bool EditMode = false;
    // The player is in the home: swipes report slip pieces.
    bool InManor = false;

    // A tap at a screen point (pixels) while editing.
    void OnScreenClick(const engine::Vector2& point);
    // The first finger held off the UI, every frame (the swipe over slip pieces).
    void OnFingerMove(const engine::Finger& finger);

    // 0 (no id used) unless the floor is loaded and has a chunk of that name; else the new edit
    // id, the model loading under its file name as given.
    std::uint32_t AddEditObject(const std::string& chunkname, const std::string& model, const engine::Vector2& pos,
                                std::int32_t dir, bool select, VoxelEditObjType objType, bool notAdjustPos);
    // A registered voxel piece to (x, floor height, z), turned to dir; other ids do nothing.
    void SetEditObjectPos(std::uint32_t id, const engine::Vector2& pos, std::int32_t dir);
    // 0 clears the selection; a registered id is offered as the selection; others do nothing.
    void SetSelectEditObject(std::uint32_t id);
    // Cancels the pending request of that id and removes its piece; 0 is ignored.
    void RemoveVoxelObejct(std::uint32_t id);
    // No selection, no fit effect, no requests, every piece removed.
    void Reset();
    void Release() { Reset(); }

    // The selection, or null. Setting follows the selection rules ("OVManor.canEdit" first).
    std::shared_ptr<OVVoxelObject> CurEditObject() const { return m_CurEditObject; }
    void SetCurEditObject(const std::shared_ptr<OVVoxelObject>& v);
    std::uint32_t CurEditObjectId() const;

    std::shared_ptr<OVVoxelObject> GetVoxelObject(std::uint32_t id) const;
    // The registered voxel piece whose scene object this is, or null.
    std::shared_ptr<OVVoxelObject> GetVoxelObject(const engine::GameObject* obj) const;
    std::uint32_t GetVoxelObjectID(const std::shared_ptr<OVVoxelObject>& piece) const;
    std::uint32_t GetVoxelObjectID(const engine::GameObject* obj) const;
    engine::GameObject* GetSimpleObject(std::uint32_t id) const;
    std::size_t SimpleObjectCount() const { return m_SimpleObjects.size(); }
    std::size_t PendingCount() const { return m_AddObjects.size(); }

    void AddSimpleObject(std::uint32_t id, engine::GameObject* obj);
    void RemoveSimpleObject(std::uint32_t id);
    void AddLoadedVoxelObject(std::uint32_t id, const std::shared_ptr<OVVoxelObject>& o);

    // The point clamped into the current edit area's box (all zero while none is shown): below
    // the minimum to the minimum, at or beyond the maximum to the maximum less 0.1; y unchanged.
    // Without a current floor the point is returned unchanged.
    engine::Vector3 CampPoint(const engine::Vector3& pos) const;

    // A voxel object adjusted its position: the scripts hear it when it is the selection.
    void OnCurEditObjPosChange(const OVVoxelObject& obj);

    // The fit effect instance, or null; its scale.
    engine::GameObject* CurEditEffect() const { return m_CurEditEffect.Get(); }
    const engine::Vector3& CurEditEffectSize() const { return m_CurEditEffectSize; }

private:
    OVVoxelEdit();
    void OnModelLoaded(const std::shared_ptr<EditObject>& request, const AssetObject& obj, const std::string& name);
    void PlaceVoxelPiece(const std::shared_ptr<EditObject>& request, OVVoxelChunk& chunk, engine::GameObject* inst);
    void UpdateEditObjectEffect();
    void AttachEffect();
    void OnEffectLoaded(const AssetObject& obj, const std::string& name);
    void DestroyEffect();
    void CancelRequest(EditObject& request);
    void NotifyPos(const OVVoxelObject& obj);
    void RememberSelection();
    // The selection moved by the editor: grid position from the world one, snapped, the moving
    // objects' cells rebuilt next frame.
    static void MovedByEditor(OVVoxelObject& obj, const engine::Vector3& target);

    std::vector<std::shared_ptr<EditObject>> m_AddObjects;
    std::uint32_t m_curId = 0;
    std::map<std::uint32_t, std::shared_ptr<OVVoxelObject>> m_EditObjects;
    std::map<std::uint32_t, engine::Ref<engine::GameObject>> m_SimpleObjects;
    std::uint32_t m_EditEffectTaskId = 0;
    engine::Ref<engine::GameObject> m_CurEditEffect;
    engine::Vector3 m_CurEditEffectSize{1, 1, 1};
    std::shared_ptr<OVVoxelObject> m_CurEditObject;
    engine::Vector3 m_LastEditObjectPos;
    std::int32_t m_LastEditObjectDir = 0;
    engine::Ref<engine::GameObject> m_lastSlipedObj;
    LoadAction m_EffectAction;

    friend class OVDragManor;
};
