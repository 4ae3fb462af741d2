#pragma once
// Facial expressions as tiles of one texture: OVEmotionInfo entries (a name, the tile's scale and
// offset) on the same object as the OVFaceEmotion that shows them on the object's renderer
// material. Both travel in bundles ("OVFaceEmotion": m_Row, m_Col, m_UseCustom; "OVEmotionInfo":
// Name, TileX, TileY, OffsetX, OffsetY).

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

class OVEmotionInfo : public engine::Behaviour {
public:
    std::string Name = "emotion";
    float TileX = 0, TileY = 0, OffsetX = 0, OffsetY = 0;
    // Carried in the data; nothing reads it.
    bool CanBlink = true;
};

class OVFaceEmotion : public engine::Behaviour {
public:
    std::int32_t m_Row = 0;
    std::int32_t m_Col = 0;
    bool m_UseCustom = true;

    // Reads the entries of the object and takes the renderer's own material; shows the first entry's name.
    void InitInGame();
    // False without a material or an entry of that name; else shows its tile.
    bool ChangeEmotion(const std::string& name);
    const std::string& CurEmotion() const { return m_CurEmotion; }

    // Setters store a changed value and rebuild the grid of entries (CreateInfoForEdit).
    std::int32_t Row() const { return m_Row; }
    void SetRow(std::int32_t row);
    std::int32_t Col() const { return m_Col; }
    void SetCol(std::int32_t col);
    bool UseCustom() const { return m_UseCustom; }
    void SetUseCustom(bool useCustom);
    // Nothing while Row or Col is 0 (or negative). Otherwise entries from Row x Col on are destroyed
    // at once, missing ones are added (named "Emotion"), and entry k = j + i x Row named exactly
    // "Emotion" becomes "Emotion{k}"; unless UseCustom, entry k shows tile (j, i): offset
    // (j / Row, i / Col), scale (1 / Row, 1 / Col).
    void CreateInfoForEdit();
    const std::vector<engine::Ref<OVEmotionInfo>>& Infos() const { return m_Infos; }
    engine::Material* GetMaterial() const { return m_Material.get(); }

private:
    std::vector<engine::Ref<OVEmotionInfo>> m_Infos;
    std::shared_ptr<engine::Material> m_Material;
    std::string m_CurEmotion;
};

// Registers both components for bundles; calling it again does no harm.
void RegisterFaceEmotionComponentTypes();
