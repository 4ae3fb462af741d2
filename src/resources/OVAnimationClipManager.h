#pragma once
// Animation clips loaded on demand, one bundle "anim/<skeleton>_<clip>.bundle" per clip, shared
// by every model with that skeleton. Clips are kept by skeleton name and clip name (exactly as
// passed, never normalised), handed to the requesters waiting for them, counted by reference,
// and destroyed AnimRefCacheTime (real time) after their count dropped to 0, at most one clip per
// skeleton per release check, in the order the references were first taken. A clip that is never
// referenced stays loaded.
//
// Waiting requesters stay registered after a load: a later load of the same pair calls them
// again, until their owners remove them. One load runs per pair at a time; a request made while
// it runs joins it. A pair whose bundle is missing (or holds no clip) is remembered as missing:
// its waiting requesters are answered with no clip once, and later requests are answered with no
// clip at once instead of loading and logging again. Callbacks run from the loading routine are
// guarded: one that throws is logged and the others still run.
//
// OVAssetsManager exposes these operations under its own name; its per-frame step runs the
// release check. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/OVObjectManager.h"
#include "engine/assets/AnimationClip.h"
#include "engine/core/Delegate.h"
#include "engine/core/Routine.h"

class OVAnimationClipManager {
public:
    static constexpr const char* AnimBundleFormat = "anim/{0}_{1}.bundle";

    struct AnimRefInfo {
        std::int32_t RefCount = 0;
        float StartTime = 0;  // real time since start-up of the last change
        void Init() {
            RefCount = 0;
            StartTime = 0;
        }
    };

    using Clip = std::shared_ptr<engine::AnimationClip>;
    // (the clip or null, skeleton name, clip name)
    using LoadAnimAction =
        engine::Delegate<void(const Clip& clip, const std::string& skeletonName, const std::string& animName)>;

    static OVAnimationClipManager& Instance();

    // A stored clip answers inside the call; a pair known to be missing answers null inside the
    // call. Otherwise the action waits for the pair's load (started unless one runs).
    void LoadAnimation(const std::string& skeletonName, const std::string& animName, const LoadAnimAction& action);
    void RemoveAnimation(const std::string& skeletonName, const std::string& animName, const LoadAnimAction& action);
    Clip GetAnimClip(const std::string& skeletonName, const std::string& animName) const;
    // A stored clip is never replaced.
    void SetAnimClip(const std::string& skeletonName, const std::string& animName, const Clip& clip);
    void IncAnimRefCount(const std::string& skeletonName, const std::string& animName);
    void DecAnimRefCount(const std::string& skeletonName, const std::string& animName);
    // False only for a pair remembered as missing.
    bool IsAnimFileExist(const std::string& skeletonName, const std::string& animName) const;
    // Whether the pair's bundle file exists, tested once per pair and remembered for the process.
    bool CheckAnimExist(const std::string& skeletonName, const std::string& animName);
    // Destroys, per skeleton, the first clip idle for AnimRefCacheTime.
    void CheckAnimRefCount();

    // For tests and diagnostics.
    bool IsLoadingPair(const std::string& skeletonName, const std::string& animName) const;
    const AnimRefInfo* GetAnimRefInfo(const std::string& skeletonName, const std::string& animName) const;
    std::size_t WaitingCount(const std::string& skeletonName, const std::string& animName) const;
    int IdleRefRecords() const { return m_AnimRefInfoPool.Count(); }

    static std::string BundleName(const std::string& skeletonName, const std::string& animName);

private:
    OVAnimationClipManager();
    using Pair = std::pair<std::string, std::string>;
    engine::Routine LoadAnimationAsync(std::string skeletonName, std::string animName,
                                       std::shared_ptr<void> loadingMark);
    void Answer(const std::string& skeletonName, const std::string& animName, const Clip& clip,
                const std::string& bundleName);
    static float Now();

    template <class T>
    using Table = std::map<std::string, std::map<std::string, T>>;
    // Reference records of one skeleton, in the order they were made.
    using RefList = std::vector<std::pair<std::string, std::unique_ptr<AnimRefInfo>>>;

    Table<Clip> m_dicAnimClip;
    Table<std::vector<LoadAnimAction>> m_dicAnimLoadInfo;
    std::map<std::string, RefList> m_dicAnimRefInfo;
    OVObjectManager<AnimRefInfo> m_AnimRefInfoPool{100, false};
    Table<bool> m_dicNotExistAnim;
    Table<bool> m_dicAnimExist;
    // Pairs whose load runs; shared with the routines so a routine stopped with its host still
    // clears its mark, and never touches a manager that is gone.
    std::shared_ptr<std::map<Pair, std::uint64_t>> m_Loading;
    std::uint64_t m_LoadCounter = 0;
};
