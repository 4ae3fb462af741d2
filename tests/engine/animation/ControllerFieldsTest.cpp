// An animator controller carried in a bundle with one of its fields of the wrong form: that field
// is refused with a log line naming it, and the rest of the controller is read as written.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/animation/AnimationComponentTypes.h"
#include "engine/animation/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Instantiate.h"
#include "tests/engine/scene/Recorder.h"
#include "tests/support/TempDir.h"

using namespace engine;
using nlohmann::json;

namespace {

class ControllerFields : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterAnimationComponentTypes();
    }
    void TearDown() override {
        AssetBundle::UnloadAllAssetBundles(true);
        EngineFixture::TearDown();
    }

    static json Controller() {
        return json::parse(R"({"name": "ctl", "layers": [{"name": "Top", "defaultState": "B", "states": [
            {"name": "A", "clip": {"$ref": "open"}, "speed": 0.5, "next": "B"},
            {"name": "B", "clip": {"$ref": "open"}, "speed": 2}]}]})");
    }

    struct Read {
        json controller;  // as it serialises; null for an Animator without one
        std::vector<std::string> errors;
    };
    // The controller each Animator holds once the bundle is read and its objects instantiated,
    // with the errors logged while it was read.
    std::vector<Read> ReadBack(const std::vector<json>& controllers) {
        BundleWriter w("controllers.bundle");
        w.AddAnimationClip("open", 1.0f);
        for (std::size_t i = 0; i < controllers.size(); ++i) {
            PrefabNode root;
            root.name = "o" + std::to_string(i);
            root.components.push_back({"Animator", {{"controller", controllers[i]}}});
            w.AddPrefab(root.name, root);
        }
        const std::string path = dir.Join("controllers.bundle");
        std::string error;
        EXPECT_TRUE(w.Write(path, error)) << error;
        AssetBundle* bundle = AssetBundle::LoadFromFile(path);
        EXPECT_NE(bundle, nullptr);
        std::vector<Read> out;
        for (std::size_t i = 0; bundle && i < controllers.size(); ++i) {
            errors.clear();
            auto* go = dynamic_cast<GameObject*>(Instantiate(bundle->LoadAsset("o" + std::to_string(i)).get()));
            Animator* animator = go ? go->GetComponent<Animator>() : nullptr;
            out.push_back({animator && animator->runtimeAnimatorController()
                               ? animator->runtimeAnimatorController()->ToJson()
                               : json(nullptr),
                           std::move(errors)});
            errors.clear();
        }
        return out;
    }

    static bool Logged(const std::vector<std::string>& lines, const std::string& part) {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    ovtest::TempDir dir;
};

TEST_F(ControllerFields, AFieldOfTheWrongFormIsRefusedAndTheRestIsRead) {
    struct Field {
        const char* pointer;
        json fallback;  // what the controller holds when the field is refused
        bool isText;
    };
    const std::vector<Field> fields = {
        {"/name", "AnimatorController", true}, {"/layers/0/name", "Base Layer", true},
        {"/layers/0/defaultState", "", true},  {"/layers/0/states/0/name", "", true},
        {"/layers/0/states/0/next", "", true}, {"/layers/0/states/1/speed", 1.0, false},
    };
    const std::vector<json> values = {json::parse("1e30"), 2.5,  -1,     4294967301LL, "7", json::array({"x"}),
                                      json::object(),      true, nullptr};

    // The sound controller first, in the same bundle: its clip references match the others'.
    std::vector<json> controllers = {Controller()};
    for (const Field& f : fields)
        for (const json& v : values) {
            json c = Controller();
            c[json::json_pointer(f.pointer)] = v;
            controllers.push_back(std::move(c));
        }
    const std::vector<Read> got = ReadBack(controllers);
    ASSERT_EQ(got.size(), controllers.size());
    const Read& sound = got[0];
    ASSERT_TRUE(sound.controller.is_object());
    ASSERT_TRUE(sound.errors.empty());
    std::size_t row = 1;
    for (const Field& f : fields)
        for (const json& v : values) {
            SCOPED_TRACE(std::string(f.pointer) + " = " + v.dump());
            const bool taken = f.isText ? v.is_string() : v.is_number();
            json expected = sound.controller;
            expected[json::json_pointer(f.pointer)] = taken ? v : f.fallback;
            if (taken && !f.isText) expected[json::json_pointer(f.pointer)] = v.get<float>();
            EXPECT_EQ(got[row].controller, expected);
            const std::string key = std::string(f.pointer).substr(std::string(f.pointer).rfind('/') + 1);
            EXPECT_EQ(Logged(got[row].errors, "\"" + key + "\" must be"), !taken);
            ++row;
        }
}

}  // namespace
