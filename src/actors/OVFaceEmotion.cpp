/*
 * Shows a named emotion by moving the material's main texture to that emotion's tile. InitInGame
 * gathers the tile components and the material, and has to run before ChangeEmotion can succeed.
 * The setters for rows, columns and custom mode rebuild the tile components through
 * CreateInfoForEdit, which also refreshes the list ChangeEmotion searches.
 */
#include "actors/OVFaceEmotion.h"

#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/FieldJson.h"
#include "resources/OVObjectNameManager.h"

namespace {
// Registers both component types during static initialisation; the comma expression only supplies
// a value for the constant.
const bool s_registered = (RegisterFaceEmotionComponentTypes(), true);
}

void OVFaceEmotion::InitInGame() {
    engine::GameObject* go = GetGameObject();
    if (!go) return;
    // Emptied first, so a repeated call does not list the same tiles twice.
    m_Infos.clear();
    for (OVEmotionInfo* info : go->GetComponents<OVEmotionInfo>()) m_Infos.emplace_back(info);
    engine::Renderer* r = go->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
    // A skinned renderer wins; a plain mesh renderer is the fallback.
    if (!r) r = go->GetComponentInChildren<engine::MeshRenderer>(true);
    if (r) m_Material = r->material();
    // Only the name is recorded; the material keeps its present scale and offset.
    if (!m_Infos.empty() && m_Infos.front()) m_CurEmotion = m_Infos.front()->Name;
}

bool OVFaceEmotion::ChangeEmotion(const std::string& name) {
    if (!m_Material) return false;
    for (const auto& ref : m_Infos) {
        const OVEmotionInfo* info = ref.Get();
        // Entries whose component is gone are skipped, and among equal names the first one wins.
        if (!info || info->Name != name) continue;
        m_Material->SetMainTextureScale({info->TileX, info->TileY});
        m_Material->SetMainTextureOffset({info->OffsetX, info->OffsetY});
        m_CurEmotion = name;
        return true;
    }
    return false;
}

void OVFaceEmotion::SetRow(std::int32_t row) {
    if (row == m_Row) return;
    m_Row = row;
    CreateInfoForEdit();
}

void OVFaceEmotion::SetCol(std::int32_t col) {
    if (col == m_Col) return;
    m_Col = col;
    CreateInfoForEdit();
}

void OVFaceEmotion::SetUseCustom(bool useCustom) {
    if (useCustom == m_UseCustom) return;
    m_UseCustom = useCustom;
    CreateInfoForEdit();
}

void OVFaceEmotion::CreateInfoForEdit() {
    engine::GameObject* go = GetGameObject();
    // Without a positive row and column count there is no grid, and the existing components stay
    // untouched.
    if (!go || m_Row <= 0 || m_Col <= 0) return;
    std::vector<OVEmotionInfo*> infos = go->GetComponents<OVEmotionInfo>();
    // Widened before multiplying, so the product is not computed in 32-bit signed arithmetic.
    const std::size_t count = static_cast<std::size_t>(m_Row) * static_cast<std::size_t>(m_Col);
    // Surplus tiles go from the end, so the first ones keep their names and values.
    while (infos.size() > count) {
        OVObjectNameManager::DestroyImmediate(infos.back());
        infos.pop_back();
    }
    for (std::int32_t i = 0; i < m_Col; ++i) {
        for (std::int32_t j = 0; j < m_Row; ++j) {
            // m_Row counts the tiles along x and m_Col those along y. With m_Row 4 and m_Col 2, j
            // = 1 and i = 1 give k = 5, offset (0.25, 0.5) and tile size (0.25, 0.5).
            const std::size_t k = static_cast<std::size_t>(j) + static_cast<std::size_t>(i) * m_Row;
            if (k >= infos.size()) {
                OVEmotionInfo* made = go->AddComponent<OVEmotionInfo>();
                if (!made) return;
                made->Name = "Emotion";
                infos.push_back(made);
            }
            OVEmotionInfo* info = infos[k];
            // The bare name marks a tile not yet named: tile 5 becomes "Emotion5", while names set
            // by hand survive a rebuild.
            if (info->Name == "Emotion") info->Name = "Emotion" + std::to_string(k);
            // In custom mode the offsets and sizes stay as they were, and just the number of tiles
            // and their default names are managed.
            if (!m_UseCustom) {
                info->OffsetX = static_cast<float>(j) / static_cast<float>(m_Row);
                info->OffsetY = static_cast<float>(i) / static_cast<float>(m_Col);
                info->TileX = 1.0f / static_cast<float>(m_Row);
                info->TileY = 1.0f / static_cast<float>(m_Col);
            }
        }
    }
    // Rebuilt because tiles may have been destroyed or added above.
    m_Infos.clear();
    for (OVEmotionInfo* info : infos) m_Infos.emplace_back(info);
}

void RegisterFaceEmotionComponentTypes() {
    // The quoted names are given apart from the member pointers, so renaming a member in C++ does
    // not change them.
    engine::fieldjson::FieldTable<OVEmotionInfo>()
        .Enabled()
        .Member("Name", &OVEmotionInfo::Name)
        .Member("TileX", &OVEmotionInfo::TileX)
        .Member("TileY", &OVEmotionInfo::TileY)
        .Member("OffsetX", &OVEmotionInfo::OffsetX)
        .Member("OffsetY", &OVEmotionInfo::OffsetY)
        .Member("CanBlink", &OVEmotionInfo::CanBlink)
        .Register("OVEmotionInfo");
    engine::fieldjson::FieldTable<OVFaceEmotion>()
        .Enabled()
        .Member("m_Row", &OVFaceEmotion::m_Row)
        .Member("m_Col", &OVFaceEmotion::m_Col)
        .Member("m_UseCustom", &OVFaceEmotion::m_UseCustom)
        .Register("OVFaceEmotion");
}
