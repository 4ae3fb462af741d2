#pragma once
// The root of every engine object: an instance id, a name and a liveness flag
// that weak handles (Ref) read, so a handle never touches a destroyed object.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace engine {

class Object {
public:
    // Shared with every Ref to this object; outlives the object itself. Eight bytes, handed out
    // side by side, so that the flags of one actor's objects fill a line or two.
    struct Life {
        std::atomic<std::uint32_t> holders{1};
        bool alive = true;
    };
    // A counted hold on a Life (the object holds one; every Ref one more). Copies may be made and
    // dropped on any thread; the last one gives the flag back.
    class LifeHandle {
    public:
        LifeHandle() = default;
        LifeHandle(std::nullptr_t) {}
        LifeHandle(const LifeHandle& other) : m_Life(other.m_Life) { Hold(); }
        LifeHandle(LifeHandle&& other) noexcept : m_Life(other.m_Life) { other.m_Life = nullptr; }
        LifeHandle& operator=(const LifeHandle& other) {
            if (m_Life != other.m_Life) {
                LifeHandle copy(other);
                Swap(copy);
            }
            return *this;
        }
        LifeHandle& operator=(LifeHandle&& other) noexcept {
            LifeHandle moved(std::move(other));
            Swap(moved);
            return *this;
        }
        ~LifeHandle() { reset(); }
        void reset() {
            if (m_Life && m_Life->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) Release(m_Life);
            m_Life = nullptr;
        }
        explicit operator bool() const { return m_Life != nullptr; }
        const Life* operator->() const { return m_Life; }

    private:
        friend class Object;
        explicit LifeHandle(Life* life) : m_Life(life) {}
        void Hold() const {
            if (m_Life) m_Life->holders.fetch_add(1, std::memory_order_relaxed);
        }
        void Swap(LifeHandle& other) noexcept { std::swap(m_Life, other.m_Life); }
        static void Release(Life* life);

        Life* m_Life = nullptr;
    };

    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return m_InstanceId; }
    const std::string& GetName() const { return m_Name ? *m_Name : NoName(); }
    void SetName(std::string name);
    // Read from the object itself (the same flag the handles share), so that asking a live object
    // touches no other memory.
    bool IsAlive() const { return m_Alive; }
    LifeHandle LifeToken() const { return m_Life; }

    // Deferred to the end of the current frame (or of the next frame when no frame runs).
    static void Destroy(Object* obj);
    // Deferred until game time has advanced by delaySeconds, then processed at the end of that frame.
    static void Destroy(Object* obj, float delaySeconds);
    // At once: OnDisable, OnDestroy, then the object reads as gone. An asset loaded from a bundle is
    // refused (logged) unless allowDestroyingAssets is true; the one-argument form does not allow it.
    static void DestroyImmediate(Object* obj);
    static void DestroyImmediate(Object* obj, bool allowDestroyingAssets);
    // A root GameObject (or a component on one) survives SceneManager::LoadScene.
    static void DontDestroyOnLoad(Object* obj);

    // Objects that can be placed in the scene graph: game objects, their components, and object
    // trees loaded from bundles (prefabs), which Instantiate turns into game objects. Textures,
    // materials, clips, shaders and the other plain assets are not. False for null.
    static bool IsSceneObject(const Object* obj);

    // True while the engine is running component code (a frame, a dispatch): the memory of an object
    // destroyed meanwhile is kept until that returns, so a raw pointer to it stays readable and
    // IsAlive tells whether it still counts.
    static bool ReleaseDeferred();

    // Bytes this object takes at run time, as the profiler reports them.
    virtual std::int64_t GetRuntimeMemorySize() const;

    // Loaded from an asset bundle (as against made at run time): destroying it needs permission.
    bool IsPersistent() const { return m_Persistent; }

protected:
    explicit Object(std::string name = {});
    // What DestroyImmediate does for this kind of object. Plain objects (assets) only stop being alive;
    // their owner releases the memory.
    virtual void DestroyNow();
    void MarkDead() {
        m_Alive = false;
        m_Life.m_Life->alive = false;
    }
    void SetPersistent(bool persistent) { m_Persistent = persistent; }
    // Kinds of plain object that still count as scene objects (prefabs) answer true.
    virtual bool IsSceneObjectKind() const { return false; }

private:
    static const std::string& NoName();

    // Every engine object starts with these, so they are kept small: the fields of the kind of
    // object that follow them then share its first line of memory, which asking IsAlive or calling
    // a virtual reads anyway. The name, seldom read in a frame, is kept apart (none when empty).
    int m_InstanceId;
    bool m_Alive = true;  // always equal to m_Life->alive while the object exists
    bool m_Persistent = false;
    std::unique_ptr<std::string> m_Name;
    LifeHandle m_Life;
};

}  // namespace engine
