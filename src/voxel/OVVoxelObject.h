#pragma once
// A placed object inside a chunk (furniture, walls, doors, ladders, platforms): placed on the
// grid from its record, its record derived back from where it stands, turned to one of four
// facings (its footprint, model node, box collider and navigation obstacle swapping axes when it
// turns between the map's axes), and tested against world points, a ladder by the rectangle
// around its off-mesh link.
//
// Grown footprints (TestPosWithExtendSize, the view-auto test) count their margin in world
// units, the unit of the position they are given. A ladder without an off-mesh link (or with a
// link missing an end) covers no point.

#include <functional>
#include <memory>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/render/Vector2.h"
#include "voxel/OVVoxelBase.h"

class OVVoxelObject : public OVVoxelBase {
public:
    static constexpr std::int32_t ClassType = OVVoxelDefine::OBJECT;
    enum FACE_DIRECTION : std::int32_t { Y_NORTH = 0, X_EAST = 1, Y_SOUTH = 2, X_WEST = 3 };
    static constexpr float RenderAlphaDuration = 0.5f;

    // Told whenever an object placed from its record moves (home editing fills it).
    using EditPosHook = std::function<void(OVVoxelObject& obj)>;
    static void SetEditPosChangeHook(EditPosHook hook);

    bool NotAdjustPos = false;
    bool m_bChannelOpenCache = false;
    std::vector<std::shared_ptr<engine::Material>> m_RenderMaterials;
    std::vector<engine::Ref<engine::Renderer>> m_Renderers;
    float m_SetRenderStartTime = 0;

    std::int32_t GetClassType() const override { return ClassType; }

    // The first child of the object's transform, or null.
    engine::Transform* ModelNode() const;

    std::int32_t CurFaceDirection() const { return FaceDirection(); }
    // Turns the object: nothing when it already faces so; otherwise SwitchAxis (only between the
    // axes), the new facing, AdjustFace, AdjustSelf.
    void SetCurFaceDirection(std::int32_t value);

    // Slots added to the base's, in order.
    virtual std::int32_t GetSizeHeight() const { return SizeHeight(); }
    virtual void SwitchAxis();
    virtual bool IsFaceWork() const { return ModelNode() != nullptr; }
    virtual void AdjustFace();
    virtual void AdjustByWorldPos();

    void AdjustSelfByWorld();
    // The component of the nearest chunk (or floor) above the object, or null; the chunk search
    // stops at a floor.
    OVSerializableMono* GetParantChunk() const;
    OVSerializableMono* GetParentFloor() const;

    void Deserialize(const std::shared_ptr<OVSerialData>& data) override;
    void InitVoxel() override;
    bool TestPos(float x, float y) const override;
    void OnAdjustSelf() override;
    void Update() override;

    bool TestPosWithExtendSize(float x, float y, float extendSize) const;

    // The ladder geometry on the (x, z) plane (Vector2 y is world z).
    static void CreateRectangle(const engine::Vector2& start, const engine::Vector2& end, engine::Vector2& p1,
                                engine::Vector2& p2, engine::Vector2& p3, engine::Vector2& p4);
    static bool IsPoinIn(const engine::Vector2& p, const engine::Vector2& p1, const engine::Vector2& p2,
                         const engine::Vector2& p3, const engine::Vector2& p4);
    static float GetCross(const engine::Vector2& p, const engine::Vector2& p1, const engine::Vector2& p2);

protected:
    // Whether the parent carries a chunk's component; that component or null.
    OVSerializableMono* ParentChunkMono() const;
    void PlaceUnderChunk(bool tell);
};
