#pragma once
// A dialog screen "uidemo" on the Windows canvas of a 1920x1080 screen, built for the node
// tests: a title text, a button (image and button) covering the screen's centre, a nest of
// panels for depth-first searches, children whose names share a hash, a component table on
// the root listing only the title, and nodes carrying a rich text, a list and both scroll views.
// The start script records calls of the event hook and of registered functions in CALLS.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Screen.h"
#include "engine/scene/GameObject.h"
#include "tests/support/FirstScene.h"
#include "ui/OVDlgBase.h"
#include "ui/OVUIManager.h"
#include "ui/OVUIObject.h"

namespace ovtest {

inline engine::PrefabNode UINode(std::string name, std::vector<engine::PrefabComponent> components = {},
                                 std::vector<engine::PrefabNode> children = {}) {
    engine::PrefabNode node;
    node.name = std::move(name);
    node.layer = 5;
    node.components.push_back({"RectTransform", {{"sizeDelta", {100, 100}}}});
    for (auto& c : components) node.components.push_back(std::move(c));
    node.children = std::move(children);
    return node;
}

// Records the hook's calls as "hook(<path>, <id>)" and a registered function's as
// "<tag>(<node name>, <extras>...)".
constexpr const char* kEventRecorder = R"lua(
local function text(v)
    if type(v) == "userdata" then return v:GetName() or "gone" end
    return tostring(v)
end
function Rec(tag)
    return function(...)
        local parts = {}
        for i = 1, select("#", ...) do parts[#parts + 1] = text((select(i, ...))) end
        CALLS[#CALLS + 1] = tag .. "(" .. table.concat(parts, ", ") .. ")"
    end
end
function UIManager.onUIObjectEvent(path, id) CALLS[#CALLS + 1] = "hook(" .. path .. ", " .. id .. ")" end
)lua";

class UINodeTest : public FirstSceneTest {
protected:
    void SetUp() override {
        FirstSceneTest::SetUp();
        engine::Screen::SetResolution(1920, 1080, false);
        WriteUIBaseBundles(dir);
        DialogScreen screen{.name = "uidemo"};
        screen.components = {{"RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}},
                             {"UICompTable", {{"comps", {{{"name", "title"}, {"path", "title"}}}}}}};
        screen.children = {
            UINode("title", {{"Text", {{"text", "Orvane"}, {"raycastTarget", false}}}}),
            UINode("button", {{"Image", nlohmann::json::object()}, {"Button", nlohmann::json::object()}}),
            UINode("panel", {}, {UINode("inner", {}, {UINode("deep")}), UINode("deep")}),
            UINode("hash", {}, {UINode("Aa"), UINode("BB")}),
            UINode("tabled", {{"UICompTable", {{"comps", {{{"name", "alpha"}, {"path", "a"}}}}}}},
                   {UINode("a"), UINode("b")}),
            UINode("rich", {{"UIRichText", {{"text", "<a>x</a>"}, {"raycastTarget", false}}}}),
            UINode("list", {{"UIList", {{"IsLoopMode", true}, {"maxPerLine", 1}, {"TemplateItem", "item"}}}}, {UINode("item")}),
            UINode("scroll",
                   {{"ScrollRect", nlohmann::json::object()}, {"UILoopScrollRect", nlohmann::json::object()}}),
        };
        WriteDialog(screen);
        StartScripts({"uidemo"}, std::string(kEventRecorder) + ExtraScript());
    }
    virtual std::string ExtraScript() const { return ""; }

    std::shared_ptr<IOVDlgBase> Dialog() const {
        for (const auto& d : OVUIManager::GetUIDlgList())
            if (d->GetLuaName() == "uidemo") return d;
        return nullptr;
    }
    // Shows the dialog and steps frames until it is up.
    void ShowDemo() {
        Run("dlg = CS_GetUIDlg('uidemo') dlg:SetShow(true)");
        for (int i = 0; i < 20 && !Dialog()->IsShow(); ++i) Frame();
        ASSERT_TRUE(Dialog()->IsShow());
    }
    engine::GameObject* Object(const std::string& path) const {
        engine::Transform* t = OVUIManager::GetUIComByPath("uidemo/" + path);
        return t ? t->GetGameObject() : nullptr;
    }
    OVUIObject* Node(const std::string& path) const {
        engine::GameObject* go = Object(path);
        return go ? OVUIObject::GetOVUIObject(go->GetTransform()) : nullptr;
    }
};

}  // namespace ovtest
