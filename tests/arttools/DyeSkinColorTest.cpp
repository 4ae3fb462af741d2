// The dye-colour presets: the ".dsc" file read and written by the manager of a character loaded
// from a bundle (slots, colour texts, CRLF and long files, refused names and partial exports), and
// a preset showing its colours on the character's material.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "arttools/ArtToolComponents.h"
#include "arttools/DyeSkinColor.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Material.h"
#include "engine/assets/Shader.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Color;

// A character "hero" from a bundle: a body with a skinned renderer whose material's shader
// declares the dye colours, an arm with a plain renderer, and the manager on a child object. The
// data folder lies three levels under the temporary folder, so the presets land in its
// "Tables/dyeskinconfig/".
class DyePresets : public ::testing::Test {
protected:
    // The component types are registered before the bundle is instantiated because the prefab
    // nodes name their components by text. The engine is reset first so that each test starts
    // without objects from the one before.
    void SetUp() override {
        engine::Engine::Instance().Reset();
        engine::RegisterRendererComponentTypes();
        RegisterArtToolComponentTypes();
        dir.MakeDir("a/b/data");
        dir.MakeDir("Tables/dyeskinconfig");
        engine::Application::SetDataPath(dir.Join("a/b/data"));
        // The handler captures this fixture, so TearDown has to clear it before the fixture goes.
        // Tests count these lines to tell a reported problem from a quiet one.
        engine::Console::SetHandler([this](engine::ConsoleLevel, std::string_view line) { console.emplace_back(line); });
        engine::BundleWriter w("actor/hero.bundle");
        // This shader is written without properties, while the one below declares _DyeColor1. The
        // last test uses the pair to show which material accepts dye colours.
        w.AddShader("Custom/Dye");
        w.AddObject({{"type", "shader"},
                     {"name", "Custom/DyeSkin"},
                     {"properties", {{{"name", "_DyeColor1"}, {"type", "Color"}}}}});
        w.AddMaterial("skin", "Custom/DyeSkin");
        w.AddMaterial("cloth", "Custom/Dye");
        engine::PrefabNode root;
        root.name = "hero";
        engine::PrefabNode arm;
        arm.name = "arm";
        arm.components.push_back({"MeshRenderer", {{"materials", {{{"$ref", "cloth"}}}}}});
        engine::PrefabNode body;
        body.name = "body";
        body.components.push_back({"SkinnedMeshRenderer", {{"materials", {{{"$ref", "skin"}}}}}});
        engine::PrefabNode presets;
        presets.name = "presets";
        presets.components.push_back({"DyeSkinColorManager", nlohmann::json::object()});
        // The arm comes before the body, so the first renderer in child order is the plain one. A
        // look-up that simply took the first renderer would pick "cloth", and the last test would
        // notice.
        root.children = {arm, body, presets};
        w.AddPrefab("hero", root);
        std::string error;
        ASSERT_TRUE(w.Write(dir.Join("hero.bundle"), error)) << error;
        bundle = engine::AssetBundle::LoadFromFile(dir.Join("hero.bundle"));
        ASSERT_NE(bundle, nullptr);
        hero = static_cast<engine::GameObject*>(engine::Instantiate(bundle->LoadAsset("hero").get()));
        // The preset file is named after this object, not after the child that holds the manager.
        // An instantiated copy does not keep the bare prefab name, so it is set here to make the
        // path end in "hero.dsc".
        hero->SetName("hero");
        manager = hero->GetTransform()->Find("presets")->GetGameObject()->GetComponent<DyeSkinColorManager>();
        ASSERT_NE(manager, nullptr);
    }
    // The handler goes first, so nothing logged during the unloading or the reset reaches the
    // fixture's vector.
    void TearDown() override {
        engine::Console::SetHandler(nullptr);
        engine::AssetBundle::UnloadAllAssetBundles(true);
        engine::Engine::Instance().Reset();
    }
    std::string PresetFile() const { return "Tables/dyeskinconfig/hero.dsc"; }
    // Each comparison adds 0 or 1. An empty list gives 0, so the count also works when the manager
    // holds no slots.
    int FilledSlots() const {
        int n = 0;
        for (const auto& c : manager->colors) n += c.Get() != nullptr;
        return n;
    }
    // Builds one preset line without its line end. The callers add that themselves, which lets
    // them vary it or leave it out.
    static std::string Line(const std::string& a, const std::string& b, const std::string& c) {
        return a + "," + b + "," + c + ";";
    }

    ovtest::TempDir dir;
    std::vector<std::string> console;
    // These three are plain pointers that the fixture never deletes; the unloading and the reset
    // in TearDown end what they point to.
    engine::AssetBundle* bundle = nullptr;
    engine::GameObject* hero = nullptr;
    DyeSkinColorManager* manager = nullptr;
};

TEST_F(DyePresets, ALineOfTwoColoursLeavesItsSlotEmptyAndTheNextLineReachesTheNextSlot) {
    // The three ".." steps undo "data", "b" and "a", so the path leads back to the temporary
    // folder and from there into Tables. The path is compared as text, with the steps still in it.
    ASSERT_EQ(manager->PresetPath(), dir.Join("a/b/data") + "/../../../Tables/dyeskinconfig/hero.dsc");
    // The five lines go to slots 0 to 4: a full line, one with two colours, one with lower-case
    // digits, an empty one and one with bad digits. Slots 5 to 19 have no line at all.
    dir.WriteFile(PresetFile(), Line("FF800040", "00000000", "FFFFFFFF") + "\n" + "FF0000FF,00FF00FF;\n" +
                                    Line("01020304", "0A0B0C0D", "a0b0c0d0") + "\n" + "\n" +
                                    Line("GG000000", "00000000", "00000000") + "\n");
    manager->Import();
    // The list has 20 slots however few lines the file has; slots without a usable line hold null.
    ASSERT_EQ(manager->colors.size(), 20u);
    const DyeSkinColor* first = manager->colors[0].Get();
    ASSERT_NE(first, nullptr);
    // FF800040 splits into the bytes FF, 80, 00 and 40, and each is divided by 255: 1, 128/255, 0
    // and 64/255, with alpha last.
    EXPECT_EQ(first->DyeColor1(), (Color{1, 128 / 255.0f, 0, 64 / 255.0f}));
    EXPECT_EQ(first->DyeColor3(), (Color{1, 1, 1, 1}));
    EXPECT_EQ(manager->colors[1].Get(), nullptr);
    ASSERT_NE(manager->colors[2].Get(), nullptr);
    EXPECT_EQ(manager->colors[2].Get()->DyeColor3(), (Color{0xa0 / 255.0f, 0xb0 / 255.0f, 0xc0 / 255.0f, 0xd0 / 255.0f}));
    EXPECT_EQ(manager->colors[3].Get(), nullptr);  // an empty line counts
    EXPECT_EQ(manager->colors[4].Get(), nullptr);  // bad digits
    EXPECT_EQ(FilledSlots(), 2);
    ASSERT_EQ(console.size(), 1u);
    EXPECT_NE(console[0].find("line 5"), std::string::npos) << console[0];
    EXPECT_NE(console[0].find("'GG000000' is not an RRGGBBAA colour"), std::string::npos) << console[0];
    // The presets are components of the manager's object.
    EXPECT_EQ(manager->GetGameObject()->GetComponents<DyeSkinColor>().size(), 2u);
    // A line's text goes back as it came (upper-case digits).
    EXPECT_EQ(DyeSkinColorManager::FormatLine(*first), Line("FF800040", "00000000", "FFFFFFFF"));
    EXPECT_EQ(DyeSkinColorManager::FormatLine(*manager->colors[2].Get()), Line("01020304", "0A0B0C0D", "A0B0C0D0"));
}

TEST_F(DyePresets, ExportWritesTwentyLinesThatImportReadsBack) {
    // A partial set would lose presets on the next import: nothing is written.
    manager->Import();  // no file: 20 empty slots
    EXPECT_EQ(FilledSlots(), 0);
    // Export gives up at the empty slot and names it counting from 0, unlike the line number in
    // Import's message. The single console line also shows that importing a missing file was
    // quiet.
    manager->Export();
    EXPECT_FALSE(dir.Exists(PresetFile()));
    ASSERT_EQ(console.size(), 1u);
    EXPECT_NE(console[0].find("preset 0 is empty; nothing written"), std::string::npos) << console[0];

    // Init fills all 20 slots with presets, which is what Export needs before it writes anything.
    manager->Init();
    ASSERT_EQ(manager->colors.size(), 20u);
    manager->colors[0].Get()->SetDyeColor1({1, 128 / 255.0f, 0, 64 / 255.0f});
    // 0.5 × 255 = 127.5 rounds to 128 (80), 0.25 × 255 = 63.75 rounds to 64 (40), 2.0 is held at
    // FF and -1.0 at 00, which gives 8040FF00.
    manager->colors[19].Get()->SetDyeColor2({0.5f, 0.25f, 2.0f, -1.0f});  // rounded, kept within a byte
    manager->Export();
    std::string expected;
    for (int i = 0; i < 20; ++i)
        expected += i == 0    ? Line("FF800040", "00000000", "00000000") + "\n"
                    : i == 19 ? Line("00000000", "8040FF00", "00000000") + "\n"
                              : Line("00000000", "00000000", "00000000") + "\n";
    // The whole file is compared, so the order of the slots, the zero colours of untouched presets
    // and the line end after the last line all matter.
    EXPECT_EQ(dir.ReadFile(PresetFile()), expected);

    manager->Import();
    EXPECT_EQ(FilledSlots(), 20);
    EXPECT_EQ(manager->colors[0].Get()->DyeColor1(), (Color{1, 128 / 255.0f, 0, 64 / 255.0f}));
    // The old components went at once: 20 presets on the object, not 40.
    EXPECT_EQ(manager->GetGameObject()->GetComponents<DyeSkinColor>().size(), 20u);
    // Rounding happens only on the first export. The colours read back are exact byte fractions,
    // so a second export gives the same text.
    manager->Export();
    EXPECT_EQ(dir.ReadFile(PresetFile()), expected);
}

TEST_F(DyePresets, CrlfAndLongFilesReadAsTwentyPresets) {
    struct Case {
        const char* what;
        int lines;
        const char* end;
    };
    // The cases share one manager, so each import also has to replace the 20 presets of the case
    // before. Lines past the twentieth are dropped without a message.
    for (const Case& c : {Case{"CRLF", 20, "\r\n"}, Case{"25 lines", 25, "\n"}, Case{"no last line end", 20, ""}}) {
        std::string text;
        for (int i = 0; i < c.lines; ++i)
            text += Line("FF800040", "00000000", "FFFFFFFF") + (i + 1 < c.lines || *c.end ? std::string(c.end[0] ? c.end : "\n") : "");
        dir.WriteFile(PresetFile(), text);
        manager->Import();
        EXPECT_EQ(manager->colors.size(), 20u) << c.what;
        EXPECT_EQ(FilledSlots(), 20) << c.what;
        EXPECT_EQ(manager->GetGameObject()->GetComponents<DyeSkinColor>().size(), 20u) << c.what;
        EXPECT_TRUE(console.empty()) << c.what << ": " << (console.empty() ? "" : console[0]);
    }
}

TEST_F(DyePresets, ANameThatWouldLeaveThePresetFolderIsRefused) {
    dir.WriteFile("Tables/dyeskinconfig/hero.dsc", Line("FF800040", "00000000", "FFFFFFFF") + "\n");
    // Both kinds of slash are refused, and so is ".." on its own. The valid hero.dsc written above
    // stays in the folder, so a preset that turned up in a slot would show that a file had been
    // read.
    for (const char* name : {"../hero", "a/b", "a\\b", ".."}) {
        console.clear();
        hero->SetName(name);
        // The name is changed after loading, so the manager has to look at the object's current
        // name. The three calls together must leave no filled slot and exactly two console lines.
        manager->Init();
        manager->Export();
        manager->Import();
        EXPECT_EQ(FilledSlots(), 0) << name;
        EXPECT_EQ(console.size(), 2u) << name;
        if (!console.empty()) EXPECT_NE(console[0].find("cannot name a preset file"), std::string::npos) << console[0];
    }
    // Both folders are listed because "../hero" would have put its file in Tables, one level above
    // the presets.
    EXPECT_EQ(dir.List("Tables/dyeskinconfig"), std::vector<std::string>{"hero.dsc"});
    EXPECT_EQ(dir.List("Tables"), std::vector<std::string>{"dyeskinconfig"});
}

TEST_F(DyePresets, RemoveAllDestroysThePresetsAndTheManagerAtOnce) {
    manager->Init();
    // The holder is fetched beforehand because RemoveAll destroys the manager itself; the manager
    // pointer must not be used after that call.
    engine::GameObject* holder = manager->GetGameObject();
    manager->RemoveAll();
    EXPECT_TRUE(holder->GetComponents<DyeSkinColor>().empty());
    EXPECT_EQ(holder->GetComponent<DyeSkinColorManager>(), nullptr);
}

TEST_F(DyePresets, APresetShowsItsColoursOnTheSkinnedRenderersMaterialOnlyWhenItHasThem) {
    engine::Engine::Instance().Step(0.1f);  // the first frame
    // The preset sits on the root while the renderers are on its children, so the look-up has to
    // search below its own object.
    auto* preset = hero->AddComponent<DyeSkinColor>();
    engine::Engine::Instance().Step(0.1f);  // its first frame: the material looked up
    const auto skin = hero->GetTransform()->Find("body")->GetGameObject()->GetComponent<engine::SkinnedMeshRenderer>()->sharedMaterial();
    ASSERT_EQ(preset->material, skin) << "the skinned renderer's shared material, before the first renderer's";
    preset->SetDyeColor2({0, 1, 0, 1});
    EXPECT_EQ(skin->GetColor("_DyeColor1"), (engine::Material::Vector4{0, 0, 0, 0}));
    EXPECT_EQ(skin->GetColor("_DyeColor2"), (engine::Material::Vector4{0, 1, 0, 1}));
    // The same colour again changes nothing; a material without the property gets nothing.
    skin->SetColor("_DyeColor2", {9, 9, 9, 9});
    // The nines stand for a value the preset did not write. If the setter wrote an unchanged
    // colour again, they would be replaced by {0, 1, 0, 1}.
    preset->SetDyeColor2({0, 1, 0, 1});
    EXPECT_EQ(skin->GetColor("_DyeColor2"), (engine::Material::Vector4{9, 9, 9, 9}));
    const auto cloth = hero->GetTransform()->Find("arm")->GetGameObject()->GetComponent<engine::MeshRenderer>()->sharedMaterial();
    // Replacing the material by hand redirects later colour changes. The colour set next differs
    // from the current one, so the equal-colour shortcut cannot be why cloth stays empty.
    preset->material = cloth;
    preset->SetDyeColor1({1, 0, 0, 1});
    EXPECT_TRUE(cloth->colors.empty());
    // Without any renderer, the lookup goes on every frame until one is there.
    engine::GameObject* bare = engine::GameObject::Create("bare");
    auto* waiting = bare->AddComponent<DyeSkinColor>();
    engine::Engine::Instance().Step(0.1f);
    EXPECT_EQ(waiting->material, nullptr);
    // This is a plain renderer, so the look-up also accepts one when there is no skinned renderer
    // to prefer.
    bare->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(skin);
    engine::Engine::Instance().Step(0.1f);
    EXPECT_EQ(waiting->material, skin);
}

}  // namespace
