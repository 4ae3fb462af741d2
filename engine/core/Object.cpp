#include "engine/core/Object.h"

#include <memory>
#include <mutex>
#include <new>

#include "engine/core/Engine.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {
int g_NextInstanceId = 0;

// Room for the shared liveness flags (with their counts), handed out side by side: the flags of
// objects made one after another (an actor's objects and components) share a few lines of memory,
// so a frame that asks the handles of one actor reads those few lines rather than one line next to
// every object. Slots are reused last freed first and never given back; flags may be made and
// dropped on any thread.
template <std::size_t Size, std::size_t Align>
class LifeSlots {
public:
    static LifeSlots& Instance() {
        // Never destroyed: handles held by static objects may drop their flags after it at exit.
        static auto* s_slots = new LifeSlots();
        return *s_slots;
    }
    void* Take() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Free) Grow();
        Slot* s = m_Free;
        m_Free = s->next;
        return s;
    }
    void Give(void* p) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Slot* s = static_cast<Slot*>(p);
        s->next = m_Free;
        m_Free = s;
    }

private:
    // A free slot holds the link to the next one, so it is aligned for a pointer at least.
    union alignas(Align > alignof(void*) ? Align : alignof(void*)) Slot {
        Slot* next;
        unsigned char bytes[Size];
    };
    static constexpr std::size_t kPerBlock = 1024;
    void Grow() {
        // Handed out in address order.
        Slot* block = static_cast<Slot*>(::operator new(sizeof(Slot) * kPerBlock, std::align_val_t{alignof(Slot)}));
        for (std::size_t i = kPerBlock; i-- > 0;) {
            block[i].next = m_Free;
            m_Free = &block[i];
        }
    }
    std::mutex m_Mutex;
    Slot* m_Free = nullptr;
};

}  // namespace

Object::Object(std::string name)
    : m_InstanceId(++g_NextInstanceId),
      m_Life(new (LifeSlots<sizeof(Life), alignof(Life)>::Instance().Take()) Life) {
    SetName(std::move(name));
}

void Object::LifeHandle::Release(Life* life) {
    life->~Life();
    LifeSlots<sizeof(Life), alignof(Life)>::Instance().Give(life);
}

const std::string& Object::NoName() {
    static const std::string s_none;
    return s_none;
}

void Object::SetName(std::string name) {
    if (name.empty())
        m_Name.reset();
    else if (m_Name)
        *m_Name = std::move(name);
    else
        m_Name = std::make_unique<std::string>(std::move(name));
}

Object::~Object() { MarkDead(); }

void Object::DestroyNow() { MarkDead(); }

bool Object::ReleaseDeferred() { return Engine::Instance().m_DispatchDepth > 0; }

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
    return static_cast<std::int64_t>(sizeof(Object) + (m_Name ? sizeof(std::string) + m_Name->capacity() : 0));
}

}  // namespace engine
