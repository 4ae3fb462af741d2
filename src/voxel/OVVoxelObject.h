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
//
// The design type gives the object its role (channels, ladders, navigation obstacles, moveables,
// roofs hidden over the main actor, carriers): set up at initialisation, kept up by the per-frame
// update and switched by the floor's object states. A channel that is no bridge blocks the way
// exactly while closed (collider and obstacle carving on, even while hidden); a bridge is there
// only while open. A roof fades its `OVVoxelHideHelper.HideNodes` with the shared half-second
// fade (OVRenderFade). A moveable put down stores cells, as every other writer of its record does.

#include <functional>
#include <memory>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/render/Vector2.h"
#include "voxel/OVRenderFade.h"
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
    // The roof fade (HIDEBYACTOR): its fading materials and renderers and its start time.
    OVRenderFade m_RenderFade;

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
    void SetRenderShow(bool bShow, bool withChildren) override;
    void OnSetRenderShow(bool bShow) override;
    void GetChildrenRenderer(engine::Transform* trans, std::vector<engine::Ref<engine::Renderer>>& rlist) const override;

    // ---- design behaviours ----
    // A channel set open or closed at once: its open or close state played at its end (clip and
    // animator), its collider (no bridge) and obstacle carving on exactly while closed; a bridge
    // enters or leaves without animation or effect.
    void ChannelSetOpen(bool open);
    // The same, played: the object animation of that name; a bridge enters or leaves with its
    // animation and effect.
    void ChannelPlayOpen(bool open);
    // The ladder's off-mesh link switched, then it enters or leaves (animated, with effect).
    void LadderSetOpen(bool open);
    // Puts a dynamic object down at whole world coordinates (x, z = y) on the current floor's
    // height there: false (nothing changed) for an object off the moving layer, a point without a
    // known height or an object under no floor.
    bool MoveToNewPos(std::int32_t x, std::int32_t y);
    // The object's first collider, if any.
    void SetColliderEnable(bool open);
    // The carving of the object's navigation obstacle, if any.
    void SetNavObstacleEnable(bool open);
    // Advances a running roof fade (every frame, from Update).
    void UpdateAlpha();
    // Kept for the renderer refresh the design names; the fade above does all the work.
    void UpdateRenderer() {}
    // The carrier component runs or stops, and the object's clip state named like its object gets
    // speed 1 or 0.
    void CarrierSetOpen(bool open);
    // The carrier's clip put at fTime seconds; nothing for a missing state or one of no length.
    void CarrierSetRunTime(float fTime);
    // Whether a world position stands on this object: inside its footprint and not below the
    // surface a ray down the current floor's height finds on the moving layer (the floor map's
    // height counting where it is higher).
    bool TestPosWithHeight(const engine::Vector3& pos) const;

    bool TestPosWithExtendSize(float x, float y, float extendSize) const;

    // The ladder geometry on the (x, z) plane (Vector2 y is world z).
    static void CreateRectangle(const engine::Vector2& start, const engine::Vector2& end, engine::Vector2& p1,
                                engine::Vector2& p2, engine::Vector2& p3, engine::Vector2& p4);
    static bool IsPoinIn(const engine::Vector2& p, const engine::Vector2& p1, const engine::Vector2& p2,
                         const engine::Vector2& p3, const engine::Vector2& p4);
    static float GetCross(const engine::Vector2& p, const engine::Vector2& p1, const engine::Vector2& p2);

protected:
    // The clip animation and the animator of the animation object, looked up once.
    void LookUpChannelAnimators();
    // Plays the channel state of that name at its end.
    void PlayChannelStateAtEnd(const std::string& name);
    // The carrier's clip state named like the object, or null.
    engine::AnimationState* CarrierState();

    bool m_ChannelAnimLooked = false;
    bool m_RoofRendFound = false;
    bool m_CarrierAnimLooked = false;
    engine::Ref<engine::Animation> m_carrierAnimation;

    // Whether the parent carries a chunk's component; that component or null.
    OVSerializableMono* ParentChunkMono() const;
    void PlaceUnderChunk(bool tell);
};
