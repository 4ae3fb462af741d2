// The cost of two node-method paths, each against the bare work it stands for:
//   - SetText on 1,000 nodes from a Lua loop (the class's __index, the guard, the node's
//     resolution, the text widgets in order, the line-break expansion) vs a bare C++ loop
//     setting the same engine texts;
//   - scrolling a loop list through 10,000 entries a view at a time (the window moved, items
//     recycled, event 27 delivered to the script through the hook and the registered function
//     for each entry that comes into view) vs a bare loop calling the same fill function through
//     raw protected calls, one per entry.
// The printed ratio comes from batches of the two sides run alternately (the median of the
// rounds), which a busy machine slows alike.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "script/OVLuaGateway.h"
#include "script/OVLuaScripteManager.h"
#include "ui/OVLuaUIObject.h"
#include "ui/OVUIObject.h"
#include "ui/widgets/UIList.h"
#include "ui/widgets/UILoopScrollRect.h"

namespace {

constexpr int kNodes = 1000;
constexpr int kEntries = 10000;
constexpr float kCell = 50;
constexpr float kView = 500;

using ovbench::Host;
using ovbench::Pair;
using ovbench::Pairs;

std::vector<engine::Text*> s_Texts;
int s_TextLoop = LUA_NOREF;
UILoopScrollRect* s_Loop = nullptr;
UIList* s_List = nullptr;
int s_ListRef = LUA_NOREF;
int s_ItemRef = LUA_NOREF;
int s_FillRef = LUA_NOREF;
int s_Flip = 0;

// One pass: every node's text set once, alternating between two texts so each set changes it.
void LuaSetTexts(int n) {
    lua_State* L = Host();
    for (int i = 0; i < n; ++i) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, s_TextLoop);
        lua_pushboolean(L, (s_Flip++ & 1) != 0);
        lua_call(L, 1, 0);
    }
}

void BareSetTexts(int n) {
    for (int i = 0; i < n; ++i) {
        const char* text = (s_Flip++ & 1) != 0 ? "gold\n100" : "gold\n200";
        for (engine::Text* t : s_Texts) t->SetText(text);
    }
}

// One pass: from the top to the end of the list, a view at a time.
void ScrollLoop(int n) {
    const int perView = static_cast<int>(kView / kCell);
    for (int i = 0; i < n; ++i)
        for (int first = 0; first < kEntries; first += perView) s_Loop->RefillCells(first);
}

void RawFills(int n) {
    lua_State* L = Host();
    const int top = lua_gettop(L);
    lua_pushcfunction(L, &OVLuaGateway::Traceback);
    const int handler = lua_gettop(L);
    for (int i = 0; i < n; ++i)
        for (int e = 0; e < kEntries; ++e) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, s_FillRef);
            lua_rawgeti(L, LUA_REGISTRYINDEX, s_ListRef);
            lua_rawgeti(L, LUA_REGISTRYINDEX, s_ItemRef);
            lua_pushnumber(L, e);
            if (lua_pcall(L, 3, 0, handler) != 0) lua_pop(L, 1);
        }
    lua_settop(L, top);
}

const char kStartScript[] =
    "UIManager = { events = 0 }\n"
    "function UIManager.onUIObjectEvent(path, id) UIManager.events = UIManager.events + 1 end\n"
    "filled = 0\n"
    "function Fill(list, item, index) filled = filled + index end\n"
    "function SetAll(flip) local s = flip and 'gold\\\\n100' or 'gold\\\\n200' "
    "for i = 1, #NODES do NODES[i]:SetText(s) end end\n";

bool SetUp() {
    lua_State* L = Host();
    engine::GameObject* canvas = engine::GameObject::Create("Canvas_Windows");
    engine::GameObject* dialog = engine::GameObject::Create("uibench", canvas);
    lua_createtable(L, kNodes, 0);
    for (int i = 0; i < kNodes; ++i) {
        engine::GameObject* go = engine::GameObject::Create("label" + std::to_string(i), dialog);
        engine::RectTransform::Of(go)->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, 200);
        s_Texts.push_back(go->AddComponent<engine::Text>());
        OVLuaUIObject::Push(L, OVUIObject::GetOVUIObject(go->GetTransform()));
        lua_rawseti(L, -2, i + 1);
    }
    lua_setglobal(L, "NODES");
    lua_getglobal(L, "SetAll");
    s_TextLoop = luaL_ref(L, LUA_REGISTRYINDEX);

    engine::GameObject* view = engine::GameObject::Create("loop", dialog);
    engine::RectTransform* viewRect = engine::RectTransform::Of(view);
    viewRect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, 200);
    viewRect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, kView);
    s_Loop = view->AddComponent<UILoopScrollRect>();
    engine::GameObject* content = engine::GameObject::Create("content", view);
    // The list binds itself to the loop view when it wakes, so its fields are set first.
    content->SetActive(false);
    engine::RectTransform* contentRect = engine::RectTransform::Of(content);
    contentRect->SetAnchorMin({0, 1});
    contentRect->SetAnchorMax({0, 1});
    contentRect->SetPivot({0, 1});
    engine::GameObject* cell = engine::GameObject::Create("cell", content);
    engine::RectTransform::Of(cell)->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, kCell);
    cell->AddComponent<engine::Text>();
    s_List = content->AddComponent<UIList>();
    s_List->IsLoopMode = true;
    s_List->cellWidth = 200;
    s_List->cellHeight = kCell;
    s_List->maxPerLine = 1;
    s_List->TemplateItem.Set(cell);
    content->SetActive(true);
    OVUIObject* listNode = OVUIObject::GetOVUIObject(content->GetTransform());
    OVLuaUIObject::Push(L, listNode);
    s_ListRef = luaL_ref(L, LUA_REGISTRYINDEX);
    OVLuaUIObject::Push(L, OVUIObject::GetOVUIObject(cell->GetTransform()));
    s_ItemRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_getglobal(L, "Fill");
    s_FillRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_getglobal(L, "Fill");
    OVUIObjectData::ScriptRef fill;
    fill.Set(L, -1);
    lua_pop(L, 1);
    listNode->RegListener(static_cast<int>(OVUIEventTriggerType::LoopSetData), std::move(fill));
    listNode->SetListLoopModeCount(kEntries);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const ovbench::ScriptHost host("/tmp/ovuimethodsbench-XXXXXX", kStartScript);
    if (!host.Started() || !SetUp()) return 1;
    Pairs() = {
        {"SetText on 1,000 nodes from Lua:", "BM_SetText_BareLoop", "BM_SetText_Nodes", BareSetTexts, LuaSetTexts, 1},
        {"a loop list through 10,000 entries:", "BM_Fill_RawPcalls", "BM_Fill_LoopScroll", RawFills, ScrollLoop, 1},
    };
    ovbench::RegisterPairs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const Pair& p : Pairs())
        std::printf("%-36s %.2fx the bare work (alternating batches)\n", p.what, ovbench::PairedRatio(p, 60));
    return 0;
}
