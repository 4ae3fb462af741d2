// The UI node handle as the scripts see it, on a test-built dialog: one handle and one Lua
// value per node, look-ups (cached, by path, through a component table), widget kinds looked
// up once, user data, fields, and nodes whose object is gone.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/ui/uinode/UINodeFixture.h"
#include "ui/widgets/UICircleImage.h"

namespace {

using ovtest::UINodeTest;

// Checks the node handle by running Lua snippets against the demo dialog and comparing each
// evaluated expression, as text, with the expected answer. Globals set by one Run stay available
// to later Eval calls, while Object and Node reach the same objects from C++ to alter or destroy
// them behind the scripts' back. Nodes can be found only after ShowDemo, since paths answer nil
// while the dialog is unloaded. Order matters within the tests: a first look-up can fix the answer
// of later ones, and handles are kept on purpose past the destruction of their object.
TEST_F(UINodeTest, OneHandleAndOneValuePerNode) {
    ShowDemo();
    EXPECT_EQ(Eval("Orvane.UI.OVUIObject.GetOVUIObject(nil)"), "nil");
    EXPECT_EQ(Eval("Orvane.UI.OVUIObject.GetOVUIObject('title')"), "nil");
    Run(R"(
        title = CS_GetUIObjectByPath('uidemo/title')
        a = Orvane.UI.OVUIObject.GetOVUIObject(title.rectTrans)
        b = Orvane.UI.OVUIObject:GetOVUIObject(title.rectTrans)
    )");
    EXPECT_EQ(Eval("rawequal(a, title) and rawequal(b, title)"), "true");
    EXPECT_EQ(Eval("rawequal(title.rectTrans, title.rectTrans)"), "true");
    EXPECT_EQ(Eval("dlg:GetUIObject('title') == title"), "true");
    EXPECT_EQ(Object("title")->GetComponents<OVUIObject>().size(), 1u);
    EXPECT_EQ(Eval("title"), "title (OVUIObject)");
    EXPECT_EQ(Eval("title == CS_GetUIObjectByPath('uidemo/button')"), "false");
}

TEST_F(UINodeTest, PathLookUpsAnswerNilWhileUnloaded) {
    // Asked before ShowDemo: a look-up must answer nil for a dialog that is not up yet.
    EXPECT_EQ(Eval("CS_GetUIObjectByPath('uidemo/title')"), "nil");
    ShowDemo();
    Run("title = CS_GetUIObjectByPath('uidemo/title')");
    EXPECT_EQ(Eval("title:GetName()"), "title");
    EXPECT_EQ(Eval("title:GetFullPath()"), "uidemo/title");
    EXPECT_EQ(Eval("title:GetParent():GetName()"), "uidemo");
    EXPECT_EQ(Eval("CS_GetUIObjectByPath('uidemo/nothing')"), "nil");
    // The handle in `title` is taken before the unload and used after it. Both a fresh path
    // look-up and the old handle must then answer nil, the latter without raising.
    Run("dlg:Unload()");
    Frame();
    EXPECT_EQ(Eval("CS_GetUIObjectByPath('uidemo/title')"), "nil");
    EXPECT_EQ(Eval("title:GetName()"), "nil");
}

TEST_F(UINodeTest, ChildLookUps) {
    ShowDemo();
    // The dialog's name alone, without a child path, gives its root node.
    Run("root = CS_GetUIObjectByPath('uidemo') panel = root:FindChildPath('panel')");
    struct Case {
        const char* expression;
        const char* expected;
    };
    // The panel holds two nodes named 'deep'. FindChildEX searches whole subtrees and meets the
    // one under 'inner' first, while FindChildPath resolves its path from the panel itself and
    // gets the direct child. By index the dialog reaches only its table, whose single entry makes
    // 0 valid, and both 1 and -1 answer nil.
    const Case cases[] = {
        // Depth-first: a child's subtree before the next child.
        {"panel:FindChildEX('deep'):GetFullPath()", "uidemo/panel/inner/deep"},
        {"panel:FindChildPath('deep'):GetFullPath()", "uidemo/panel/deep"},
        {"panel:FindChildPath('inner/deep'):GetFullPath()", "uidemo/panel/inner/deep"},
        {"panel:FindChildPath('deep/inner')", "nil"},
        {"panel:FindChild('inner'):GetName()", "inner"},
        {"rawequal(panel:FindChild('inner'), panel:FindChildEX('inner'))", "true"},
        // A node with a component table looks its children up there only.
        {"root:FindChildPath('tabled'):FindChildEX('alpha'):GetName()", "a"},
        {"root:FindChildPath('tabled'):FindChildEX('b')", "nil"},
        {"root:FindChildPath('tabled'):FindChildPath('b'):GetName()", "b"},
        {"root:FindChildEX('title'):GetName()", "title"},
        {"root:FindChildEX('panel')", "nil"},
        // The dialog's table lacks the button: the search finds it.
        {"dlg:GetUIObject('button'):GetName()", "button"},
        {"dlg:GetUIObject('title'):GetName()", "title"},
        {"dlg:GetUIObjectByIndex(0):GetName()", "title"},
        {"dlg:GetUIObjectByIndex(1)", "nil"},
        {"dlg:GetUIObjectByIndex(-1)", "nil"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

TEST_F(UINodeTest, NamesSharingAHashEachFindTheirOwnChild) {
    // A precondition of the test: without equal hashes the look-ups below would prove nothing
    // about collisions.
    ASSERT_EQ(OVUIManager::GetStringHashCode("Aa"), OVUIManager::GetStringHashCode("BB"));
    ShowDemo();
    Run("hash = CS_GetUIObjectByPath('uidemo/hash')");
    EXPECT_EQ(Eval("hash:FindChildEX('Aa'):GetName()"), "Aa");
    EXPECT_EQ(Eval("hash:FindChildEX('BB'):GetName()"), "BB");
    // Asked again after 'BB', so that an entry cached by hash alone, and overwritten by the second
    // name, would show up as the wrong child.
    EXPECT_EQ(Eval("hash:FindChildEX('Aa'):GetName()"), "Aa");
}

TEST_F(UINodeTest, MissesAreRememberedByTheCachedLookUpsOnly) {
    ShowDemo();
    // Both misses happen before the child exists, which is what puts them in the cache.
    Run("panel = CS_GetUIObjectByPath('uidemo/panel') m1 = panel:FindChildEX('late') m2 = panel:FindChild('late')");
    engine::GameObject::Create("late", Object("panel"));
    EXPECT_EQ(Eval("m1 == nil and m2 == nil"), "true");
    // The child exists by now, yet the remembered miss still wins. Scripts that add children later
    // must use FindChildPath, which searches afresh and finds it.
    EXPECT_EQ(Eval("panel:FindChildEX('late')"), "nil");
    EXPECT_EQ(Eval("panel:FindChild('late')"), "nil");
    EXPECT_EQ(Eval("panel:FindChildPath('late'):GetName()"), "late");
}

// A set bit means that the kind was looked up, not that the widget exists: the objects here carry
// none of them, and each bit still gets set.
TEST_F(UINodeTest, EachWidgetKindIsLookedUpOnceAndSetsOnlyItsBit) {
    ShowDemo();
    struct Case {
        const char* kind;
        std::int32_t bit;
        bool (*lookUp)(OVUIObject&);
    };
    // A new widget kind needs a row here and a wider final mask below. The lambdas capture
    // nothing, so they convert to the plain function pointer.
    const Case cases[] = {
        {"text", OVUIObject::BITMASK_TEXT, [](OVUIObject& n) { return n.text() != nullptr; }},
        {"image", OVUIObject::BITMASK_IMAGE, [](OVUIObject& n) { return n.image() != nullptr; }},
        {"scrollbar", OVUIObject::BITMASK_SCROLLBAR, [](OVUIObject& n) { return n.scrollbar() != nullptr; }},
        {"list", OVUIObject::BITMASK_LIST, [](OVUIObject& n) { return n.list() != nullptr; }},
        {"slider", OVUIObject::BITMASK_SLIDER, [](OVUIObject& n) { return n.slider() != nullptr; }},
        {"inputfield", OVUIObject::BITMASK_INPUTFIELD, [](OVUIObject& n) { return n.inputfield() != nullptr; }},
        {"toggle", OVUIObject::BITMASK_TOGGLE, [](OVUIObject& n) { return n.toggle() != nullptr; }},
        {"anim", OVUIObject::BITMASK_ANIME, [](OVUIObject& n) { return n.anim() != nullptr; }},
        {"button", OVUIObject::BITMASK_BUTTON, [](OVUIObject& n) { return n.button() != nullptr; }},
        {"actormodel", OVUIObject::BITMASK_ACTORMODEL, [](OVUIObject& n) { return n.actormodel() != nullptr; }},
        {"skillstick", OVUIObject::BITMASK_SKILLSTICK, [](OVUIObject& n) { return n.skillstick() != nullptr; }},
        {"scrollrect", OVUIObject::BITMASK_SCROLLRECT, [](OVUIObject& n) { return n.scrollrect() != nullptr; }},
        {"animator", OVUIObject::BITMASK_ANIMATOR, [](OVUIObject& n) { return n.animator() != nullptr; }},
        {"canvasgroup", OVUIObject::BITMASK_CANVASGROUP, [](OVUIObject& n) { return n.canvasgroup() != nullptr; }},
        {"screenshot", OVUIObject::BITMASK_SCREENSHOT, [](OVUIObject& n) { return n.screenshot() != nullptr; }},
        {"comptable", OVUIObject::BITMASK_COMPTABLE, [](OVUIObject& n) { return n.comptable() != nullptr; }},
        {"frameAnimation", OVUIObject::BITMASK_UIFRAME, [](OVUIObject& n) { return n.frameAnimation() != nullptr; }},
        {"richtext", OVUIObject::BITMASK_RICHTEXT, [](OVUIObject& n) { return n.richtext() != nullptr; }},
        {"loopscrollrect", OVUIObject::BITMASK_LOOPSCROLLRECT,
         [](OVUIObject& n) { return n.loopscrollrect() != nullptr; }},
        {"poptext", OVUIObject::BITMASK_POPTEXT, [](OVUIObject& n) { return n.poptext() != nullptr; }},
        {"photo", OVUIObject::BITMASK_PHOTO, [](OVUIObject& n) { return n.photo() != nullptr; }},
        {"rawImage", OVUIObject::BITMASK_RAWIMAGE, [](OVUIObject& n) { return n.rawImage() != nullptr; }},
        {"live2d", OVUIObject::BITMASK_LIVE2D, [](OVUIObject& n) { return n.live2d() != nullptr; }},
        {"dynamicText", OVUIObject::BITMASK_DYNAMICTEXT, [](OVUIObject& n) { return n.dynamicText() != nullptr; }},
        {"pagescrollview", OVUIObject::BITMASK_PAGESCROLLRECT,
         [](OVUIObject& n) { return n.pagescrollview() != nullptr; }},
        {"scrollText", OVUIObject::BITMASK_SCROLLTEXT, [](OVUIObject& n) { return n.scrollText() != nullptr; }},
    };
    std::int32_t all = 0;
    for (const Case& c : cases) {
        // `all` gathers the bits of the earlier rows; an overlap would let one kind's look-up mark
        // another as done.
        EXPECT_EQ(all & c.bit, 0) << c.kind << " shares a bit";
        all |= c.bit;
        // Each row gets a new object, so no earlier look-up has set its bit.
        engine::GameObject* go = engine::GameObject::Create(c.kind, Object("panel"));
        OVUIObject* node = OVUIObject::GetOVUIObject(go->GetTransform());
        // Taken before the look-up because creating the handle may already have set bits; the
        // check then asks for exactly one addition.
        const std::int32_t before = node->bitInitMask();
        EXPECT_FALSE(c.lookUp(*node)) << c.kind;
        EXPECT_EQ(node->bitInitMask(), before | c.bit) << c.kind;
    }
    // 0x3FFFFFF is 26 ones, one for each of the 26 rows, so the kinds fill bits 0 to 25 without a
    // gap.
    EXPECT_EQ(all, 0x3FFFFFF);
}

TEST_F(UINodeTest, AnImageAddedAfterItsSlotWasReadStaysUnseen) {
    ShowDemo();
    OVUIObject* title = Node("title");
    // This first read finds no image and settles the slot, so the component added next is not
    // noticed.
    EXPECT_EQ(title->image(), nullptr);
    Object("title")->AddComponent<UICircleImage>();
    EXPECT_EQ(title->image(), nullptr);
    // The settled image slot must not affect the text slot, which is read here for the first time.
    EXPECT_NE(title->text(), nullptr);

    // A circle image counts as the image only without a plain one.
    engine::GameObject* both = engine::GameObject::Create("both", Object("panel"));
    // The circle image is added first, so a search that simply took the earliest component would
    // return it instead of the plain one.
    both->AddComponent<UICircleImage>();
    auto* plain = both->AddComponent<engine::Image>();
    // The handle is read only after both components are in place; an earlier read would have fixed
    // the slot as in the first half.
    EXPECT_EQ(OVUIObject::GetOVUIObject(both->GetTransform())->image(), plain);
    engine::GameObject* circle = engine::GameObject::Create("circle", Object("panel"));
    auto* ring = circle->AddComponent<UICircleImage>();
    EXPECT_EQ(OVUIObject::GetOVUIObject(circle->GetTransform())->image(), ring);
}

TEST_F(UINodeTest, UserDataRoundTripsAndStartsEmpty) {
    ShowDemo();
    Run("n = CS_GetUIObjectByPath('uidemo/title') m = CS_GetUIObjectByPath('uidemo/panel')");
    EXPECT_EQ(Eval("n:GetUserData()"), "nil");
    EXPECT_EQ(Eval("n:GetUserDataNumber()"), "0");
    // Counting with select tells the two zeros of a live node from the single nil that a gone node
    // gives.
    EXPECT_EQ(Eval("select('#', n:GetUserDataUInt64()) .. ':' .. table.concat({n:GetUserDataUInt64()}, ',')"), "2:0,0");
    // Three kinds of data are set on one node and a value on another, so the reads below show that
    // the kinds do not overwrite each other and that nodes do not share them.
    Run("n:SetUserDataUInt64(1, 2) n:SetUserDataNumber(2.5) n:SetUserData({v = 'kept'}) m:SetUserData('other')");
    EXPECT_EQ(Eval("table.concat({n:GetUserDataUInt64()}, ',')"), "1,2");
    EXPECT_EQ(Eval("n:GetUserDataNumber()"), "2.5");
    EXPECT_EQ(Eval("n:GetUserData().v .. m:GetUserData()"), "keptother");
    // A replaced value is no longer held.
    Run(R"(
        held = setmetatable({}, { __mode = "k" })
        local old = n:GetUserData()
        held[old] = true
        old = nil
        n:SetUserData(nil)
        collectgarbage() collectgarbage()
    )");
    EXPECT_EQ(Eval("next(held)"), "nil");
    EXPECT_EQ(Eval("n:GetUserData()"), "nil");
}

TEST_F(UINodeTest, FieldsAsTheScriptsSeeThem) {
    ShowDemo();
    Run("n = CS_GetUIObjectByPath('uidemo/title')");
    struct Case {
        const char* expression;
        const char* expected;
    };
    // Values of a node that no script has changed yet. Reading an unknown field gives nil instead
    // of raising.
    const Case before[] = {
        {"n.EventRepeatAvoid", "true"},
        {"n.IsTracing", "false"},
        {"n.TracingActorID", "0"},
        {"n.TraceOffset.x .. ',' .. n.TraceOffset.y", "0,0"},
        {"n._CacheText", "nil"},
        {"n.rectTrans", "title (RectTransform)"},
        {"n.NoSuchField", "nil"},
        {"Orvane.UI.EventTriggerType.PointerClick", "4"},
        {"Orvane.UI.EventTriggerType.Cancel", "16"},
        {"Orvane.UI.EventTriggerType.EditEnd", "20"},
        {"Orvane.UI.EventTriggerType.LongPress", "28"},
    };
    for (const Case& c : before) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;

    // The offset is written as a plain table but read back with the methods of the global Vector2,
    // so Sum works on it: 3 + -4 = -1. Setting the text with SetPureText also fills _CacheText.
    Run(R"(
        Vector2 = { __index = { Sum = function(v) return v.x + v.y end } }
        n.EventRepeatAvoid = false
        n.IsTracing = true
        n.TracingActorID = 77
        n.TraceOffset = { x = 3, y = -4 }
        n:SetPureText('same')
    )");
    const Case after[] = {
        {"n.EventRepeatAvoid", "false"}, {"n.IsTracing", "true"},  {"n.TracingActorID", "77"},
        {"n.TraceOffset:Sum()", "-1"},   {"n._CacheText", "same"},
    };
    for (const Case& c : after) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    // Read through the C++ handle to show that the assignments reached the node itself and not
    // just a Lua-side copy.
    EXPECT_FALSE(Node("title")->EventRepeatAvoid);
    EXPECT_EQ(Node("title")->TracingActorID, 77u);
    // Even writing the field's own value back raises. pcall answers false and the message, and
    // select(2, ...) picks the message.
    EXPECT_EQ(Eval("select(2, pcall(function() n.rectTrans = n.rectTrans end))"),
              "the field rectTrans of Orvane.UI.OVUIObject is read only");
}

TEST_F(UINodeTest, AGoneNodeAnswersNilAndLeavesNoReferences) {
    ShowDemo();
    // The function and the table end up referenced only by the node, as its listener and its user
    // data, once the locals are cleared. `held` watches them through weak keys, and `byNode` uses
    // one node that will go and one that stays.
    Run(R"(
        n = CS_GetUIObjectByPath('uidemo/title')
        byNode = { [n] = 'x', [CS_GetUIObjectByPath('uidemo/panel')] = 'y' }
        held = setmetatable({}, { __mode = "k" })
        local f, data = function() end, {}
        held[f] = true
        held[data] = true
        n:RegListener(4, f)
        n:SetUserData(data)
        f, data = nil, nil
    )");
    // Destroyed at once, with no frame in between, while the Lua value `n` lives on.
    engine::Object::DestroyImmediate(Object("title"));
    // ClearUIDic removes the entries whose node is gone and keeps the others, so the panel's 'y'
    // survives in the table.
    Run("collectgarbage() collectgarbage() ClearUIDic(byNode)");
    // Empty only if the destroyed node released both its listener and its user data; a reference
    // left behind would keep a key here.
    EXPECT_EQ(Eval("next(held)"), "nil");
    struct Case {
        const char* expression;
        const char* expected;
    };
    // Methods of a gone node answer nil, but reading or writing a field raises, which is why those
    // rows go through pcall. The pair getter gives a single nil here instead of its two numbers.
    const Case cases[] = {
        {"n:GetName()", "nil"},
        {"n:GetUserData()", "nil"},
        {"n:FindChildEX('x')", "nil"},
        {"n:GetParent()", "nil"},
        {"n:GetUserDataUInt64()", "nil"},
        {"tostring(n)", "null"},
        {"byNode[n]", "nil"},
        {"byNode[CS_GetUIObjectByPath('uidemo/panel')]", "y"},
        {"select(2, pcall(function() return n.EventRepeatAvoid end))",
         "attempt to index EventRepeatAvoid on a nil value"},
        {"select(2, pcall(function() n._CacheText = 'x' end))", "attempt to index _CacheText on a nil value"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    // Setters on a gone node do nothing and do not raise, unlike the field write above.
    Run("n:SetUserData(1) n:RegListener(4, print) n:SetEventRepeatAvoid(false)");
}

// Each method of a gone node, called with three numbers: the getters answer one nil, the media
// and preview forwarders their neutral value, the rest nothing; only a count check or a field
// read raises. Nothing reaches the missing object.
TEST_F(UINodeTest, EveryMethodOfAGoneNodeGivesItsDeadAnswer) {
    // The live handle is fetched first; after the destruction the path would give nil and there
    // would be no metatable to walk.
    ShowDemo();
    Run("n = CS_GetUIObjectByPath('uidemo/title')");
    engine::Object::DestroyImmediate(Object("title"));
    // "error", or the number of answers followed by the answers.
    Run(R"(
        local function answer(ok, ...)
            if not ok then return "error" end
            local parts = { tostring(select("#", ...)) }
            for i = 1, select("#", ...) do parts[#parts + 1] = tostring((select(i, ...))) end
            return table.concat(parts, " ")
        end
        answers = {}
        for name, f in pairs(getmetatable(n)) do
            if type(f) == "function" and name:sub(1, 2) ~= "__" then answers[name] = answer(pcall(f, n, 1, 2, 3)) end
        end
    )");
    // One expected answer shared by many methods, in the text form built by the script above: "1
    // nil" is one value that is nil, while "0" means no value at all.
    struct Group {
        const char* answer;
        const char* methods;  // space-separated
    };
    // The text form tells apart what a script could easily confuse: GetName gives "1 nil", and a
    // setter gives "0". A method with any answer other than "0" must be listed here.
    const Group groups[] = {
        {"1 nil",
         "GetOVUIObject GetName GetFullPath GetParent FindChild FindChildEX FindChildPath GetUserData "
         "GetUserDataNumber GetUserDataUInt64 GetText GetTextWidth GetTextHeight GetTextPreferredHeight IsTextEmpty "
         "GetCharacterLimit GetPosX GetPosY GetScale GetRotationZ GetWidth GetHeight GetRectWidth GetRectHeight "
         "GetScreenPosX GetScreenPosY GetUICameraPosX GetUICameraPosY GetCanvasPos IsActive IsActiveInHierarchy "
         "IsVisible IsCanvasGroup GetCanvasAlpha GetEnabled GetToggleOn GetToggleGroupAnyOn GetSliderValue "
         "GetSliderMin GetSliderMax IsSliderWholeNumber UnlockScrollrect HasScroll GetSpriteName GetAlpha "
         "AddListItem AddListItemFront AddMultiItem AddMultiItemFront TryAddListItem TryAddMultiItem "
         "GetListItemCount GetListItemByIndex isAutoScrolling GetListCellWidth GetListCellHeight IsListLoopMode "
         "GetListLoopModeCount IsListLoopAtEnd GetListLoopStartIndex GetListLoopEndIndex SetListItemInMaskCenter"},
        {"1 false",
         "IsPlayingAnimation IsPlayingAnimator ScreenSaveToFile ScreenCompressionAndSaveToFile ScreenSaveToAlbum "
         "IsPlayingActorAnimation"},
        {"1 0", "GetAnimationLength PlayWeaponEffect PlayLeftWeaponEffect"},
        {"1 1", "GetActorScale"},
        // Three arguments are too many for these; the cached text setter reads a field.
        {"error", "SetListLoopModeCount SetActorModel PlayEffect SetPureText"},
    };
    // Whatever these loops leave in `answers` must be "0". The script below gathers the exceptions
    // by name, so a new getter missing from the groups is reported there; it sorts them because
    // pairs() has no fixed order.
    for (const Group& g : groups) {
        std::istringstream methods(g.methods);
        for (std::string method; methods >> method;) {
            // A listed name that the handle does not have evaluates to "nil" and fails here, so
            // the list cannot outlive a removed or renamed method.
            EXPECT_EQ(Eval("answers." + method), g.answer) << method;
            // Removed once checked, which leaves only the unlisted methods for the last check. A
            // name listed twice would fail at its second turn.
            Run("answers." + method + " = nil");
        }
    }
    // The setters and actions, every method not listed above.
    EXPECT_EQ(Eval(R"((function()
        local others = {}
        for name, a in pairs(answers) do
            if a ~= "0" then others[#others + 1] = name .. ": " .. a end
        end
        table.sort(others)
        return table.concat(others, "; ")
    end)())"),
              "");
}

}  // namespace
