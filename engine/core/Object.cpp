#include "engine/core/Object.h"

#include "engine/core/Engine.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {
int g_NextInstanceId = 0;
}

Object::Object(std::string name)
    : m_InstanceId(++g_NextInstanceId), m_Name(std::move(name)), m_Life(std::make_shared<Life>()), m_Token(m_Life) {}

Object::~Object() { m_Life->alive = false; }

void Object::DestroyNow() { MarkDead(); }

void Object::Destroy(Object* obj) { Destroy(obj, 0.0f); }

void Object::Destroy(Object* obj, float delaySeconds) {
    if (!obj || !obj->IsAlive() || Engine::Instance().m_TearingDown) return;
    if (obj->m_Persistent) {
        Engine::LogError("Destroy refused for the loaded asset '" + obj->GetName() +
                         "': loaded assets are destroyed only with DestroyImmediate(obj, true)");
        return;
    }
    Engine::Instance().QueueDestroy(obj, delaySeconds > 0.0f ? delaySeconds : 0.0);
}

void Object::DestroyImmediate(Object* obj) { DestroyImmediate(obj, false); }

void Object::DestroyImmediate(Object* obj, bool allowDestroyingAssets) {
    if (!obj || !obj->IsAlive()) return;
    if (obj->m_Persistent && !allowDestroyingAssets && !Engine::Instance().m_TearingDown) {
        Engine::LogError("DestroyImmediate refused for the loaded asset '" + obj->GetName() +
                         "': pass allowDestroyingAssets to destroy it");
        return;
    }
    if (Engine::Instance().m_TearingDown) {
        obj->MarkDead();  // the engine is releasing everything anyway
        return;
    }
    Engine::DispatchScope scope;
    obj->DestroyNow();
}

void Object::DontDestroyOnLoad(Object* obj) {
    if (!obj || !obj->IsAlive()) return;
    GameObject* go = dynamic_cast<GameObject*>(obj);
    if (!go) {
        if (auto* c = dynamic_cast<Component*>(obj)) go = c->GetGameObject();
    }
    if (!go || go->m_Destroying) return;
    if (go->Parent()) {
        Engine::LogError("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return;
    }
    SceneManager::MoveGameObjectToScene(go, Engine::Instance().DontDestroyOnLoadScene());
}

bool Object::IsSceneObject(const Object* obj) {
    if (!obj) return false;
    if (dynamic_cast<const GameObject*>(obj) || dynamic_cast<const Component*>(obj)) return true;
    return obj->IsSceneObjectKind();
}

std::int64_t Object::GetRuntimeMemorySize() const {
    // The object's own record; kinds that carry data (textures, clips, bundles) add theirs.
    return static_cast<std::int64_t>(sizeof(Object) + m_Name.capacity());
}

}  // namespace engine
