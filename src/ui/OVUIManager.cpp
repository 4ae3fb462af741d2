/*
 * Brings the UI up and holds what the dialogs share. PreInit binds the canvases and the event
 * system, Init starts three base loads, and Update sets ResourcePrepared once their callbacks have
 * raised their flags and the asset manager is idle. Dialogs sit in a static registry, found by Lua
 * name and created on demand. While a full-screen dialog is listed, the main camera is off and the
 * world-space canvas is parked under a hidden node. The remaining functions search the transform
 * tree, hash strings, hand out render textures and answer bundle dependency queries.
 */
#include "ui/OVUIManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "camera/OVCameraManager.h"
#include "core/OVDefine.h"
#include "core/OVGame.h"
#include "core/OVLogManager.h"
#include "engine/assets/Shader.h"
#include "engine/assets/TextAsset.h"
#include "engine/text/Format.h"
#include "engine/text/TextUtil.h"
#include "engine/ui/RectTransformUtility.h"
#include "platform/PlatformHelper.h"
#include "resources/OVAssetsManager.h"
#include "script/OVLuaScripteManager.h"
#include "ui/OVDlgBase.h"
#include "ui/OVUIDebug.h"
#include "ui/OVUIFakescreen.h"
#include "ui/OVUIJoystick.h"
#include "ui/OVUIObject.h"
#include "ui/OVUIResourceDownload.h"
#include "ui/UIFXActive.h"
#include "ui/UIFXObjectActive.h"
#include "ui/UIFXObjectKey.h"
#include "ui/UIFXShow.h"
#include "ui/UIModeObject.h"
#include "ui/UIPanelConfig.h"
#include "ui/UIRenderOrder.h"
#include "ui/UIReverseActive.h"
#include "ui/UIReverseActiveEx.h"
#include "ui/widgets/UIDynamicFontTextureRebuildTracker.h"
#include "ui/widgets/UIWidgetTypes.h"

namespace {

// Indexed by canvas type number, and also the tail of the scene object's name: entry 3 makes
// PreInit look for "Canvas_HUD".
constexpr const char* kCanvasNames[OVUIManager::CanvasCount] = {"Windows", "WorldSpace", "CutScene",
                                                                "HUD",     "Topend",     "FakeScreen"};

// Bundles loaded once for all by the asset and shader managers: no dialog loads them itself.
bool SharedBaseBundle(const std::string& name) {
    // The first two names must match exactly, while "shader/" may stand anywhere in the name.
    return name == OVUIManager::UIAtlasFile || name == OVUIManager::FontFile ||
           name.find("shader/") != std::string::npos;
}

}  // namespace

void OVUIManager::RegisterComponentTypes() {
    UIPanelConfig::RegisterType();
    UIFXActive::RegisterType();
    UIFXShow::RegisterType();
    UIFXObjectKey::RegisterType();
    UIFXObjectActive::RegisterType();
    UIModeObject::RegisterType();
    UIReverseActive::RegisterType();
    UIReverseActiveEx::RegisterType();
    UIRenderOrder::RegisterType();
    OVUIObject::RegisterType();
    UIWidgetTypes::Register();
}

OVUIManager& OVUIManager::Instance() {
    static OVUIManager s_instance;
    return s_instance;
}

OVUIManager::OVUIManager()
    : m_onBasicUI([this](const AssetObject&, const std::string&, AssetType) { m_basicuiLoad = true; }),
      m_onManifest([this](const AssetObject& obj, const std::string&, AssetType) { OnManifestLoad(obj); }),
      m_onMaterials([this](const AssetObjects& objs, const std::string&, AssetType) { OnMaterialsLoad(objs); }),
      m_onBaseFailed(
          [this](LoadFailedReason reason, const std::string& name, AssetType) { OnBaseLoadFailed(reason, name); }) {
    RegisterComponentTypes();
}

// Gives "" for a number outside the table instead of reading past it.
const char* OVUIManager::CanvasTypeName(int canvasType) {
    return canvasType >= 0 && canvasType < CanvasCount ? kCanvasNames[canvasType] : "";
}

// ---------------------------------------------------------------- start-up

void OVUIManager::PreInit() {
    // This node later takes the world-space canvas while a full-screen dialog is open. Without it,
    // AddFullScreenDlg leaves that canvas where it is.
    if (engine::GameObject* hidden = engine::GameObject::Find("UI_Hidden")) {
        transUIHidden = engine::Ref<engine::Transform>(hidden->GetTransform());
        engine::Object::DontDestroyOnLoad(hidden);
    }

    for (int i = 0; i < CanvasCount; ++i) {
        // Cleared before the search, so that a repeated run does not keep a reference to a canvas
        // it no longer finds.
        m_canvasObj[i].Reset();
        m_canvasGroup[i].Reset();
        const std::string name = engine::Format("Canvas_{0}", kCanvasNames[i]);
        engine::GameObject* canvas = engine::GameObject::Find(name);
        if (!canvas) {
            OVGame::ErrorInfo("not find canvas " + name);
            continue;
        }
        m_canvasObj[i] = engine::Ref<engine::GameObject>(canvas);
        m_canvasGroup[i] = engine::Ref<engine::CanvasGroup>(canvas->GetComponent<engine::CanvasGroup>());
        // Only the Windows canvas is bound to the UI camera. Its canvas and rectangle are kept
        // because GetUIPosByScreenPos converts screen points with them.
        if (i == static_cast<int>(CanvasType::Windows)) {
            m_canvasScene = engine::Ref<engine::Canvas>(canvas->GetComponent<engine::Canvas>());
            if (m_canvasScene) m_canvasScene->SetWorldCamera(UICamera());
            m_canvasRect = engine::Ref<engine::RectTransform>(engine::RectTransform::Of(canvas));
        }
        engine::Object::DontDestroyOnLoad(canvas);
    }

    engine::EventSystem* events = engine::EventSystem::current();
    // When no event system is current, the scene object is looked up by name instead.
    if (!events) {
        if (engine::GameObject* go = engine::GameObject::Find("EventSystem"))
            events = go->GetComponent<engine::EventSystem>();
    }
    eventSystem = engine::Ref<engine::EventSystem>(events);
    if (!events) {
        OVGame::ErrorInfo("not find EventSystem");
    } else {
        events->sendNavigationEvents = false;
        engine::Object::DontDestroyOnLoad(events->GetGameObject());
        // Input stays off during start-up until BeginEventSystem turns it on again.
        events->SetEnabled(false);
    }

    // Built from the shader only while there is no gray material yet; OnMaterialsLoad replaces it
    // with the bundle's "imagegray" when that arrives.
    if (!matImageGray) {
        if (auto shader = engine::Shader::Find("Custom/UI/ImageGray")) {
            matImageGray = std::make_shared<engine::Material>("imagegray");
            matImageGray->shaderName = shader->GetName();
            matImageGray->shader = shader;
        } else {
            OVGame::ErrorInfo("Not find shader imagegray");
        }
    }
    // The default canvas material is changed in place, so graphics that already use it get the
    // fast shader too. If the material bundle has supplied matFastUI, its shader is taken;
    // otherwise the shader is looked up by name.
    std::shared_ptr<engine::Material> defaultMaterial = engine::Canvas::GetDefaultCanvasMaterial();
    if (!matFastUI) {
        if (auto shader = engine::Shader::Find("Custom/UI/Fast-Default")) {
            defaultMaterial->shaderName = shader->GetName();
            defaultMaterial->shader = shader;
        } else {
            OVGame::ErrorInfo("Not find shader ui fast default");
        }
    } else {
        defaultMaterial->shaderName = matFastUI->shaderName;
        defaultMaterial->shader = matFastUI->shader;
    }
    // One rebuild per font and frame for the dynamic-font atlas notices, on the Windows canvas.
    // A second start-up step adds none: a second tracker would take the canvas down with it.
    if (engine::GameObject* root = m_canvasObj[static_cast<int>(CanvasType::Windows)].Get();
        root && !UIDynamicFontTextureRebuildTracker::instance())
        root->AddComponent<UIDynamicFontTextureRebuildTracker>();
}

void OVUIManager::BeginEventSystem() {
    if (eventSystem) eventSystem->SetEnabled(true);
}

// Starts the three base loads and returns; the results arrive through the callbacks. The atlas and
// the materials are requested as everlasting, the manifest is not, because OnManifestLoad copies
// what it needs into dicUIDependency.
void OVUIManager::Init() {
    ResourcePrepared = false;
    constexpr std::uint32_t everlastingAsync = OVAssetsManager::Everlasting | OVAssetsManager::LoadAsync;
    OVAssetsManager& assets = OVAssetsManager::Instance();
    assets.LoadAssets(UIAtlasFile, m_onBasicUI, {}, everlastingAsync, AssetType::UI, m_onBaseFailed);
    assets.LoadAssets(DependencyFile, m_onManifest, {}, OVAssetsManager::Default, AssetType::UI, m_onBaseFailed);
    assets.LoadAssets(MaterialFile, {}, m_onMaterials, everlastingAsync, AssetType::UI, m_onBaseFailed);
}

void OVUIManager::OnBaseLoadFailed(LoadFailedReason reason, const std::string& name) {
    // Without it ResourcePrepared never becomes true: say so instead of waiting in silence.
    OVLogManager::Instance().LogError(
        "OVUIManager.Init UI base bundle {0} failed to load (reason {1}): the UI is not prepared, boot stays in state "
        "{2}",
        name, static_cast<int>(reason), static_cast<int>(OVGame::Instance().GetState()));
}

// Reads {"bundles":[{"name":"ui/a.ui","dependencies":["ui/b.ab"]}]} as one entry, "ui/a.ui" with
// the list "ui/b.ab". It is all or nothing: one malformed entry rejects the document, so the
// dependency table is never filled from half a manifest.
std::optional<OVUIManager::ManifestEntries> OVUIManager::ReadManifest(const AssetObject& obj) {
    auto* text = dynamic_cast<engine::TextAsset*>(obj.get());
    if (!text || text->GetName() != ManifestName) return std::nullopt;
    // Exceptions are switched off: malformed text gives a discarded value, which fails the
    // is_object test below.
    const nlohmann::json doc = nlohmann::json::parse(text->text(), nullptr, false);
    if (!doc.is_object() || !doc.contains("bundles") || !doc["bundles"].is_array()) return std::nullopt;
    ManifestEntries entries;
    for (const nlohmann::json& bundle : doc["bundles"]) {
        if (!bundle.is_object() || !bundle.contains("name") || !bundle["name"].is_string()) return std::nullopt;
        std::vector<std::string> depends;
        // A bundle may leave out "dependencies" and then counts as having none; a value that is
        // present but not a list of strings is an error.
        if (bundle.contains("dependencies")) {
            const nlohmann::json& list = bundle["dependencies"];
            if (!list.is_array()) return std::nullopt;
            for (const nlohmann::json& dep : list) {
                if (!dep.is_string()) return std::nullopt;
                depends.push_back(dep.get<std::string>());
            }
        }
        entries.emplace_back(bundle["name"].get<std::string>(), std::move(depends));
    }
    return entries;
}

// The flag is raised only for a manifest that could be read. On failure it is left alone, so
// Update keeps waiting for it.
void OVUIManager::OnManifestLoad(const AssetObject& obj) {
    const std::optional<ManifestEntries> manifest = ReadManifest(obj);
    if (!manifest) {
        OVLogManager::Instance().LogError(
            "OVUIManager.Init {0} holds no asset-bundle manifest: the UI is not prepared, boot stays in state {1}",
            std::string(DependencyFile), static_cast<int>(OVGame::Instance().GetState()));
        return;
    }
    m_manifestLoad = true;
    for (const auto& [bundle, all] : *manifest) {
        std::vector<std::string> depends;
        for (const std::string& dep : all)
            if (!SharedBaseBundle(dep)) depends.push_back(dep);
        // A bundle that depends on shared bundles alone gets no entry, so GetUIDependency answers
        // nullptr for it. With the font file and "ui/b.ab" as dependencies, only "ui/b.ab" is
        // stored.
        if (!depends.empty()) dicUIDependency[bundle] = std::move(depends);
    }
}

// Picks materials by their own names and ignores others. The flag means that the bundle has been
// handled, not that all four names were in it; a name that is absent leaves its member as it was.
void OVUIManager::OnMaterialsLoad(const AssetObjects& objs) {
    for (const AssetObject& obj : objs) {
        auto material = std::dynamic_pointer_cast<engine::Material>(obj);
        if (!material) continue;
        const std::string& name = material->GetName();
        if (name == "imagegray")
            matImageGray = material;
        else if (name == "uifastmat")
            matFastUI = material;
        else if (name == "uidefmat")
            matDefUI = material;
        else if (name == "uinoalpha")
            matNoAlpha = material;
    }
    m_materialLoad = true;
}

// ResourcePrepared latches: once true, the checks are skipped until Init resets it. The idle test
// makes it wait for other outstanding asset loads as well, not just the three base ones.
void OVUIManager::Update() {
    if (ResourcePrepared) return;
    if (OVAssetsManager::Instance().IsIdle() && m_basicuiLoad && m_manifestLoad && m_materialLoad)
        ResourcePrepared = true;
}

void OVUIManager::InitAllUIDlgs() {
    // In this order: debug panel, joystick, fake screen, resource download.
    OVUIDebug::Instance().InstanceInit();
    OVUIJoystick::Instance().InstanceInit();
    OVUIFakescreen::Instance().InstanceInit();
    OVUIResourceDownload::Instance().InstanceInit();
}

void OVUIManager::ReleaseUIDlg() {
    // A copy: a dialog's Release may reach the registry.
    const auto dialogs = DlgList();
    for (const auto& dlg : dialogs)
        if (dlg) dlg->Release();
    // This gives up the registry's share of ownership. A dialog that is also held elsewhere, such
    // as the static instance of OVUILanguageDlg, lives on but can no longer be found here.
    DlgList().clear();
    FullScreenList().clear();
}

// On phones, ends text entry in an input field that is still selected when a scene has loaded.
// Without a platform bridge the editor is assumed, and nothing happens.
void OVUIManager::OnSceneLoaded() {
    const auto runtime = PlatformHelper::Instance() ? PlatformHelper::Instance()->GetRuntimePlatform()
                                                    : PlatformHelper::RuntimePlatform::WindowsEditor;
    if (runtime != PlatformHelper::RuntimePlatform::Android && runtime != PlatformHelper::RuntimePlatform::IPhonePlayer)
        return;
    engine::EventSystem* events = engine::EventSystem::current();
    if (!events) return;
    engine::GameObject* selected = events->currentSelectedGameObject();
    if (!selected) return;
    if (auto* input = selected->GetComponent<engine::InputField>()) input->DeactivateInputField();
}

// ---------------------------------------------------------------- canvases

engine::GameObject* OVUIManager::GetCanvas(int canvasType) const {
    if (canvasType < 0 || canvasType >= CanvasCount) return nullptr;
    return m_canvasObj[canvasType].Get();
}

engine::CanvasGroup* OVUIManager::GetCanvasComp(int canvasType) const {
    if (canvasType < 0 || canvasType >= CanvasCount) return nullptr;
    return m_canvasGroup[canvasType].Get();
}

engine::Camera* OVUIManager::MainCamera() { return OVCameraManager::Instance().mainCamera(); }
engine::Camera* OVUIManager::UICamera() { return OVCameraManager::Instance().uiCamera(); }

// ---------------------------------------------------------------- registry

std::vector<std::shared_ptr<IOVDlgBase>>& OVUIManager::DlgList() {
    static std::vector<std::shared_ptr<IOVDlgBase>> s_uiDlgList;
    return s_uiDlgList;
}

void OVUIManager::AddUIDlg(std::shared_ptr<IOVDlgBase> uidlg) {
    if (uidlg) DlgList().push_back(std::move(uidlg));
}

// An unregistered dialog is ignored. Erasing may destroy the dialog if the registry was its last
// owner, so the pointer must not be used afterwards unless the caller holds a reference.
void OVUIManager::RemoveUIDlg(const IOVDlgBase* uidlg) {
    auto& list = DlgList();
    auto it = std::find_if(list.begin(), list.end(), [uidlg](const auto& d) { return d.get() == uidlg; });
    if (it != list.end()) list.erase(it);
}

// A lookup with a side effect: the first dialog with this Lua name wins, and an unknown name
// creates a generic one. Asking for "uibag" when it is not registered makes a dialog whose screen
// is "ui/uibag.ui".
std::shared_ptr<IOVDlgBase> OVUIManager::GetUIDlgByLuaName(const std::string& luaName) {
    for (const auto& dlg : DlgList())
        if (dlg && dlg->GetLuaName() == luaName) return dlg;
    return CreateLuaUIDlg(luaName);
}

std::shared_ptr<IOVDlgBase> OVUIManager::CreateLuaUIDlg(const std::string& luaName) {
    auto dlg = CreateDlg<OVDlgBase<OVMonoDlg>>();
    dlg->SetLuaName(luaName);
    dlg->SetResFileName(engine::Format("ui/{0}.ui", luaName));
    return dlg;
}

const std::vector<std::shared_ptr<IOVDlgBase>>& OVUIManager::GetUIDlgList() { return DlgList(); }

// ---------------------------------------------------------------- full screen

std::vector<std::weak_ptr<IOVDlgBase>>& OVUIManager::FullScreenList() {
    static std::vector<std::weak_ptr<IOVDlgBase>> s_fullscreenDlgList;
    return s_fullscreenDlgList;
}

std::weak_ptr<IOVDlgBase>& OVUIManager::FakeScreen() {
    static std::weak_ptr<IOVDlgBase> s_fake;
    return s_fake;
}

void OVUIManager::SetFakeScreenDlg(std::shared_ptr<IOVDlgBase> dlg) { FakeScreen() = dlg; }

// The pointers are plain and own nothing; use them at once and do not store them.
std::vector<IOVDlgBase*> OVUIManager::GetFullScreenDlgs() {
    std::vector<IOVDlgBase*> out;
    for (const auto& w : FullScreenList())
        if (auto d = w.lock()) out.push_back(d.get());
    return out;
}

// Lists the dialog once and, if the main camera is still on, hides the world behind it. With A
// open and B added, A has already switched the camera off, so B is only listed.
void OVUIManager::AddFullScreenDlg(IOVDlgBase* uidlg) {
    if (!uidlg) return;
    auto& list = FullScreenList();
    std::erase_if(list, [](const std::weak_ptr<IOVDlgBase>& w) { return w.expired(); });
    for (const auto& w : list)
        if (w.lock().get() == uidlg) return;
    // The dialog must be owned by a shared_ptr; otherwise this reference is empty and the next
    // cleanup removes it.
    list.push_back(uidlg->weak_from_this());
    OVUIManager& self = Instance();
    engine::Camera* main = self.MainCamera();
    if (!main || !main->IsEnabled()) return;
    main->SetEnabled(false);
    if (auto fake = FakeScreen().lock()) fake->SetShow(true);
    engine::GameObject* world = self.GetCanvas(static_cast<int>(CanvasType::WorldSpace));
    if (world && self.transUIHidden) world->GetTransform()->SetParent(self.transUIHidden.Get(), true);
}

void OVUIManager::RemoveFullScreenDlg(IOVDlgBase* uidlg) {
    if (!uidlg) return;
    auto& list = FullScreenList();
    auto it = std::find_if(list.begin(), list.end(),
                           [uidlg](const std::weak_ptr<IOVDlgBase>& w) { return w.lock().get() == uidlg; });
    // A dialog that was not listed must not bring the world back, so the function ends here.
    if (it == list.end()) return;
    list.erase(it);
    // Expired entries go before the emptiness test; otherwise a destroyed dialog would keep the
    // camera off.
    std::erase_if(list, [](const std::weak_ptr<IOVDlgBase>& w) { return w.expired(); });
    // The world returns only with the last full-screen dialog: with A and B listed, removing B
    // changes nothing visible, and removing A then undoes what AddFullScreenDlg did.
    if (!list.empty()) return;
    OVUIManager& self = Instance();
    engine::Camera* main = self.MainCamera();
    if (!main) return;
    main->SetEnabled(true);
    if (auto fake = FakeScreen().lock()) fake->SetShow(false);
    if (engine::GameObject* world = self.GetCanvas(static_cast<int>(CanvasType::WorldSpace)))
        world->GetTransform()->SetParent(nullptr, true);
}

// ---------------------------------------------------------------- searches

engine::Transform* OVUIManager::FindObject(engine::Transform* root, std::string_view name, bool bRecursive) {
    if (!root) return nullptr;
    for (int i = 0; i < root->childCount(); ++i) {
        engine::Transform* child = root->GetChild(i);
        if (child->GetGameObject()->GetName() == name) return child;
        if (bRecursive) {
            if (engine::Transform* found = FindObject(child, name, true)) return found;
        }
    }
    return nullptr;
}

// Resolves one part per step, each as a direct child of the node before it. For "a/b" it finds "a"
// under root, then "b" under that; a part that is missing ends the walk with nullptr.
engine::Transform* OVUIManager::FindObjectPath(engine::Transform* root, std::string_view path) {
    engine::Transform* current = root;
    std::size_t start = 0;
    while (current) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        current = FindObject(current, part, false);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return current;
}

OVUIObject* OVUIManager::ToUIObject(engine::Transform* node) { return OVUIObject::GetOVUIObject(node); }

// Converts a screen point to the local space of the Windows canvas. It needs the rectangle bound
// by PreInit and gives (0, 0) without it.
engine::Vector2 OVUIManager::GetUIPosByScreenPos(float x, float y) const {
    engine::Vector2 pos{0, 0};
    engine::RectTransform* rect = m_canvasRect.Get();
    if (!rect) return pos;
    const engine::Canvas* canvas = m_canvasScene.Get();
    engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {x, y},
                                                                     canvas ? canvas->worldCamera() : nullptr, pos);
    return pos;
}

// Finds the name at any depth, whereas FindOVUIObjectPath needs the exact chain of children.
OVUIObject* OVUIManager::FindOVUIObject(engine::Transform* root, std::string_view name) {
    engine::Transform* node = FindObject(root, name, true);
    return node ? ToUIObject(node) : nullptr;
}

OVUIObject* OVUIManager::FindOVUIObjectPath(engine::Transform* root, std::string_view path) {
    engine::Transform* node = FindObjectPath(root, path);
    return node ? ToUIObject(node) : nullptr;
}

OVUIObject* OVUIManager::FindOVUIObjectPath(std::string_view path) const {
    engine::GameObject* windows = GetCanvas(static_cast<int>(CanvasType::Windows));
    return windows ? FindOVUIObjectPath(windows->GetTransform(), path) : nullptr;
}

// The first part is a dialog's Lua name and the rest a path below its root:
// "uilanguage/group/button" searches "group/button" in the dialog "uilanguage". A path without a
// slash gives nullptr. Unlike GetUIDlgByLuaName, it creates no dialog for an unknown name.
engine::Transform* OVUIManager::GetUIComByPath(std::string_view path) {
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) return nullptr;
    const std::string_view dlgName = path.substr(0, slash);
    for (const auto& dlg : DlgList()) {
        if (!dlg || dlg->GetLuaName() != dlgName) continue;
        OVMonoDlg* root = dlg->GetMonoDlg();
        // The first dialog with the name decides, even if it has no root object yet; later entries
        // are not tried.
        return root ? FindObjectPath(root->GetTransform(), path.substr(slash + 1)) : nullptr;
    }
    return nullptr;
}

std::string OVUIManager::GetObjectFullPath(const engine::Transform* trans) {
    if (!trans) return {};
    std::vector<const engine::Transform*> chain;
    // Collects nodes from the leaf upwards and stops before the topmost one, so that one is left
    // out: "button" in "uibag" in "Canvas_Windows" gives "uibag/button". Only a node without a
    // parent yields its own name.
    for (const engine::Transform* t = trans; t->GetParent(); t = t->GetParent()) chain.push_back(t);
    if (chain.empty()) return trans->GetGameObject()->GetName();
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->GetGameObject()->GetName();
    }
    return path;
}

// Hashes UTF-16 units, so a character outside the basic plane counts as two. Unsigned arithmetic
// makes the overflow wrap in a defined way. For "a" (0x61), 0xFFFFFFFF * 31 wraps to 0xFFFFFFE1,
// and adding 0x00610061 gives 0x00610042, or 6357058. Empty text gives -1.
std::int32_t OVUIManager::GetStringHashCode(std::string_view str) {
    std::uint32_t h = 0xFFFFFFFFu;
    for (char16_t c : engine::TextUtil::Utf16Units(str)) {
        const std::uint32_t unit = c;
        h = h * 31u + (unit | (unit << 16));
    }
    return static_cast<std::int32_t>(h);
}

// ---------------------------------------------------------------- input, links

bool OVUIManager::getIsFocusOnInput() const {
    if (!engine::EventSystem::current() && !eventSystem) return false;
    for (const auto& field : listInputField)
        if (field && field->isFocused()) return true;
    return false;
}

void OVUIManager::DoTextLinkClick(const std::string& content, const std::string& fullPath) {
    OVLuaScripteManager& host = OVLuaScripteManager::Instance();
    // Clicks that come before the script host is initialized are dropped.
    if (!host.IsInit()) return;
    host.CallLuaFunction("OVLinkManager.onTextLinkClick", content, fullPath);
}

// ---------------------------------------------------------------- render textures

std::shared_ptr<engine::RenderTexture> OVUIManager::GetRenderTexture(bool lowRes, float widthHeightRatio) {
    int height = OVDefine::UIRenderTextureHeight;
    int width = static_cast<int>(static_cast<float>(height) * widthHeightRatio);
    if (lowRes) {
        width /= 2;
        height /= 2;
    }
    auto texture =
        engine::RenderTexture::GetTemporary(width, height, 24, engine::RenderTextureFormat::Default, lowRes ? 1 : 2);
    if (!texture) return nullptr;
    texture->filterMode = engine::FilterMode::Bilinear;
    // The running number gives each texture a distinct name; a failed request does not use one up.
    texture->SetName(engine::Format("RenderTexure{0}", RenderTextureID));
    ++RenderTextureID;
    return texture;
}

void OVUIManager::PutRenderTexture(const std::shared_ptr<engine::RenderTexture>& renderTexture) {
    if (renderTexture) engine::RenderTexture::ReleaseTemporary(renderTexture);
}

// ---------------------------------------------------------------- dependency table

const std::vector<std::string>* OVUIManager::GetUIDependency(const std::string& bundleName) const {
    auto it = dicUIDependency.find(bundleName);
    return it == dicUIDependency.end() ? nullptr : &it->second;
}
