#pragma once
// What all dialogs share: the six canvases of the first scene ("Canvas_" + the canvas type's
// name), the registry of every dialog, the UI base bundles ("ui/ui.bundle", "ui/material.bundle"
// and the dependency table read from the manifest in "ui/dependency.data"), the list of shown
// full-screen dialogs with the switch of the 3D view to the fake screen, the event system, the
// UI materials, searches of the UI tree, render textures lent to previews, the input-focus test
// and text-link clicks.
//
// OVGame prepares it in boot state 1 (PreInit), enables input in state 2 (BeginEventSystem), has
// it load its bundles in state 3 (Init, once the shader bundle has arrived), waits in state 4
// until ResourcePrepared, steps it every frame and releases the dialogs at quit. A UI base
// bundle that fails to load is logged, naming the bundle and the boot state that will not end.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Vector2.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "resources/AssetTypes.h"
#include "ui/IOVDlgBase.h"

class OVUIObject;

class OVUIManager {
public:
    enum class CanvasType : int {
        Windows = 0,
        WorldSpace = 1,
        CutScene = 2,
        HUD = 3,
        Topend = 4,
        FakeScreen = 5,
        MAX = 6
    };
    enum class UIState : int { Login = 0, Main = 1, Ectype = 2, Hide = 13 };

    static constexpr int CanvasCount = static_cast<int>(CanvasType::MAX);
    static constexpr const char* FontFile = "ui/uifont.bundle";
    static constexpr const char* UIAtlasFile = "ui/ui.bundle";
    static constexpr const char* MaterialFile = "ui/material.bundle";
    static constexpr const char* DependencyFile = "ui/dependency.data";

    static OVUIManager& Instance();
    // Registers the framework's components that travel inside UI bundles.
    static void RegisterComponentTypes();

    // "Windows", "WorldSpace", ... for 0 to 5; "" otherwise.
    static const char* CanvasTypeName(int canvasType);

    // ---- start-up and per frame (called by OVGame)
    // Finds "UI_Hidden", the canvases and the event system (each kept across scene loads), and
    // sets up the UI materials the shaders allow; what is missing is logged.
    void PreInit();
    // Enables the event system, so that input reaches the UI.
    void BeginEventSystem();
    // ResourcePrepared = false; requests the three UI base loads.
    void Init();
    // Sets ResourcePrepared once the three base loads have arrived and no load runs.
    void Update();
    // The after-frame step: the traced UI (UpdateTrace).
    void LateUpdate() { UpdateTrace(); }
    // The built-in dialogs' singletons are made here (debug panel, joystick, fake screen,
    // resource download, in this order) as those dialogs are built.
    void InitAllUIDlgs();
    // Release() on every registered dialog in registry order, then the registry is emptied.
    void ReleaseUIDlg();
    // On touch-keyboard platforms the selected input field stops taking input (the keyboard
    // closes).
    void OnSceneLoaded();
    void GC() {}

    bool ResourcePrepared = false;

    // ---- canvases
    // The canvas object of a CanvasType value; null out of range or when it was not found.
    engine::GameObject* GetCanvas(int canvasType) const;
    engine::CanvasGroup* GetCanvasComp(int canvasType) const;

    // ---- dialog registry
    // Makes a dialog shared and registers it (a dialog is registered from its creation on).
    template <class D, class... A>
    static std::shared_ptr<D> CreateDlg(A&&... args) {
        auto dlg = std::make_shared<D>(std::forward<A>(args)...);
        AddUIDlg(dlg);
        return dlg;
    }
    static void AddUIDlg(std::shared_ptr<IOVDlgBase> uidlg);
    static void RemoveUIDlg(const IOVDlgBase* uidlg);
    // The first registered dialog of that script name, else a new script dialog.
    static std::shared_ptr<IOVDlgBase> GetUIDlgByLuaName(const std::string& luaName);
    // A new script dialog for "ui/<luaName>.ui", unloaded.
    static std::shared_ptr<IOVDlgBase> CreateLuaUIDlg(const std::string& luaName);
    static const std::vector<std::shared_ptr<IOVDlgBase>>& GetUIDlgList();

    // ---- full-screen dialogs
    // The first shown full-screen dialog turns the enabled main camera off, shows the fake
    // screen and parks the world-space canvas under "UI_Hidden"; the last one hidden undoes it.
    static void AddFullScreenDlg(IOVDlgBase* uidlg);
    static void RemoveFullScreenDlg(IOVDlgBase* uidlg);
    static std::vector<IOVDlgBase*> GetFullScreenDlgs();
    // The dialog shown behind full-screen dialogs (the fake screen registers itself here).
    static void SetFakeScreenDlg(std::shared_ptr<IOVDlgBase> dlg);

    // ---- searches (names compare as whole strings)
    // Depth-first over the children in order; with bRecursive a child's subtree is searched
    // before the next child.
    static engine::Transform* FindObject(engine::Transform* root, std::string_view name, bool bRecursive);
    // "a/b/c": each part a direct child of the previous one.
    static engine::Transform* FindObjectPath(engine::Transform* root, std::string_view path);
    static OVUIObject* FindOVUIObject(engine::Transform* root, std::string_view name);
    static OVUIObject* FindOVUIObjectPath(engine::Transform* root, std::string_view path);
    // From the Windows canvas; null when it is missing.
    OVUIObject* FindOVUIObjectPath(std::string_view path) const;
    template <class T>
    static T* FindUObject(engine::Transform* root, std::string_view name, bool bRecursive) {
        engine::Transform* t = FindObject(root, name, bRecursive);
        return t ? t->GetGameObject()->GetComponent<T>() : nullptr;
    }
    template <class T>
    static T* FindUObjectPath(engine::Transform* root, std::string_view path) {
        engine::Transform* t = FindObjectPath(root, path);
        return t ? t->GetGameObject()->GetComponent<T>() : nullptr;
    }
    // "<script name>/<path below that dialog's root>"; null without "/", for an unknown or
    // unloaded dialog, or a missing node.
    static engine::Transform* GetUIComByPath(std::string_view path);
    // The names from the node up to, not including, its top-level ancestor, joined by "/".
    static std::string GetObjectFullPath(const engine::Transform* trans);
    // h = -1; h = h * 31 + (c | c << 16) over the UTF-16 units, wrapping.
    static std::int32_t GetStringHashCode(std::string_view str);
    // The UI node handle of a node (added when missing); null for null.
    static OVUIObject* ToUIObject(engine::Transform* node);
    // A screen point (pixels from the bottom left) in the local space of the Windows canvas,
    // seen through that canvas's camera; (0, 0) without the canvas.
    engine::Vector2 GetUIPosByScreenPos(float x, float y) const;

    // ---- UI that follows actors, drops and world points
    // Name plates, hit numbers and loot labels are nodes of the Windows canvas kept over a point
    // of the 3D world after every frame. The UI node handle starts and stops the tracing (and
    // keeps its IsTracing, TracingActorID, TraceOffset); drops activate and remove their labels.
    //
    // The extended screen: x from -0.25 W to 1.25 W, y from -0.5 H to 1.5 H (inclusive), z >= 0.
    static bool IsInUIScreen(const engine::Vector3& screenPos);
    // False (pos = (0, 0)) when the main camera's projection of the point is off the extended
    // screen or there is no main camera.
    bool GetUIPosByWorldPos(const engine::Vector3& worldPos, engine::Vector2& pos);
    // The same, (0, 0) when off the extended screen.
    engine::Vector2 GetUIPosByWorldPos(const engine::Vector3& worldPos);
    // Sets the node's anchored position there; false for a null node, a node without a rect
    // transform, or a point off the extended screen.
    bool SetUIPosByWorldPos(OVUIObject* uiobj, const engine::Vector3& worldPos);
    // Two rectangles (centre, full size) overlap strictly on both axes.
    static bool IsIntersect(const engine::Vector2& centerL, const engine::Vector2& sizeL,
                            const engine::Vector2& centerR, const engine::Vector2& sizeR);

    void AddTraceActorID(OVUIObject* uiObj, std::uint32_t actorID);
    void AddTraceWorldPos(OVUIObject* uiObj, const engine::Vector3& worldPos);
    void AddTraceDropItem(OVUIObject* uiObj, std::int32_t dropID);
    void RemoveTrace(OVUIObject* uiObj, std::uint32_t actorID);
    // The drop is released: its first label stops tracing and is hidden.
    void RemoveTraceDrop(std::int32_t dropID);
    // The drop's object has appeared: its first label is activated.
    void ActiveTrace(std::int32_t dropID);
    void SetTraceActorShield(std::uint32_t actorID, bool isShield);
    // A destroyed node leaves every trace list at once (its node handle calls this).
    void ForgetTraceNode(int instanceId);
    // The after-frame step, see the source for the rules.
    void UpdateTrace();

    struct TracePosData {
        engine::Vector3 WorldPos;
        engine::Ref<OVUIObject> UIObj;
        int NodeId = 0;
    };
    struct TraceDropData {
        std::int32_t DropID = 0;
        engine::Ref<OVUIObject> UIObj;
        int NodeId = 0;
        engine::Vector3 InitMainPos;
        bool CanGetUIPos = false;
        engine::Vector2 UIPos;
        engine::Vector3 CachePos;
    };
    struct TraceNode {
        engine::Ref<OVUIObject> UIObj;
        int NodeId = 0;
    };
    std::map<std::uint32_t, std::vector<TraceNode>> m_dicTraceActor;
    std::map<std::uint32_t, bool> m_dicTraceActorShield;
    std::vector<TracePosData> m_listTracePos;
    std::vector<TraceDropData> m_listTraceDrop;
    int hidenUpdate = 0;
    int hidenUpdateIndex = 0;

    // ---- input and links
    // True when a registered input field is taking typed input.
    bool getIsFocusOnInput() const;
    std::vector<engine::Ref<engine::InputField>> listInputField;
    // "OVLinkManager.onTextLinkClick"(content, fullPath), once the Lua host runs.
    void DoTextLinkClick(const std::string& content, const std::string& fullPath);

    // ---- render textures, lent from the engine's pool of temporary ones
    // Height OVDefine::UIRenderTextureHeight, width height × ratio (truncated), both halved with
    // lowRes; 24-bit depth, 2 samples (1 with lowRes), bilinear; named "RenderTexure<n>".
    std::shared_ptr<engine::RenderTexture> GetRenderTexture(bool lowRes, float widthHeightRatio);
    void PutRenderTexture(const std::shared_ptr<engine::RenderTexture>& renderTexture);
    void PreInitRenderTexture() {}
    int RenderTextureID = 0;

    // ---- dependency table
    // The bundles a screen bundle loads first, or null.
    const std::vector<std::string>* GetUIDependency(const std::string& bundleName) const;
    std::map<std::string, std::vector<std::string>> dicUIDependency;

    UIState m_UIState = UIState::Login;
    engine::Ref<engine::Transform> transUIHidden;
    std::shared_ptr<engine::Material> matImageGray;
    std::shared_ptr<engine::Material> matFastUI;
    std::shared_ptr<engine::Material> matDefUI;
    std::shared_ptr<engine::Material> matNoAlpha;
    engine::Ref<engine::EventSystem> eventSystem;
    bool m_manifestLoad = false;
    bool m_materialLoad = false;
    bool m_basicuiLoad = false;
    std::array<engine::Ref<engine::GameObject>, CanvasCount> m_canvasObj;
    std::array<engine::Ref<engine::CanvasGroup>, CanvasCount> m_canvasGroup;
    engine::Ref<engine::RectTransform> m_canvasRect;
    engine::Ref<engine::Canvas> m_canvasScene;
    static inline bool FindByLua = false;
    bool HideMainUI = false;

    // The camera manager's main camera (the one the full-screen switch turns off).
    engine::Camera* MainCamera();
    // The camera manager's UI camera.
    engine::Camera* UICamera();

    // The manifest of the UI build: every bundle name with the full list of bundles it depends
    // on, in the manifest's order. "ui/dependency.data" carries it as the text object
    // "AssetBundleManifest" holding JSON:
    //   {"bundles": [{"name": "ui/uibag.ui", "dependencies": ["ui/atlas_bag.bundle", ...]}, ...]}
    // Anything else is no manifest (nullopt).
    static constexpr const char* ManifestName = "AssetBundleManifest";
    using ManifestEntries = std::vector<std::pair<std::string, std::vector<std::string>>>;
    static std::optional<ManifestEntries> ReadManifest(const AssetObject& obj);

    // The load steps of the base bundles (public for tests that feed them directly).
    void OnManifestLoad(const AssetObject& obj);
    void OnMaterialsLoad(const AssetObjects& objs);

private:
    OVUIManager();
    OVUIManager(const OVUIManager&) = delete;
    OVUIManager& operator=(const OVUIManager&) = delete;

    static std::vector<std::shared_ptr<IOVDlgBase>>& DlgList();
    static std::vector<std::weak_ptr<IOVDlgBase>>& FullScreenList();
    static std::weak_ptr<IOVDlgBase>& FakeScreen();
    void OnBaseLoadFailed(LoadFailedReason reason, const std::string& name);

    // The actors' step of UpdateTrace: one projection per actor for all its nodes; while the
    // camera stands still, a hidden actor's nodes move only in their turn.
    void TraceActors(engine::Camera& cam, bool stopped);

    // Scratch of the trace update, kept so that frames do not allocate.
    std::vector<std::uint32_t> s_removeList;
    LoadAction m_onBasicUI;
    LoadAction m_onManifest;
    LoadMultiAction m_onMaterials;
    LoadFailedAction m_onBaseFailed;
};
