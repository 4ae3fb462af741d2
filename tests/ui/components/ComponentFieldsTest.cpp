// The fields of the framework's own UI components as they arrive in bundles: an integer field
// takes only whole numbers within its range, a list only elements of its kind, and a field of the
// wrong form leaves that field as it was while the fields after it are still read.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "tests/support/TempDir.h"
#include "ui/UIFXActive.h"
#include "ui/UIFXObjectActive.h"
#include "ui/UIFXObjectKey.h"
#include "ui/UIFXShow.h"
#include "ui/UIModeObject.h"
#include "ui/UIPanelConfig.h"
#include "ui/UIRenderOrder.h"
#include "ui/UIReverseActiveEx.h"

namespace {

using nlohmann::json;

// Values a hostile or damaged bundle may hold where an integer belongs.
const json kHuge = json::parse("1e30");
const json kFraction = 2.5;
const json kNegative = -1;
const json kPastUnsigned32 = 4294967301LL;  // 2^32 + 5: wraps to 5 when cut to 32 bits
const json kText = "7";

// Each row: the field's value and what the component then holds (nothing: as it was).
struct IntCase {
    json value;
    std::optional<int> taken;
};

class ComponentFields : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().SetLogHandler([this](std::string_view line) { logs.emplace_back(line); });
        UIPanelConfig::RegisterType();
        UIRenderOrder::RegisterType();
        UIModeObject::RegisterType();
        UIFXActive::RegisterType();
        UIFXShow::RegisterType();
        UIFXObjectActive::RegisterType();
        UIFXObjectKey::RegisterType();
        UIReverseActiveEx::RegisterType();
    }
    void TearDown() override {
        engine::AssetBundle::UnloadAllAssetBundles(true);
        engine::Engine::Instance().Reset();
        engine::Engine::Instance().SetLogHandler(nullptr);
    }

    // One object per fields value, each carrying one component of the type, written into a
    // bundle by the packer's writer, read back and instantiated.
    template <class C>
    std::vector<C*> Build(const std::string& type, const std::vector<json>& fieldsPerObject) {
        engine::BundleWriter w("components.bundle");
        for (std::size_t i = 0; i < fieldsPerObject.size(); ++i) {
            engine::PrefabNode root;
            root.name = "o" + std::to_string(i);
            root.components.push_back({type, fieldsPerObject[i]});
            w.AddPrefab(root.name, root);
        }
        const std::string path = dir.Join(type + ".bundle");
        std::string error;
        EXPECT_TRUE(w.Write(path, error)) << error;
        engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(path);
        EXPECT_NE(bundle, nullptr);
        std::vector<C*> out;
        for (std::size_t i = 0; bundle && i < fieldsPerObject.size(); ++i) {
            auto* go = dynamic_cast<engine::GameObject*>(
                engine::Instantiate(bundle->LoadAsset("o" + std::to_string(i)).get()));
            out.push_back(go ? go->GetComponent<C>() : nullptr);
        }
        return out;
    }

    // No reader gave up half way: a field of the wrong form is refused, not thrown over.
    void ExpectNoReaderThrew() const {
        for (const std::string& line : logs) EXPECT_EQ(line.find("threw"), std::string::npos) << line;
    }

    ovtest::TempDir dir;
    std::vector<std::string> logs;
};

TEST_F(ComponentFields, PanelLayerAndCanvasTypeTakeOnlyIntsOfTheirRange) {
    // A layer orders dialogs, so a negative one is a layer; a canvas type names one of six canvases.
    const std::vector<IntCase> layers = {
        {kHuge, {}}, {kFraction, {}}, {kNegative, -1}, {kPastUnsigned32, {}}, {kText, {}}, {1500, 1500}, {2.0, 2},
    };
    const std::vector<IntCase> canvasTypes = {
        {kHuge, {}}, {kFraction, {}}, {kNegative, {}}, {kPastUnsigned32, {}}, {kText, {}}, {3, 3}, {6, {}},
    };
    std::vector<json> fields;
    for (const IntCase& c : layers) fields.push_back({{"Layer", c.value}, {"IsFullScreen", true}});
    for (const IntCase& c : canvasTypes) fields.push_back({{"m_canvasType", c.value}, {"IsFullScreen", true}});
    const auto panels = Build<UIPanelConfig>("UIPanelConfig", fields);
    ASSERT_EQ(panels.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(fields[i].dump());
        ASSERT_NE(panels[i], nullptr);
        const bool isLayer = i < layers.size();
        const IntCase& c = isLayer ? layers[i] : canvasTypes[i - layers.size()];
        EXPECT_EQ(isLayer ? panels[i]->Layer : panels[i]->m_canvasType, c.taken.value_or(isLayer ? 1000 : 0));
        EXPECT_TRUE(panels[i]->IsFullScreen);  // read after the refused field
    }
    ExpectNoReaderThrew();
}

TEST_F(ComponentFields, RenderOrderTakesAnyIntAndNothingElse) {
    const std::vector<IntCase> cases = {
        {kHuge, {}}, {kFraction, {}}, {kNegative, -1}, {kPastUnsigned32, {}}, {kText, {}}, {12, 12},
    };
    std::vector<json> fields;
    for (const IntCase& c : cases) fields.push_back({{"order", c.value}, {"IsUI", true}});
    const auto orders = Build<UIRenderOrder>("UIRenderOrder", fields);
    ASSERT_EQ(orders.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(fields[i].dump());
        ASSERT_NE(orders[i], nullptr);
        EXPECT_EQ(orders[i]->order, cases[i].taken.value_or(0));
        EXPECT_TRUE(orders[i]->IsUI);
    }
    ExpectNoReaderThrew();
}

TEST_F(ComponentFields, UIModeListIsTakenWholeOrNotAtAll) {
    struct Case {
        json modes;
        std::vector<int> taken;  // empty: left as it was
    };
    const std::vector<Case> cases = {
        {json::array({kHuge}), {}},           {json::array({kFraction}), {}}, {json::array({kNegative}), {-1}},
        {json::array({kPastUnsigned32}), {}}, {json::array({kText}), {}},     {kText, {}},  // not a list at all
        {json::array({2, kHuge}), {}},        {json::array({2, 5}), {2, 5}},
    };
    std::vector<json> fields;
    for (const Case& c : cases) fields.push_back({{"UIMode", c.modes}, {"DeactivedByUIMode", false}});
    const auto objects = Build<UIModeObject>("UIModeObject", fields);
    ASSERT_EQ(objects.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(fields[i].dump());
        ASSERT_NE(objects[i], nullptr);
        EXPECT_EQ(objects[i]->UIMode, cases[i].taken);
        EXPECT_FALSE(objects[i]->DeactivedByUIMode);
    }
    ExpectNoReaderThrew();
}

// The components naming dialogs, keys or paths: a list holding anything but texts, or a key that
// is not a text, is refused without the reader throwing.
TEST_F(ComponentFields, NameListsTakeOnlyTexts) {
    const std::vector<json> refused = {json::array({kHuge}),     json::array({kFraction}),
                                       json::array({kNegative}), json::array({kPastUnsigned32}),
                                       json::array({"dlg", 7}),  kText};
    const json valid = json::array({"dlg", "7"});
    std::vector<json> lists = refused;
    lists.push_back(valid);
    auto fieldsOf = [&](const char* name) {
        std::vector<json> out;
        for (const json& l : lists) out.push_back({{name, l}});
        return out;
    };
    auto check = [&](const char* type, const auto& components, auto member) {
        ASSERT_EQ(components.size(), lists.size()) << type;
        for (std::size_t i = 0; i < lists.size(); ++i) {
            SCOPED_TRACE(std::string(type) + " " + lists[i].dump());
            ASSERT_NE(components[i], nullptr);
            const std::vector<std::string>& got = components[i]->*member;
            const std::vector<std::string> expected =
                i + 1 == lists.size() ? std::vector<std::string>{"dlg", "7"} : std::vector<std::string>{};
            EXPECT_EQ(got, expected);
        }
    };
    check("UIFXActive", Build<UIFXActive>("UIFXActive", fieldsOf("m_hideByUI")), &UIFXActive::m_hideByUI);
    check("UIFXShow", Build<UIFXShow>("UIFXShow", fieldsOf("m_ShowByUI")), &UIFXShow::m_ShowByUI);
    check("UIFXObjectActive", Build<UIFXObjectActive>("UIFXObjectActive", fieldsOf("m_hideByObjectKey")),
          &UIFXObjectActive::m_hideByObjectKey);
    check("UIReverseActiveEx", Build<UIReverseActiveEx>("UIReverseActiveEx", fieldsOf("targetUIComPaths")),
          &UIReverseActiveEx::targetUIComPaths);

    const std::vector<json> keys = {kHuge, kFraction, kNegative, kPastUnsigned32, json::array({"k"}), kText};
    std::vector<json> keyFields;
    for (const json& k : keys) keyFields.push_back({{"ObjectKeyName", k}});
    const auto holders = Build<UIFXObjectKey>("UIFXObjectKey", keyFields);
    ASSERT_EQ(holders.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i].dump());
        ASSERT_NE(holders[i], nullptr);
        EXPECT_EQ(holders[i]->ObjectKeyName, i + 1 == keys.size() ? "7" : "");
    }
    ExpectNoReaderThrew();
}

// What a component writes for a copy is what its reader takes back.
TEST_F(ComponentFields, CopiesKeepEveryField) {
    const auto panels =
        Build<UIPanelConfig>("UIPanelConfig", {json{{"Layer", -20}, {"m_canvasType", 4}, {"IsFullScreen", true}}});
    ASSERT_EQ(panels.size(), 1u);
    ASSERT_NE(panels[0], nullptr);
    auto* copy = dynamic_cast<UIPanelConfig*>(engine::Instantiate(panels[0]));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Layer, -20);
    EXPECT_EQ(copy->m_canvasType, 4);
    EXPECT_TRUE(copy->IsFullScreen);

    const auto modes = Build<UIModeObject>("UIModeObject", {json{{"UIMode", {3, -1}}, {"DeactivedByUIMode", false}}});
    ASSERT_EQ(modes.size(), 1u);
    auto* modeCopy = dynamic_cast<UIModeObject*>(engine::Instantiate(modes[0]));
    ASSERT_NE(modeCopy, nullptr);
    EXPECT_EQ(modeCopy->UIMode, (std::vector<int>{3, -1}));
    EXPECT_FALSE(modeCopy->DeactivedByUIMode);
    ExpectNoReaderThrew();
}

}  // namespace
