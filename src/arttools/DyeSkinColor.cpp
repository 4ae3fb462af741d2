/*
 * Keeps dye presets as components on a character and exchanges them with a text file. A preset
 * pushes its three colours into the object's material whenever a setter changes one. The manager
 * owns a list of slots whose index equals the line number in the file, counted from 0; Export
 * turns slots into lines through FormatLine, and Import turns lines back through ParseColor and
 * the preset's setters. PresetPath guards both directions by refusing names that cannot serve as a
 * plain file name.
 */
#include "arttools/DyeSkinColor.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/FieldJson.h"

namespace {

constexpr const char* kHex = "0123456789ABCDEF";

// The digit's value 0 to 15 in either case, or -1 for any other character, which ParseColor takes
// as a failure.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// 0.5 gives 127.5, which std::round takes away from zero to 128.
int Channel(float v) {
    // round(v × 255), kept within a byte (colours may be set beyond 0..1 by hand).
    const float scaled = std::round(v * 255.0f);
    // Written as a negated comparison so that NaN also ends at 0 and never reaches the integer
    // cast.
    if (!(scaled > 0)) return 0;
    return scaled >= 255 ? 255 : static_cast<int>(scaled);
}

}  // namespace

// --- DyeSkinColor ---

void DyeSkinColor::Set(engine::Color& slot, const engine::Color& c) {
    if (slot == c) return;
    slot = c;
    Apply();
}

// The first skinned renderer decides even when its material is null; the plain mesh renderer is
// tried only if there is no skinned one.
std::shared_ptr<engine::Material> DyeSkinColor::FindMaterial() const {
    const engine::GameObject* go = GetGameObject();
    if (!go) return nullptr;
    if (auto* skinned = go->GetComponentInChildren<engine::SkinnedMeshRenderer>()) return skinned->sharedMaterial();
    if (auto* mesh = go->GetComponentInChildren<engine::MeshRenderer>()) return mesh->sharedMaterial();
    return nullptr;
}

void DyeSkinColor::Apply() {
    if (!material) material = FindMaterial();
    // Only the first property is tested; a shader that has it is taken to have the other two.
    if (!material || !material->HasProperty("_DyeColor1")) return;
    auto v = [](const engine::Color& c) { return engine::Material::Vector4{c.r, c.g, c.b, c.a}; };
    // This writes into the shared material itself, not a copy, so other users of that material get
    // the colours too.
    material->SetColor("_DyeColor1", v(m_DyeColor1));
    material->SetColor("_DyeColor2", v(m_DyeColor2));
    material->SetColor("_DyeColor3", v(m_DyeColor3));
}

void DyeSkinColor::Start() {
    if (!material) material = FindMaterial();
}

// Retries the lookup only, for a renderer that appears later. The colours are written by Apply,
// which the setters call.
void DyeSkinColor::Update() {
    if (!material) material = FindMaterial();
}

void DyeSkinColor::RegisterComponentType() {
    engine::fieldjson::FieldTable<DyeSkinColor>()
        .Enabled()
        .Property("m_DyeColor1", &DyeSkinColor::DyeColor1, &DyeSkinColor::SetDyeColor1)
        .Property("m_DyeColor2", &DyeSkinColor::DyeColor2, &DyeSkinColor::SetDyeColor2)
        .Property("m_DyeColor3", &DyeSkinColor::DyeColor3, &DyeSkinColor::SetDyeColor3)
        .Register("DyeSkinColor");
}

// --- DyeSkinColorManager ---

std::string DyeSkinColorManager::FormatColor(const engine::Color& c) {
    // Two digits per channel, high half first: (1, 0.5, 0, 1) becomes "FF8000FF".
    std::string out;
    for (float v : {c.r, c.g, c.b, c.a}) {
        const int b = Channel(v);
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// The inverse of FormatColor: "80" is 8 × 16 + 0 = 128 and gives 128 / 255, about 0.502, which
// formats back to "80". Lower-case digits are accepted as well, though they are never written.
std::optional<engine::Color> DyeSkinColorManager::ParseColor(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    float channels[4];
    for (int i = 0; i < 4; ++i) {
        const int hi = HexDigit(text[static_cast<std::size_t>(2 * i)]);
        const int lo = HexDigit(text[static_cast<std::size_t>(2 * i + 1)]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return engine::Color{channels[0], channels[1], channels[2], channels[3]};
}

std::string DyeSkinColorManager::FormatLine(const DyeSkinColor& preset) {
    return FormatColor(preset.DyeColor1()) + "," + FormatColor(preset.DyeColor2()) + "," +
           FormatColor(preset.DyeColor3()) + ";";
}

std::optional<std::string> DyeSkinColorManager::PresetPath() const {
    const engine::GameObject* go = GetGameObject();
    const std::string name = go ? go->GetTransform()->root()->GetGameObject()->GetName() : std::string();
    // The name becomes part of a path: one that could leave the presets' folder is refused.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos) {
        engine::Console::LogError("DyeSkinColorManager: the object name '" + name +
                                  "' cannot name a preset file (empty, a path separator or '..')");
        return std::nullopt;
    }
    return engine::Application::dataPath() + DyeSkinConfigDir + name + ".dsc";
}

// Fills all 20 slots with new presets, whose colours start clear, so that Export, which refuses an
// empty slot, has a complete set.
void DyeSkinColorManager::Init() {
    colors.clear();
    for (int i = 0; i < MaxColor; ++i) colors.emplace_back(GetGameObject()->AddComponent<DyeSkinColor>());
}

void DyeSkinColorManager::Export() {
    const std::optional<std::string> path = PresetPath();
    if (!path) return;
    std::string text;
    for (int i = 0; i < MaxColor; ++i) {
        // A list shorter than 20 counts as having empty slots at its end.
        const DyeSkinColor* preset = i < static_cast<int>(colors.size()) ? colors[static_cast<std::size_t>(i)].Get() : nullptr;
        // A partial file would lose the missing presets on the next import: nothing is written.
        if (!preset) {
            engine::Console::LogError("DyeSkinColorManager.Export: preset " + std::to_string(i) +
                                      " is empty; nothing written to " + *path);
            return;
        }
        text += FormatLine(*preset);
        text += '\n';
    }
    // Opening truncates the old file, so this waits until the text for all slots is complete.
    std::ofstream out(*path, std::ios::binary | std::ios::trunc);
    if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A failed open also leaves the stream in a failed state, so this one test reports both an
    // unopened file and a failed write.
    if (!out) engine::Console::LogError("DyeSkinColorManager.Export: cannot write " + *path);
}

void DyeSkinColorManager::DestroyColors() {
    // Slots without a component are passed over, so this also works on the partly filled list an
    // import can leave.
    for (engine::Ref<DyeSkinColor>& c : colors)
        if (DyeSkinColor* preset = c.Get()) engine::Object::DestroyImmediate(preset);
    colors.clear();
}

void DyeSkinColorManager::Import() {
    DestroyColors();
    colors.assign(MaxColor, engine::Ref<DyeSkinColor>());
    // The old presets are already gone at this point, so a refused name, like a missing file,
    // leaves 20 empty slots.
    const std::optional<std::string> path = PresetPath();
    if (!path) return;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return;
    std::string line;
    for (int i = 0; i < MaxColor && std::getline(in, line); ++i) {
        // The cast matters because std::isspace is undefined for negative char values, which bytes
        // of non-ASCII text can be.
        while (!line.empty() && (line.back() == ';' || std::isspace(static_cast<unsigned char>(line.back()))))
            line.pop_back();
        std::vector<std::string_view> parts;
        std::string_view rest = line;
        // The parts are views into line and hold only until the next getline. What follows the
        // last comma is added after the loop, so a blank line yields one empty part and is skipped
        // without a message.
        for (std::size_t comma; (comma = rest.find(',')) != std::string_view::npos; rest.remove_prefix(comma + 1))
            parts.push_back(rest.substr(0, comma));
        parts.push_back(rest);
        if (parts.size() != 3) continue;
        std::optional<engine::Color> c[3];
        bool ok = true;
        for (int k = 0; k < 3 && ok; ++k) {
            c[k] = ParseColor(parts[static_cast<std::size_t>(k)]);
            if (!c[k]) {
                engine::Console::LogError("DyeSkinColorManager.Import: line " + std::to_string(i + 1) + " of " + *path +
                                          ": '" + std::string(parts[static_cast<std::size_t>(k)]) +
                                          "' is not an RRGGBBAA colour; the preset stays empty");
                ok = false;
            }
        }
        if (!ok) continue;
        // Created only once all three colours have parsed, so a bad line never leaves a
        // half-filled component behind.
        DyeSkinColor* preset = GetGameObject()->AddComponent<DyeSkinColor>();
        // Each setter that changes a value applies the preset. All presets sit on the same object
        // and so find the same material, which ends up with the last imported preset that is not
        // wholly clear.
        preset->SetDyeColor1(*c[0]);
        preset->SetDyeColor2(*c[1]);
        preset->SetDyeColor3(*c[2]);
        colors[static_cast<std::size_t>(i)] = engine::Ref<DyeSkinColor>(preset);
    }
}

void DyeSkinColorManager::RemoveAll() {
    DestroyColors();
    // The manager is destroyed at once, so nothing may touch its members after this call.
    engine::Object::DestroyImmediate(this);
}

// The slots are not part of the component's registered fields; the presets' lasting form is the
// file that Export writes.
void DyeSkinColorManager::RegisterComponentType() {
    engine::fieldjson::FieldTable<DyeSkinColorManager>().Enabled().Register("DyeSkinColorManager");
}
