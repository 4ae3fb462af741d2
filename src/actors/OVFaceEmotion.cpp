#include "actors/OVFaceEmotion.h"

#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/FieldJson.h"

namespace {
const bool s_registered = (RegisterFaceEmotionComponentTypes(), true);
}

void OVFaceEmotion::InitInGame() {
    engine::GameObject* go = GetGameObject();
    if (!go) return;
    m_Infos.clear();
    for (OVEmotionInfo* info : go->GetComponents<OVEmotionInfo>()) m_Infos.emplace_back(info);
    engine::Renderer* r = go->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
    if (!r) r = go->GetComponentInChildren<engine::MeshRenderer>(true);
    if (r) m_Material = r->material();
    if (!m_Infos.empty() && m_Infos.front()) m_CurEmotion = m_Infos.front()->Name;
}

bool OVFaceEmotion::ChangeEmotion(const std::string& name) {
    if (!m_Material) return false;
    for (const auto& ref : m_Infos) {
        const OVEmotionInfo* info = ref.Get();
        if (!info || info->Name != name) continue;
        m_Material->SetMainTextureScale({info->TileX, info->TileY});
        m_Material->SetMainTextureOffset({info->OffsetX, info->OffsetY});
        m_CurEmotion = name;
        return true;
    }
    return false;
}

void RegisterFaceEmotionComponentTypes() {
    engine::fieldjson::FieldTable<OVEmotionInfo>()
        .Enabled()
        .Member("Name", &OVEmotionInfo::Name)
        .Member("TileX", &OVEmotionInfo::TileX)
        .Member("TileY", &OVEmotionInfo::TileY)
        .Member("OffsetX", &OVEmotionInfo::OffsetX)
        .Member("OffsetY", &OVEmotionInfo::OffsetY)
        .Register("OVEmotionInfo");
    engine::fieldjson::FieldTable<OVFaceEmotion>()
        .Enabled()
        .Member("m_Row", &OVFaceEmotion::m_Row)
        .Member("m_Col", &OVFaceEmotion::m_Col)
        .Member("m_UseCustom", &OVFaceEmotion::m_UseCustom)
        .Register("OVFaceEmotion");
}
