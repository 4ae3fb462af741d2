#pragma once
// Dye-colour presets of a character, for the artists.
//
// DyeSkinColor: one preset of three colours shown on the object's material. Setting a colour to a
// different value stores it and applies all three: when the material (looked up when missing)
// has the property "_DyeColor1", the colours go to "_DyeColor1", "_DyeColor2", "_DyeColor3". The
// material is the shared material of the first skinned mesh renderer under the object, else of
// the first mesh renderer; it is looked up on the first frame and every frame while missing.
//
// DyeSkinColorManager: the 20 presets of one character and their ".dsc" file, the data folder +
// "/../../../Tables/dyeskinconfig/" + the name of the topmost object above the manager + ".dsc".
// The file is UTF-8 text, one line per preset: three colours of 8 upper-case hexadecimal digits
// (red, green, blue, alpha, each round(value × 255)) joined by ",", then ";" and the line end.
//  - Export writes exactly 20 lines; every slot must hold a preset, else nothing is written and
//    the console says why.
//  - Import destroys the current preset components at once and makes 20 empty slots; a missing
//    file ends it there. Line i (every line counts, at most 20 are read) loses its trailing white
//    space and ";" (a CRLF file reads as well), is split at ","; exactly three parts fill slot i
//    with a new preset, other lines leave it empty, and a part that is no RRGGBBAA colour leaves
//    it empty with one console line.
//  - RemoveAll destroys every preset component and then the manager, at once.
// An object name holding a path separator or ".." gives no file: the operation is refused with a
// console line, so presets stay in their folder.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"
#include "engine/scene/Component.h"

class DyeSkinColor final : public engine::Behaviour {
public:
    std::shared_ptr<engine::Material> material;

    const engine::Color& DyeColor1() const { return m_DyeColor1; }
    const engine::Color& DyeColor2() const { return m_DyeColor2; }
    const engine::Color& DyeColor3() const { return m_DyeColor3; }
    void SetDyeColor1(const engine::Color& c) { Set(m_DyeColor1, c); }
    void SetDyeColor2(const engine::Color& c) { Set(m_DyeColor2, c); }
    void SetDyeColor3(const engine::Color& c) { Set(m_DyeColor3, c); }

    void Start() override;
    void Update() override;

    // The three colours into the material (looked up first when missing).
    void Apply();
    // The material the object shows: the first skinned renderer's, else the first renderer's.
    std::shared_ptr<engine::Material> FindMaterial() const;

    static void RegisterComponentType();

private:
    void Set(engine::Color& slot, const engine::Color& c);

    engine::Color m_DyeColor1 = engine::Color::Clear();
    engine::Color m_DyeColor2 = engine::Color::Clear();
    engine::Color m_DyeColor3 = engine::Color::Clear();
};

class DyeSkinColorManager final : public engine::Behaviour {
public:
    static constexpr int MaxColor = 20;
    static constexpr const char* DyeSkinConfigDir = "/../../../Tables/dyeskinconfig/";

    std::vector<engine::Ref<DyeSkinColor>> colors;

    void Init();
    void Export();
    void Import();
    void RemoveAll();

    // The preset file of this character; none (logged) for a name that would leave the folder.
    std::optional<std::string> PresetPath() const;

    // A colour as its 8 upper-case digits, and back (none for anything but 8 hexadecimal digits).
    static std::string FormatColor(const engine::Color& c);
    static std::optional<engine::Color> ParseColor(std::string_view text);
    // One line of the file, without the line end.
    static std::string FormatLine(const DyeSkinColor& preset);

    static void RegisterComponentType();

private:
    void DestroyColors();
};
