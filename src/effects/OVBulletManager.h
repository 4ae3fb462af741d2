#pragma once
// Bullets: the table from the scripts' unique id to the live bullet, and a pool of at most 20
// idle ones (not filled in advance). The main loop runs the step once per frame, before the
// scene and effect steps.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/OVObjectManager.h"
#include "effects/OVBullet.h"

class OVBulletManager {
public:
    static constexpr int PoolSize = 20;

    static OVBulletManager& Instance();
    // Every live bullet's step, in id order. The table may change under a step (the scripts
    // remove bullets from inside "OVBulletManager.removeBullet"); a bullet gone by its turn is
    // skipped.
    void Update();

    // A bullet registered under the id; an id already registered logs
    // "AddBullet error : key {0} repeat" and gives null (the first bullet untouched).
    OVBullet* AddBullet(std::uint32_t uniqueID);
    OVBullet* FindBullet(std::uint32_t uniqueID) const;
    // Resets the bullet and gives it back to the pool; an unknown id does nothing.
    void RemoveBullet(std::uint32_t uniqueID);
    void DestroyBullet(std::uint32_t uniqueID) { RemoveBullet(uniqueID); }
    void RemoveAll();
    int Count() const { return static_cast<int>(m_Bullets.size()); }
    int IdleCount() const { return m_BulletsManager.Count(); }

private:
    OVObjectManager<OVBullet> m_BulletsManager{PoolSize, false};
    std::map<std::uint32_t, std::unique_ptr<OVBullet>> m_Bullets;
    OVBullet* m_Updating = nullptr;
    std::unique_ptr<OVBullet> m_Removed;
};
