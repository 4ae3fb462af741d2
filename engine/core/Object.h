#pragma once
// The root of every engine object: an instance id, a name and a liveness flag
// that weak handles (Ref) read, so a handle never touches a destroyed object.

#include <memory>
#include <string>

namespace engine {

class Object {
public:
    // Shared with every Ref to this object; outlives the object itself.
    struct Life {
        bool alive = true;
    };

    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return m_InstanceId; }
    const std::string& GetName() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    bool IsAlive() const { return m_Life->alive; }
    const std::shared_ptr<const Life>& LifeToken() const { return m_Token; }

    // Deferred to the end of the current frame (or of the next frame when no frame runs).
    static void Destroy(Object* obj);
    // Deferred until game time has advanced by delaySeconds, then processed at the end of that frame.
    static void Destroy(Object* obj, float delaySeconds);
    // At once: OnDisable, OnDestroy, then the object reads as gone.
    static void DestroyImmediate(Object* obj);
    // A root GameObject (or a component on one) survives SceneManager::LoadScene.
    static void DontDestroyOnLoad(Object* obj);

protected:
    explicit Object(std::string name = {});
    // What DestroyImmediate does for this kind of object. Plain objects (assets) only stop being alive;
    // their owner releases the memory.
    virtual void DestroyNow();
    void MarkDead() { m_Life->alive = false; }

private:
    int m_InstanceId;
    std::string m_Name;
    std::shared_ptr<Life> m_Life;
    std::shared_ptr<const Life> m_Token;
};

}  // namespace engine
