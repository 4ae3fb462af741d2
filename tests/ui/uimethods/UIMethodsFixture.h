/*
 * Builds prefab nodes and a shown dialog for tests that drive widgets through scripts. SetUp
 * writes a dialog from the nodes a subclass supplies, starts the scripts, waits until the dialog
 * shows and then defines the script function N, which finds a node by its path inside the dialog.
 * The C++ lookups take the same relative paths, so a test can act through a script and check the
 * component behind it. Those components exist only after this SetUp, so a subclass calls it before
 * touching them, but after writing bundles its nodes refer to.
 */
#pragma once
// A dialog screen "uimethods" on a 1920x1080 screen with one node per widget form the node
// methods act on. Nodes are 100x100 unless given a size; texts use font size 20, so that with
// the fixed glyph metric a letter is 10 wide and a line 20 tall.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/FirstScene.h"
#include "ui/OVDlgBase.h"
#include "ui/OVUIManager.h"
#include "ui/OVUIObject.h"

namespace ovtest {

inline engine::PrefabNode SizedNode(std::string name, engine::Vector2 size,
                                    std::vector<engine::PrefabComponent> components = {},
                                    std::vector<engine::PrefabNode> children = {}) {
    engine::PrefabNode node;
    node.name = std::move(name);
    node.layer = 5;
    // RectTransform is put in first, ahead of the components the caller adds.
    node.components.push_back({"RectTransform", {{"sizeDelta", {size.x, size.y}}}});
    for (auto& c : components) node.components.push_back(std::move(c));
    node.children = std::move(children);
    return node;
}
inline engine::PrefabNode MethodNode(std::string name, std::vector<engine::PrefabComponent> components = {},
                                     std::vector<engine::PrefabNode> children = {}) {
    return SizedNode(std::move(name), {100, 100}, std::move(components), std::move(children));
}
// A text at font size 20; overflow 1 lets lines (or width) go past the rectangle.
inline engine::PrefabComponent TextOf(const char* type, const char* text, int verticalOverflow = 0,
                                      int horizontalOverflow = 0) {
    return {type,
            {{"text", text},
             {"fontSize", 20},
             {"raycastTarget", false},
             {"verticalOverflow", verticalOverflow},
             {"horizontalOverflow", horizontalOverflow}}};
}

class UIMethodsTest : public FirstSceneTest {
protected:
    void SetUp() override {
        FirstSceneTest::SetUp();
        engine::Screen::SetResolution(1920, 1080, false);
        WriteUIBaseBundles(dir);
        DialogScreen screen{.name = "uimethods"};
        screen.components = {{"RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}}};
        // The subclass's nodes can be asked for here because SetUp, unlike a constructor, runs on
        // the finished object.
        screen.children = Nodes();
        WriteDialog(screen);
        StartScripts({"uimethods"}, ExtraScript());
        // dlg is a script global, so later chunks can still use it.
        Run("dlg = CS_GetUIDlg('uimethods') dlg:SetShow(true)");
        // Showing may take several frames; after 20 without success the setup fails before N is
        // defined.
        for (int i = 0; i < 20 && !Shown(); ++i) Frame();
        ASSERT_TRUE(Shown());
        Run("function N(path) return CS_GetUIObjectByPath('uimethods/' .. path) end");
    }
    virtual std::vector<engine::PrefabNode> Nodes() const = 0;
    virtual std::string ExtraScript() const { return ""; }

    bool Shown() const {
        for (const auto& d : OVUIManager::GetUIDlgList())
            if (d->GetLuaName() == "uimethods") return d->IsShow();
        return false;
    }
    engine::GameObject* Object(const std::string& path) const {
        // An unknown path gives null, which Component passes on.
        engine::Transform* t = OVUIManager::GetUIComByPath("uimethods/" + path);
        return t ? t->GetGameObject() : nullptr;
    }
    template <class T>
    T* Component(const std::string& path) const {
        engine::GameObject* go = Object(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    engine::Vector2 Size(const std::string& path) const {
        // The path must name an existing node, as the result is used unchecked.
        return Component<engine::RectTransform>(path)->rect().size();
    }
};

}  // namespace ovtest
