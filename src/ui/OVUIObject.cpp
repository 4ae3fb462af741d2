/*
 * Finds or adds the node component of a UI object, looks up its children and widgets on demand,
 * and carries widget events to Lua functions. RegListener stores a function under an event id and
 * has AttachSource hook up the widget. The widget then calls one of the On... methods, which packs
 * any extras into OVUIEventArgs and ends in Execute, where the Lua call is made. Script code may
 * destroy the node in the middle of an event, so the paths that go on afterwards check a weak
 * handle first. Release undoes the registrations once, whichever way the node ends.
 */
#include "ui/OVUIObject.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventTriggerType.h"
#include "engine/ui/FieldJson.h"
#include "engine/ui/Image.h"
#include "platform/PlatformHelper.h"
#include "resources/OVAssetsManager.h"
#include "script/OVLuaGateway.h"
#include "script/OVLuaScripteManager.h"
#include "ui/Monouidebug.h"
#include "ui/OVLuaUIObject.h"
#include "ui/OVUIInteractionObject.h"
#include "ui/OVUILongPressHandler.h"
#include "ui/OVUIManager.h"
#include "ui/widgets/UICircleImage.h"

namespace {

// The Windows player and the editor keep the list of input fields that tells whether the
// keyboard types into the UI.
bool KeepsInputFields() {
    PlatformHelper* bridge = PlatformHelper::Instance();
    // Without a platform bridge the answer is false, so no field is listed and Release has none to
    // take out.
    if (!bridge) return false;
    const PlatformHelper::RuntimePlatform p = bridge->GetRuntimePlatform();
    return p == PlatformHelper::RuntimePlatform::WindowsPlayer || p == PlatformHelper::RuntimePlatform::WindowsEditor;
}

}  // namespace

void OVUIObject::RegisterType() {
    engine::fieldjson::FieldTable<OVUIObject>()
        .Enabled()
        .Member("EventRepeatAvoid", &OVUIObject::EventRepeatAvoid)
        .Register(TypeName);
}

// After OnDestroy this does nothing, because m_Released is already set. Otherwise it drops only
// the node's own data and leaves the managers' bookkeeping alone.
OVUIObject::~OVUIObject() { Release(false); }

// A null transform or an object that is no longer alive gives null, so callers can pass on the
// result of a failed search unchecked. Asking for a node can change the object, since a missing
// component is added here.
OVUIObject* OVUIObject::GetOVUIObject(engine::Transform* transform) {
    if (!transform) return nullptr;
    engine::GameObject* go = transform->GetGameObject();
    if (!go || !go->IsAlive()) return nullptr;
    if (OVUIObject* node = go->GetComponent<OVUIObject>()) return node;
    OVUIObject* node = go->AddComponent<OVUIObject>();
    if (node) node->InitControl();
    return node;
}

void OVUIObject::InitControl() {
    // A set rect transform marks the node as initialised. Awake, Start, GetOVUIObject and
    // rectTrans all lead here, and without this test the input field would be listed again on each
    // call.
    if (m_rectFrans) return;
    m_rectFrans = engine::Ref<engine::RectTransform>(engine::RectTransform::Of(GetGameObject()));
    if (KeepsInputFields()) {
        // The look-up through inputfield() also sets BITMASK_INPUTFIELD, which Release tests
        // before it cleans the list.
        if (engine::InputField* field = inputfield()) OVUIManager::Instance().listInputField.emplace_back(field);
    }
}

engine::RectTransform* OVUIObject::rectTrans() {
    if (!m_rectFrans) InitControl();
    return m_rectFrans.Get();
}

engine::Graphic* OVUIObject::image() {
    // Slot cannot serve here because two component types share one bit. The bit is set even when
    // neither is found, so a miss is not searched again.
    if ((m_bitInitMask & BITMASK_IMAGE) == 0) {
        engine::Graphic* found = GetComponent<engine::Image>();
        if (!found) found = GetComponent<UICircleImage>();
        m_image = engine::Ref<engine::Graphic>(found);
        m_bitInitMask |= BITMASK_IMAGE;
    }
    return m_image.Get();
}

// ---------------------------------------------------------------- identity and look-ups

std::string OVUIObject::GetName() const { return GetGameObject()->GetName(); }

std::string OVUIObject::GetFullPath() const { return OVUIManager::GetObjectFullPath(GetTransform()); }

// A node at the root has no parent transform and gets null. Otherwise the parent receives a node
// component if it had none.
OVUIObject* OVUIObject::GetParent() const { return GetOVUIObject(GetTransform()->GetParent()); }

OVUIObject* OVUIObject::FindChildEX(std::string_view name) {
    const std::int32_t key = OVUIManager::GetStringHashCode(name);
    std::vector<OVUIObjectData::CachedChild>& entries = Data().dicCacheChildren()[key];
    // Entries are grouped by hash, so the full name decides between names that share one. A hit
    // returns even when its handle is empty: a remembered miss, or a child destroyed since,
    // answers null without a new search.
    for (const auto& entry : entries)
        if (entry.name == name) return entry.node.Get();
    engine::Transform* found = nullptr;
    // When a table exists it alone decides; a name it lacks is not searched for in the hierarchy.
    if (UICompTable* table = comptable()) {
        if (engine::RectTransform* rect = table->GetCompByName(name)) found = rect->GetTransform();
    } else {
        found = OVUIManager::FindObject(GetTransform(), name, true);
    }
    OVUIObject* node = GetOVUIObject(found);
    entries.push_back({std::string(name), engine::Ref<OVUIObject>(node)});
    return node;
}

OVUIObject* OVUIObject::FindChildPath(std::string_view path) const {
    return GetOVUIObject(OVUIManager::FindObjectPath(GetTransform(), path));
}

OVUIObjectData& OVUIObject::Data() {
    // Made on first use. Execute tests m_selfLuaData directly instead of calling this, so events
    // on nodes without script data allocate nothing.
    if (!m_selfLuaData) m_selfLuaData = std::make_unique<OVUIObjectData>();
    return *m_selfLuaData;
}

// ---------------------------------------------------------------- events

void OVUIObject::RegListener(int id, OVUIObjectData::ScriptRef function) {
    auto& dic = Data().dicLua();
    auto it = dic.find(id);
    // The source is attached only for a new id. Registering id 24 twice leaves one onClick
    // listener and swaps the function; attaching again would run the function twice per click.
    if (it == dic.end()) {
        AttachSource(id);
        dic.emplace(id, std::move(function));
    } else {
        it->second = std::move(function);
    }
}

void OVUIObject::AttachSource(int id) {
    // Listeners hold the node weakly: a source that outlives it calls nothing.
    const engine::Ref<OVUIObject> self(this);
    if (id >= 0 && id < engine::kEventTriggerTypeCount) {
        AddOVUIEventHandler(GetGameObject(), id);
        return;
    }
    switch (static_cast<OVUIEventTriggerType>(id)) {
        case OVUIEventTriggerType::EditEnd:
            if (engine::InputField* field = inputfield())
                field->onEndEdit += [self](const std::string& text) {
                    if (OVUIObject* n = self.Get()) n->OnEditEnd(text);
                };
            break;
        case OVUIEventTriggerType::ToggleValueChanged:
            if (engine::Toggle* t = toggle())
                t->onValueChanged += [self](bool on) {
                    if (OVUIObject* n = self.Get()) n->OnToggleValueChanged(on);
                };
            break;
        case OVUIEventTriggerType::ScrollbarValueChanged:
            if (engine::Scrollbar* bar = scrollbar())
                bar->onValueChanged += [self](float v) {
                    if (OVUIObject* n = self.Get()) n->OnScrollbarValueChanged(v);
                };
            break;
        case OVUIEventTriggerType::SliderValueChanged:
            if (engine::Slider* s = slider())
                s->onValueChanged += [self](float v) {
                    if (OVUIObject* n = self.Get()) n->OnSliderValueChanged(v);
                };
            break;
        case OVUIEventTriggerType::ButtonClick:
            if (engine::Button* b = button())
                b->onClick += [self] {
                    if (OVUIObject* n = self.Get()) n->OnButtonClick();
                };
            break;
        case OVUIEventTriggerType::ScrollRectValueChanged:
            if (engine::ScrollRect* view = scrollrect())
                view->onValueChanged += [self](engine::Vector2 v) {
                    if (OVUIObject* n = self.Get()) n->OnScrollRectValueChanged(v);
                };
            // Both kinds of scroll view report as event 25, so a node carrying both delivers the
            // changes of each.
            if (UILoopScrollRect* loop = loopscrollrect())
                loop->onValueChanged += [self](engine::Vector2 v) {
                    if (OVUIObject* n = self.Get()) n->OnScrollRectValueChanged(v);
                };
            break;
        case OVUIEventTriggerType::RichTextClick:
            if (UIRichText* rich = richtext())
                rich->onRichTextClick = [self](const std::string& link, engine::PointerEventData& e) {
                    if (OVUIObject* n = self.Get()) n->OnRickTextClick(link, e);
                };
            break;
        case OVUIEventTriggerType::LoopSetData:
            if (UIList* l = list())
                l->onLoopSetData = [self](engine::GameObject* item, int index) {
                    if (OVUIObject* n = self.Get()) n->OnLoopSetData(item, index);
                };
            break;
        case OVUIEventTriggerType::LongPress:
            // The handler is kept because OnButtonClick asks it whether a long press has to
            // swallow the click.
            m_LongPressHandler =
                engine::Ref<OVUILongPressHandler>(GetGameObject()->AddComponent<OVUILongPressHandler>());
            break;
        default:
            break;
    }
}

void OVUIObject::Execute(int id, const OVUIEventArgs& args) {
    // Without a registered function the global hook is not called either.
    if (!m_selfLuaData || !m_selfLuaData->HasDicLua() || !m_selfLuaData->dicLua().contains(id)) return;
    OVLuaScripteManager& host = OVLuaScripteManager::Instance();
    lua_State* L = host.State();
    if (!host.IsInit() || !L) return;

    const engine::Ref<OVUIObject> self(this);
    host.CallLuaFunction(EventHook, GetFullPath(), id);
    // The hook may have destroyed the node, or replaced its registration.
    if (!self || !m_selfLuaData) return;
    auto it = m_selfLuaData->dicLua().find(id);
    if (it == m_selfLuaData->dicLua().end()) return;

    // The fullest case, RichTextClick, puts five values on the stack: function, node, link, x and
    // y.
    if (!lua_checkstack(L, 7)) throw std::runtime_error("Lua stack overflow");
    const int top = lua_gettop(L);
    // From here the Lua stack holds the function, so it survives even if the call destroys the
    // node and its script data.
    it->second.Push(L);
    if (!lua_isfunction(L, -1)) {
        lua_settop(L, top);
        return;
    }
    OVLuaUIObject::Push(L, this);
    // Counts the arguments after the function; the node itself is the first.
    int nargs = 1;
    if (args.given) {
        switch (static_cast<OVUIEventTriggerType>(id)) {
            case OVUIEventTriggerType::PointerClick:
                if (args.pointer) {
                    const engine::Vector2 pos =
                        OVUIManager::Instance().GetUIPosByScreenPos(args.pointer->position.x, args.pointer->position.y);
                    lua_pushnumber(L, pos.x);
                    lua_pushnumber(L, pos.y);
                    nargs += 2;
                }
                break;
            case OVUIEventTriggerType::Drag:
                if (args.pointer) {
                    // The drag distance is passed as the pointer reports it, not converted to UI
                    // coordinates as a click position is.
                    lua_pushnumber(L, args.pointer->delta.x);
                    lua_pushnumber(L, args.pointer->delta.y);
                    nargs += 2;
                }
                break;
            case OVUIEventTriggerType::RichTextClick: {
                lua_pushlstring(L, args.link.data(), args.link.size());
                // Without a pointer the position stays 0, 0, so the function gets its three extras
                // either way.
                engine::Vector2 pos{0, 0};
                if (args.pointer)
                    pos =
                        OVUIManager::Instance().GetUIPosByScreenPos(args.pointer->position.x, args.pointer->position.y);
                lua_pushnumber(L, pos.x);
                lua_pushnumber(L, pos.y);
                nargs += 3;
                break;
            }
            case OVUIEventTriggerType::LoopSetData:
                // The item is handed over as its node, which is added if the item has none yet.
                OVLuaUIObject::Push(L, args.item ? GetOVUIObject(args.item->GetTransform()) : nullptr);
                lua_pushnumber(L, args.index);
                nargs += 2;
                break;
            default:
                break;
        }
    }
    // Nothing touches the node after the call: the function may have destroyed it.
    OVLuaGateway::Guard([&] { OVLuaGateway::Call(L, {}, nargs, 0); });
    // Restores the stack height from before the push. L and top are locals, so this holds even
    // when the node is gone.
    lua_settop(L, top);
}

void OVUIObject::OnEditEnd(const std::string&) {
    // On the keyboard platforms (the Windows player and the editor, those that keep the input
    // field list) a command field of the debug panel also ends its edit when it loses the focus
    // (a click elsewhere); only an end by Return is a command for the scripts there.
    if (KeepsInputFields() && !engine::Input::GetKeyDown(engine::KeyCode::Return)) {
        const Monouidebug* panel = GetGameObject()->GetComponentInParent<Monouidebug>(true);
        // Fields outside such a panel still report each end of edit, with or without Return.
        if (panel && panel->IsCommandField(inputfield())) return;
    }
    // The text is not passed along; the function receives only the node and can read the text from
    // it.
    Execute(static_cast<int>(OVUIEventTriggerType::EditEnd));
}

// The new state is not passed to the script, and the scrollbar, slider and scroll view callbacks
// below leave out their values in the same way.
void OVUIObject::OnToggleValueChanged(bool) { Execute(static_cast<int>(OVUIEventTriggerType::ToggleValueChanged)); }

void OVUIObject::OnScrollbarValueChanged(float) {
    Execute(static_cast<int>(OVUIEventTriggerType::ScrollbarValueChanged));
}

void OVUIObject::OnSliderValueChanged(float) { Execute(static_cast<int>(OVUIEventTriggerType::SliderValueChanged)); }

void OVUIObject::OnButtonClick() {
    const float now = engine::Time::time();
    // While the long press counts as triggered the click is dropped, and the repeat time is left
    // unchanged.
    if (OVUILongPressHandler* press = m_LongPressHandler.Get(); press && press->IsTriggered()) return;
    // m_fButtonClickTime is the end of the blocked span, not the time of the click. A click at
    // 10.0 s sets it to 10.3, so one at 10.2 is ignored and one at 10.4 runs. Ignored clicks do
    // not extend the span.
    if (EventRepeatAvoid && now < m_fButtonClickTime) return;
    const engine::Ref<OVUIObject> self(this);
    Execute(static_cast<int>(OVUIEventTriggerType::ButtonClick));
    // The function may have destroyed the node, and writing the member would then touch freed
    // memory. The span counts from the time read before the script ran.
    if (self) m_fButtonClickTime = now + ButtonRepeatTime;
}

void OVUIObject::OnScrollRectValueChanged(const engine::Vector2&) {
    Execute(static_cast<int>(OVUIEventTriggerType::ScrollRectValueChanged));
}

void OVUIObject::OnRickTextClick(const std::string& link, engine::PointerEventData& eventData) {
    OVUIEventArgs args;
    args.link = link;
    // Only borrowed: Execute uses the event data before it returns and keeps no pointer to it.
    args.pointer = &eventData;
    args.given = true;
    Execute(static_cast<int>(OVUIEventTriggerType::RichTextClick), args);
}

void OVUIObject::OnLoopSetData(engine::GameObject* item, int index) {
    OVUIEventArgs args;
    args.item = item;
    args.index = index;
    // Without this flag Execute would pass the node alone and leave out item and index.
    args.given = true;
    Execute(static_cast<int>(OVUIEventTriggerType::LoopSetData), args);
}

// ---------------------------------------------------------------- destruction

void OVUIObject::OnDestroy() { Release(true); }

void OVUIObject::Release(bool fromDestroy) {
    // OnDestroy and the destructor can both arrive here; a second pass would give the bundle
    // reference back twice.
    if (m_Released) return;
    m_Released = true;
    if (fromDestroy) {
        // The bit says whether the field was ever looked up. The stored slot is read directly, so
        // no component search starts on an object being destroyed.
        if (KeepsInputFields() && (m_bitInitMask & BITMASK_INPUTFIELD) != 0) {
            engine::InputField* field = m_inputfield.Get();
            // Entries whose field is already gone are swept out along with this node's own.
            std::erase_if(OVUIManager::Instance().listInputField,
                          [field](const engine::Ref<engine::InputField>& f) { return !f || f.Get() == field; });
        }
        // World anchoring ends with the node: no trace list keeps it.
        OVUIManager::Instance().ForgetTraceNode(GetInstanceID());
        IsTracing = false;
        TracingActorID = 0;
        TraceOffset = {0, 0};
        // An empty name means that no reference is held. The name is cleared right after, so it
        // cannot be given back again.
        if (!m_strAssetBundleRef.empty()) OVAssetsManager::Instance().DecAssetBundleRefCount(m_strAssetBundleRef);
        m_strAssetBundleRef.clear();
    }
    // A pending sprite load must not call back into a node that is gone.
    DetachSpriteLoads();
    // Drops the registered functions and the child cache. Execute tests for this after the hook,
    // which may have led here.
    m_selfLuaData.reset();
    OVLuaUIObject::Forget(GetInstanceID());
}
