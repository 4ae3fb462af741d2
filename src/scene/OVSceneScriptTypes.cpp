// The bundle fields of the scene scripts (docs/bundle-format.md).

#include "engine/ui/FieldJson.h"
#include "scene/OVSceneScripts.h"

namespace {

using engine::fieldjson::FieldTable;

// A Vector3 member as [x, y, z].
template <class C>
void Vec3(FieldTable<C>& table, const std::string& name, engine::Vector3 C::*member) {
    // Both lambdas capture the name and the member pointer by value. The name parameter refers to
    // a temporary string built from the caller's literal, which is gone by the time a bundle is
    // read.
    table.Custom(
        [name, member](C& c, const nlohmann::json& f, const engine::ComponentContext&) {
            float v[3];
            // The array is uninitialised until Floats succeeds, so it is read only inside this
            // test. On failure the member keeps its previous value.
            if (engine::fieldjson::Floats(engine::fieldjson::Get(f, name), v, 3)) c.*member = {v[0], v[1], v[2]};
        },
        [name, member](const C& c, nlohmann::json& j) { j[name] = {(c.*member).x, (c.*member).y, (c.*member).z}; });
}

// A double member.
template <class C>
void Double(FieldTable<C>& table, const std::string& name, double C::*member) {
    table.Custom(
        [name, member](C& c, const nlohmann::json& f, const engine::ComponentContext&) {
            // Integers pass is_number too, so a stored 5 becomes 5.0. Without the test a string
            // here would make get<double> throw; with it the member keeps its value.
            if (auto* v = engine::fieldjson::Get(f, name); v && v->is_number()) c.*member = v->get<double>();
        },
        [name, member](const C& c, nlohmann::json& j) { j[name] = c.*member; });
}

// An object reference by its path from the component's object.
template <class C, class T>
void PathRef(FieldTable<C>& table, const std::string& name, engine::ObjectPathRef<T> C::*member) {
    // Reading stores the path without looking up the object; the scripts resolve it later through
    // Get(*this). Writing passes the component because the path is relative to its object.
    table.Custom(
        [name, member](C& c, const nlohmann::json& f, const engine::ComponentContext&) {
            if (auto* v = engine::fieldjson::Get(f, name)) (c.*member).FromJson(*v);
        },
        [name, member](const C& c, nlohmann::json& j) { j[name] = (c.*member).ToJson(c); });
}

// The strings are the names that bundle data is matched against, so their spelling is part of the
// format, odd forms such as "LookAtCamara" and "BaseOffSetX" included. A renamed field would no
// longer be found in existing bundles and would silently keep its default.
void RegisterAll() {
    FieldTable<AnimationNoTimeScale>().Enabled().Register("AnimationNoTimeScale");
    FieldTable<AutoCreateRT>().Enabled().Register("AutoCreateRT");
    FieldTable<CameraDepthModeSetting>().Enabled().Member("Mode", &CameraDepthModeSetting::Mode).Register(
        "CameraDepthModeSetting");
    {
        // The table needs a name here because PathRef is a free function taking it by reference
        // and cannot stand inside the member chain. The braces limit the name t to this block so
        // that later blocks can reuse it.
        FieldTable<ChangeScaleByAspectRatio> t;
        t.Enabled()
            .Member("original_width", &ChangeScaleByAspectRatio::original_width)
            .Member("original_height", &ChangeScaleByAspectRatio::original_height)
            .Member("reverse", &ChangeScaleByAspectRatio::reverse)
            .Member("scale_min", &ChangeScaleByAspectRatio::scale_min)
            .Member("scale_max", &ChangeScaleByAspectRatio::scale_max);
        PathRef(t, "target", &ChangeScaleByAspectRatio::target);
        // now_scale is a result: Update overwrites it whenever it rescales the target, so a stored
        // value lasts until then.
        t.Member("now_scale", &ChangeScaleByAspectRatio::now_scale).Register("ChangeScaleByAspectRatio");
    }
    FieldTable<CombineMesh>().Enabled().Register("CombineMesh");
    // Start replaces index with StartFrame and raises TileX and TileY to at least 1, so the stored
    // values of these three are not necessarily those used while running.
    FieldTable<FrameMaterials>()
        .Enabled()
        .Member("StartTime", &FrameMaterials::StartTime)
        .Member("TileX", &FrameMaterials::TileX)
        .Member("TileY", &FrameMaterials::TileY)
        .Member("FPS", &FrameMaterials::FPS)
        .Member("StartFrame", &FrameMaterials::StartFrame)
        .Member("Loop", &FrameMaterials::Loop)
        .Member("index", &FrameMaterials::index)
        .Register("FrameMaterials");
    {
        FieldTable<OVTreeShaderConfig> t;
        t.Enabled();
        // The three numbers are Euler angles, not a vector: Direction turns them into one. [0, 0,
        // 0] is therefore a valid setting that stands for the forward axis, which the tree script
        // then negates.
        Vec3(t, "LightDir", &OVTreeShaderConfig::LightDir);
        t.Member("LightThreshold", &OVTreeShaderConfig::LightThreshold)
            .Member("LightColor", &OVTreeShaderConfig::LightColor)
            .Member("AmbientThreshold", &OVTreeShaderConfig::AmbientThreshold)
            .Member("AmbientColor", &OVTreeShaderConfig::AmbientColor)
            .Register("OVTreeShaderConfig");
    }
    {
        // Each Vec3 call interrupts the chain, so the members are added in stretches on the same
        // table. Register comes last, once the fields are in place.
        FieldTable<OVActorAmbientConfig> t;
        t.Enabled();
        Vec3(t, "AmbientSkyDir", &OVActorAmbientConfig::AmbientSkyDir);
        t.Member("AmbientSkyRange", &OVActorAmbientConfig::AmbientSkyRange)
            .Member("AmbientSkyColor", &OVActorAmbientConfig::AmbientSkyColor);
        Vec3(t, "AmbientGroundDir", &OVActorAmbientConfig::AmbientGroundDir);
        t.Member("AmbientGroundRange", &OVActorAmbientConfig::AmbientGroundRange)
            .Member("AmbientGroundColor", &OVActorAmbientConfig::AmbientGroundColor)
            .Register("OVActorAmbientConfig");
    }
    FieldTable<LookAtCamara>().Enabled().Member("Lock", &LookAtCamara::Lock).Register("LookAtCamara");
    // LoopCount decides which of these fields matter. At 0 or below only the A speeds are used, at
    // 1 AStartTime joins them, and above 1 the B fields take over once BStartTime is reached. The
    // base offsets count in each case.
    FieldTable<OffsetChange>()
        .Enabled()
        .Member("BaseOffSetX", &OffsetChange::BaseOffSetX)
        .Member("BaseOffSetY", &OffsetChange::BaseOffSetY)
        .Member("LoopCount", &OffsetChange::LoopCount)
        .Member("AStartTime", &OffsetChange::AStartTime)
        .Member("AXSpeed", &OffsetChange::AXSpeed)
        .Member("AYSpeed", &OffsetChange::AYSpeed)
        .Member("BStartTime", &OffsetChange::BStartTime)
        .Member("BXSpeed", &OffsetChange::BXSpeed)
        .Member("BYSpeed", &OffsetChange::BYSpeed)
        .Register("OffsetChange");
    {
        FieldTable<PlaneOffset> t;
        t.Enabled();
        // May be left unset: Refit then falls back to the main camera.
        PathRef(t, "m_camera", &PlaneOffset::m_camera);
        t.Register("PlaneOffset");
    }
    // ProjectorMaterial may be left empty, in which case Start clones the material already on the
    // projector.
    FieldTable<ProjectorUVControl>()
        .Enabled()
        .Member("ClampU", &ProjectorUVControl::ClampU)
        .Member("ClampV", &ProjectorUVControl::ClampV)
        .AssetRefMember("ProjectorMaterial", &ProjectorUVControl::ProjectorMaterial)
        .Register("ProjectorUVControl");
    // m_Elapse is read and written with the rest, but Start sets it back to 0, so a stored value
    // does not shift the fade.
    FieldTable<Script_FadeInOut_new>()
        .Enabled()
        .Member("FadeInStartAt", &Script_FadeInOut_new::FadeInStartAt)
        .Member("FadeInLast", &Script_FadeInOut_new::FadeInLast)
        .Member("FadeOutStartAt", &Script_FadeInOut_new::FadeOutStartAt)
        .Member("FadeOutLast", &Script_FadeInOut_new::FadeOutLast)
        .Member("FadeLoopCount", &Script_FadeInOut_new::FadeLoopCount)
        .Member("FadeLoopInterval", &Script_FadeInOut_new::FadeLoopInterval)
        .Member("PlayMoreTimes", &Script_FadeInOut_new::PlayMoreTimes)
        .Member("FadeAlphaMin", &Script_FadeInOut_new::FadeAlphaMin)
        .Member("FadeAlphaMax", &Script_FadeInOut_new::FadeAlphaMax)
        .Member("m_Elapse", &Script_FadeInOut_new::m_Elapse)
        .Register("Script_FadeInOut_new");
    FieldTable<SetRenderQueue>()
        .Enabled()
        .Member("mRendererQueue", &SetRenderQueue::mRendererQueue)
        .Register("SetRenderQueue");
    {
        FieldTable<MonsterScript> t;
        t.Enabled().Member("ZoneId", &MonsterScript::ZoneId);
        // BornRange is a double and goes through the helper above, which is why this chain is
        // split after ZoneId.
        Double(t, "BornRange", &MonsterScript::BornRange);
        t.Member("Dir", &MonsterScript::Dir)
            .Member("Index", &MonsterScript::Index)
            .Member("Number", &MonsterScript::Number)
            .Member("Relife", &MonsterScript::Relife)
            .Member("County", &MonsterScript::County)
            .Member("Enable", &MonsterScript::Enable)
            .Member("Hide", &MonsterScript::Hide)
            .Member("DeadScript", &MonsterScript::DeadScript)
            .Member("LuaScript", &MonsterScript::LuaScript)
            .Member("AIValue", &MonsterScript::AIValue)
            .Member("Slkpos", &MonsterScript::Slkpos)
            .Register("MonsterScript");
    }
    FieldTable<MonsterZoneScript>()
        .Enabled()
        .Member("Name", &MonsterZoneScript::Name)
        .Member("Length", &MonsterZoneScript::Length)
        .Member("Width", &MonsterZoneScript::Width)
        .Member("EnterScript", &MonsterZoneScript::EnterScript)
        .Member("LeaveScript", &MonsterZoneScript::LeaveScript)
        .Register("MonsterZoneScript");
    // These types carry nothing but the enabled flag. They are still registered so that their
    // names are known when a bundle mentions them.
    FieldTable<elevator>().Enabled().Register("elevator");
    FieldTable<elevatorquit>().Enabled().Register("elevatorquit");
    FieldTable<DistanceShow>().Enabled().Register("DistanceShow");
    FieldTable<NoPrintPos>().Enabled().Register("NoPrintPos");
    FieldTable<PrintNameScript>().Enabled().Register("PrintNameScript");
}

}  // namespace

// The way in from other files, since RegisterAll has internal linkage. Nothing here runs it by
// itself, unlike OVSceneObjectOptimize, which registers from a static initialiser, so it has to be
// called before bundles using these types are loaded.
void RegisterSceneScriptTypes() { RegisterAll(); }
