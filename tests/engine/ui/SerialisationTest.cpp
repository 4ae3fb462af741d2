// UI components read from a bundle's object tree and copied by Instantiate, with their asset
// references and references to other objects of the tree.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetStore.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Prefab.h"
#include "engine/animation/AnimationComponentTypes.h"
#include "engine/render/RenderComponentTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UIComponentTypes.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;
using uitest::ExpectNear;

namespace {

// Checks that UI components survive three trips: from JSON into live objects, from live objects
// into a deep copy, and from a component back to JSON. The first test parses one tree, builds it
// under a canvas and runs the same checks on the result and on its copy. The second feeds a full
// set of fields to each listed component type and compares what its writer returns. The last
// covers the relative and absolute paths by which one object names another. Component types must
// be registered before a tree is built or a component is added by name.
class Serialisation : public uitest::UiFixture {};

// References take two forms here: an asset by name under $ref, and another object by a path from
// the component's own object. "Viewport/Content" leads down to objects listed later in the tree,
// so it can be resolved only once they exist, while ".." leads up to the dialog. Some components
// leave out fields altogether, which the reader must accept. The raw string ends at the first
// closing parenthesis followed by a quote, so no text in the tree may contain that pair.
const char* kTree = R"({
  "name": "dialog",
  "components": [
    {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
    {"type": "ToggleGroup", "fields": {"allowSwitchOff": true}}
  ],
  "children": [
    {"name": "icon", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [64, 32], "anchoredPosition": [10, 20], "pivot": [0, 1]}},
      {"type": "Image", "fields": {"sprite": {"$ref": "star"}, "color": [1, 0.5, 0, 1], "raycastTarget": false, "fillAmount": 0.25, "type": 3}},
      {"type": "Button", "fields": {"interactable": false}}
    ]},
    {"name": "scroll", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
      {"type": "ScrollRect", "fields": {"content": "Viewport/Content", "viewport": "Viewport", "horizontal": false, "movementType": 2}}
    ], "children": [
      {"name": "Viewport", "components": [{"type": "RectTransform"}, {"type": "RectMask2D"}], "children": [
        {"name": "Content", "components": [{"type": "RectTransform"}, {"type": "VerticalLayoutGroup", "fields": {"spacing": 3, "padding": [1, 2, 3, 4]}}]}
      ]}
    ]},
    {"name": "check", "components": [
      {"type": "RectTransform"},
      {"type": "Toggle", "fields": {"isOn": false, "group": ".."}},
      {"type": "Text", "fields": {"text": "hello", "fontSize": 22, "alignment": 4, "enabled": false}}
    ]}
  ]
})";

TEST_F(Serialisation, TreeReadsTheFieldsAndCopiesKeepThem) {
    RegisterUIComponentTypes();  // idempotent
    // The expectation is not fatal, so one run names every type that is missing.
    for (const char* type : {"RectTransform",
                             "Canvas",
                             "Image",
                             "RawImage",
                             "Text",
                             "Outline",
                             "Mask",
                             "RectMask2D",
                             "Button",
                             "Toggle",
                             "ToggleGroup",
                             "Slider",
                             "Scrollbar",
                             "InputField",
                             "ScrollRect",
                             "HorizontalLayoutGroup",
                             "VerticalLayoutGroup",
                             "GridLayoutGroup",
                             "ContentSizeFitter",
                             "LayoutElement",
                             "CanvasGroup",
                             "CanvasScaler",
                             "GraphicRaycaster",
                             "EventSystem"})
        EXPECT_NE(ComponentRegistry::Find(type), nullptr) << type;

    // Created before the tree is built, so that the $ref to "star" has an asset to find.
    auto star = AssetStore::Create<Sprite>("star");
    PrefabNode node;
    std::string error;
    // Malformed JSON throws from parse before FromJson is reached; error carries only what
    // FromJson itself rejects.
    ASSERT_TRUE(PrefabNode::FromJson(nlohmann::json::parse(kTree), node, error)) << error;
    GameObject* canvas = MakeCanvas();
    GameObject* dialog = node.Build(canvas->GetTransform(), ComponentContext());
    ASSERT_NE(dialog, nullptr);
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();

    // Shared by the built tree and its copy, so whatever it compares must hold for both. An ASSERT
    // inside leaves only this lambda and the test carries on after the call. The trace adds the
    // root's name to each failure.
    auto check = [&](GameObject* root) {
        SCOPED_TRACE(root->GetName());
        // Anchors from 0 to 1 with a zero sizeDelta stretch the dialog over its whole parent, 1280
        // x 720. The tree gives no pivot, so it stays in the middle and the lower left corner lies
        // at -1280 / 2 and -720 / 2.
        EXPECT_EQ(root->GetComponent<RectTransform>()->rect(), (Rect{-640, -360, 1280, 720}));
        GameObject* icon = root->GetTransform()->Find("icon")->GetGameObject();
        RectTransform* rt = icon->GetComponent<RectTransform>();
        ExpectNear(rt->anchoredPosition(), {10, 20});
        ExpectNear(rt->sizeDelta(), {64, 32});
        ExpectNear(rt->pivot(), {0, 1});
        auto* image = icon->GetComponent<Image>();
        // Compared by identity, and for the copy too: copies share the asset instead of getting
        // one of their own.
        EXPECT_EQ(image->sprite(), star);
        EXPECT_EQ(image->color(), (Color{1, 0.5f, 0, 1}));
        EXPECT_FALSE(image->raycastTarget);
        EXPECT_FLOAT_EQ(image->fillAmount(), 0.25f);
        // Enums are stored as numbers: 3 here is Filled, as 2 is Clamped for the scroll view and 4
        // is MiddleCenter for the text. Renumbering such an enum changes what stored trees mean.
        EXPECT_EQ(image->type, Image::Type::Filled);
        EXPECT_FALSE(icon->GetComponent<Button>()->interactable());

        auto* scroll = root->GetTransform()->Find("scroll")->GetGameObject()->GetComponent<ScrollRect>();
        ASSERT_NE(scroll->content(), nullptr);
        EXPECT_EQ(scroll->content()->GetGameObject()->GetName(), "Content");
        EXPECT_EQ(scroll->viewport()->GetGameObject()->GetName(), "Viewport");
        EXPECT_FALSE(scroll->horizontal);
        EXPECT_EQ(scroll->movementType, ScrollRect::MovementType::Clamped);
        // Reached through the content reference, not by searching the tree, so the reference must
        // lead to the very object that holds the layout group.
        auto* column = scroll->content()->GetGameObject()->GetComponent<VerticalLayoutGroup>();
        EXPECT_FLOAT_EQ(column->spacing, 3);
        // Four different numbers, so that two sides read in the wrong order would show.
        EXPECT_EQ(column->padding, (RectOffset{1, 2, 3, 4}));

        GameObject* toggleGo = root->GetTransform()->Find("check")->GetGameObject();
        auto* toggle = toggleGo->GetComponent<Toggle>();
        EXPECT_FALSE(toggle->isOn());
        // Compared with the group of the root being checked, so a copied toggle still tied to the
        // first dialog's group fails here.
        EXPECT_EQ(toggle->group(), root->GetComponent<ToggleGroup>());
        EXPECT_TRUE(root->GetComponent<ToggleGroup>()->allowSwitchOff);
        auto* text = toggleGo->GetComponent<Text>();
        EXPECT_EQ(text->text(), "hello");
        EXPECT_EQ(text->fontSize(), 22);
        EXPECT_EQ(text->alignment(), TextAnchor::MiddleCenter);
        EXPECT_FALSE(text->IsEnabled());
    };
    // The built tree is checked before it is copied, so failures under the first call come from
    // reading and not from Instantiate.
    check(dialog);

    // A deep copy through the field writers reads the same, and its references point into the copy.
    auto* copy = static_cast<GameObject*>(Instantiate(dialog, canvas->GetTransform()));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(errors.empty()) << errors.front();
    check(copy);
    // The names tested in check cannot tell the two trees apart, since both hold a "Content". Only
    // the place in the hierarchy shows that the reference moved to the copy.
    auto* copiedScroll = copy->GetTransform()->Find("scroll")->GetGameObject()->GetComponent<ScrollRect>();
    EXPECT_TRUE(copiedScroll->content()->GetTransform()->IsChildOf(copy->GetTransform()));
}

// Every registered engine component, its fields given in full: what its writer gives back after
// its reader took them is what it was given, key for key, so the two directions agree.
TEST_F(Serialisation, EveryComponentWritesBackTheFieldsItRead) {
    // The cases reach beyond the UI to Camera, Animation and Animator, so the render and animation
    // types are registered as well.
    RegisterUIComponentTypes();
    RegisterRenderComponentTypes();
    RegisterAnimationComponentTypes();
    // Fields common to several components, kept without braces: a case puts the opening brace
    // before them and continues with a comma. The shadow text below has its own braces because
    // Shadow and Outline take it whole.
    const std::string graphic = R"("enabled": false, "color": [1, 0.5, 0, 0.25], "raycastTarget": false, "material": null)";
    const std::string selectable = R"("enabled": false, "interactable": false, "targetGraphic": null)";
    const std::string hv = R"("enabled": false, "padding": [1, 2, 3, 4], "childAlignment": 4, "spacing": 3,
        "childForceExpandWidth": false, "childForceExpandHeight": false, "childControlWidth": true,
        "childControlHeight": true, "reverseArrangement": true)";
    const std::string shadow =
        R"({"enabled": false, "effectColor": [0, 0, 1, 0.5], "effectDistance": [2, -2], "useGraphicAlpha": false})";
    struct Case {
        const char* type;
        std::string fields;
    };
    // A case must list exactly the keys its writer gives, so a field added to a writer has to be
    // added here too. Fractions are ones a float holds exactly, such as 0.25 or 1.5; 0.1 would
    // come back slightly different as a double and fail. Values also respect their own limits, as
    // the slider's 4 between 1 and 10 or "abc" under a limit of 5, so clamping cannot alter them.
    // Unset references are written as null, not left out.
    const std::vector<Case> cases = {
        {"RectTransform",
         R"({"anchorMin": [0.25, 0.5], "anchorMax": [0.75, 1], "pivot": [0, 1], "sizeDelta": [64, 32],
             "anchoredPosition": [10, 20]})"},
        {"Canvas", R"({"enabled": false, "renderMode": 1, "planeDistance": 50, "sortingOrder": -3,
             "overrideSorting": true, "sortingLayerName": "UI", "referencePixelsPerUnit": 50, "pixelPerfect": true,
             "worldCamera": null})"},
        {"CanvasScaler", R"({"enabled": false, "uiScaleMode": 1, "scaleFactor": 2, "referenceResolution": [800, 600],
             "screenMatchMode": 1, "matchWidthOrHeight": 0.5, "referencePixelsPerUnit": 50})"},
        {"CanvasGroup",
         R"({"enabled": false, "alpha": 0.5, "interactable": false, "blocksRaycasts": false, "ignoreParentGroups": true})"},
        {"GraphicRaycaster", R"({"enabled": false, "ignoreReversedGraphics": false})"},
        {"Image", "{" + graphic + R"(, "sprite": null, "type": 3, "preserveAspect": true, "fillCenter": false,
             "fillMethod": 2, "fillAmount": 0.25, "fillClockwise": false, "fillOrigin": 2,
             "alphaHitTestMinimumThreshold": 0.5})"},
        {"RawImage", "{" + graphic + R"(, "texture": null, "uvRect": [0.25, 0.5, 0.5, 0.5]})"},
        {"Text", "{" + graphic + R"(, "text": "hello", "font": null, "fontSize": 22, "fontStyle": 1,
             "lineSpacing": 1.5, "supportRichText": false, "alignment": 4, "alignByGeometry": true,
             "horizontalOverflow": 1, "verticalOverflow": 1, "resizeTextForBestFit": true, "resizeTextMinSize": 8,
             "resizeTextMaxSize": 30})"},
        {"Shadow", shadow},
        {"Outline", shadow},
        {"Mask", R"({"enabled": false, "showMaskGraphic": false})"},
        {"RectMask2D", R"({"enabled": false})"},
        {"Button", "{" + selectable + "}"},
        {"Toggle", "{" + selectable + R"(, "isOn": false, "group": null, "graphic": null})"},
        {"ToggleGroup", R"({"enabled": false, "allowSwitchOff": true})"},
        {"Slider", "{" + selectable + R"(, "minValue": 1, "maxValue": 10, "wholeNumbers": true, "value": 4,
             "direction": 2, "fillRect": null, "handleRect": null})"},
        {"Scrollbar", "{" + selectable + R"(, "value": 0.5, "size": 0.25, "numberOfSteps": 3, "direction": 3,
             "handleRect": null})"},
        {"InputField", "{" + selectable + R"(, "text": "abc", "characterLimit": 5, "contentType": 2, "lineType": 1,
             "readOnly": true, "textComponent": null, "placeholder": null})"},
        {"ScrollRect", R"({"enabled": false, "content": null, "viewport": null, "horizontalScrollbar": null,
             "verticalScrollbar": null, "horizontal": false, "vertical": false, "movementType": 2,
             "elasticity": 0.25, "inertia": false, "decelerationRate": 0.5, "scrollSensitivity": 2})"},
        {"HorizontalLayoutGroup", "{" + hv + "}"},
        {"VerticalLayoutGroup", "{" + hv + "}"},
        {"GridLayoutGroup", R"({"enabled": false, "padding": [1, 2, 3, 4], "childAlignment": 4, "startCorner": 3,
             "startAxis": 1, "cellSize": [50, 60], "spacing": [3, 4], "constraint": 1, "constraintCount": 3})"},
        {"ContentSizeFitter", R"({"enabled": false, "horizontalFit": 2, "verticalFit": 1})"},
        {"LayoutElement", R"({"enabled": false, "ignoreLayout": true, "minWidth": 10, "minHeight": 11,
             "preferredWidth": 12, "preferredHeight": 13, "flexibleWidth": 1, "flexibleHeight": 2,
             "layoutPriority": 3})"},
        {"EventSystem", R"({"enabled": false, "sendNavigationEvents": false, "pixelDragThreshold": 7})"},
        {"Camera", R"({"enabled": false, "fieldOfView": 45, "nearClipPlane": 0.5, "farClipPlane": 500,
             "orthographic": true, "orthographicSize": 4, "depth": 2, "cullingMask": 5, "clearFlags": 2,
             "backgroundColor": [0, 0, 0, 1], "rect": [0, 0, 0.5, 0.5], "allowHDR": false, "allowMSAA": false,
             "forceIntoRenderTexture": true, "depthTextureMode": 3})"},
        {"Animation",
         R"({"enabled": false, "clip": null, "clips": [], "playAutomatically": false, "wrapMode": "Loop"})"},
        {"Animator", R"({"enabled": false, "speed": 2, "updateMode": 2, "controller": null})"},
    };
    GameObject* canvas = MakeCanvas();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const nlohmann::json fields = nlohmann::json::parse(c.fields);
        GameObject* go = GameObject::Create(c.type, canvas);
        // Gives the object its RectTransform first, so in the RectTransform case Add meets an
        // object that already has one and must still return a component.
        RectTransform::Of(go);
        Component* added = ComponentRegistry::Add(*go, c.type, fields, ComponentContext());
        ASSERT_NE(added, nullptr);
        // Looked up from the component itself, not from the name in the case, which also tests
        // that a live object leads back to its entry. The ASSERTs here end the whole test, whereas
        // a mismatch in the comparison below lets the remaining cases run.
        const ComponentRegistry::Entry* entry = ComponentRegistry::FindFor(*added);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->writer);
        // Compared as JSON values, so neither key order nor spacing counts, and a 1 read into a
        // float and written as 1.0 still equals 1.
        EXPECT_EQ(entry->writer(*added), fields);
    }
    // Stands after the loop, so an error logged by any case is reported here without the trace of
    // its type.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Two trees are used: root with the children a and c, where b lies under a, and later a second
// root called other. This test has no fixture, so it resets the engine itself before and after;
// otherwise leftover objects could answer to the absolute paths.
TEST(ObjectPaths, ResolveAndDescribe) {
    engine::Engine::Instance().Reset();
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", root);
    GameObject* b = GameObject::Create("b", a);
    GameObject* c = GameObject::Create("c", root);
    // Up from b to a, up again to root, then down to c: two steps up and one name.
    EXPECT_EQ(ObjectPath::Between(b->GetTransform(), c->GetTransform()), std::optional<std::string>("../../c"));
    EXPECT_EQ(ObjectPath::Between(root->GetTransform(), b->GetTransform()), std::optional<std::string>("a/b"));
    EXPECT_EQ(ObjectPath::Between(b->GetTransform(), b->GetTransform()), std::optional<std::string>(""));
    EXPECT_EQ(ObjectPath::Resolve(b->GetTransform(), "../../c"), c->GetTransform());
    EXPECT_EQ(ObjectPath::Resolve(root->GetTransform(), "a/missing"), nullptr);
    // A root has no parent, so stepping up from it gives null and does not go on to search the
    // other roots.
    EXPECT_EQ(ObjectPath::Resolve(root->GetTransform(), "../x"), nullptr);
    GameObject* other = GameObject::Create("other");
    // The two objects share no ancestor, so no chain of steps up can join them and the path starts
    // from a root's name after a slash.
    EXPECT_EQ(ObjectPath::Between(b->GetTransform(), other->GetTransform()), std::optional<std::string>("/other"));
    // A leading slash makes the starting object irrelevant: the search begins at the root called
    // root, although b lies deeper than the result.
    EXPECT_EQ(ObjectPath::Resolve(b->GetTransform(), "/root/a"), a->GetTransform());
    engine::Engine::Instance().Reset();
}

}  // namespace
