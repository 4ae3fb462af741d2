/*
 * Answers clip requests from a table of stored clips or through one asynchronous bundle load per
 * pair, and destroys clips whose reference count has stayed at zero long enough. LoadAnimation
 * queues the callback and starts LoadAnimationAsync, which stores the clip or notes the pair as
 * missing, drops the loading mark and only then calls Answer. Reference records are kept apart
 * from the clips: loading or fetching a clip takes no reference, so users pair IncAnimRefCount
 * with DecAnimRefCount themselves, and CheckAnimRefCount weighs those records against the clock.
 * Callbacks may call back into the manager, so what they could change is copied before they run.
 */
#include "resources/OVAnimationClipManager.h"

#include <exception>
#include <filesystem>

#include "core/GameInterface.h"
#include "core/OVLogManager.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Time.h"
#include "engine/text/Format.h"
#include "resources/OVArchiveManager.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVAssetsRecord.h"
#include "resources/OVBundleFileLoad.h"
#include "resources/OVObjectNameManager.h"

namespace {

// Searches without operator[], which would insert an empty entry; in the table of missing pairs
// the mere presence of an entry has a meaning. The returned pointer holds until that entry is
// erased.
template <class T>
const T* Lookup(const std::map<std::string, std::map<std::string, T>>& table, const std::string& a,
                const std::string& b) {
    auto outer = table.find(a);
    if (outer == table.end()) return nullptr;
    auto inner = outer->second.find(b);
    return inner == outer->second.end() ? nullptr : &inner->second;
}

// Clears a pair's loading mark when its routine goes, unless a newer load took the pair over.
class LoadingMark {
public:
    using Marks = std::map<std::pair<std::string, std::string>, std::uint64_t>;
    LoadingMark(const std::shared_ptr<Marks>& marks, std::pair<std::string, std::string> pair, std::uint64_t id)
        : m_Marks(marks), m_Pair(std::move(pair)), m_Id(id) {}
    ~LoadingMark() {
        auto marks = m_Marks.lock();
        if (!marks) return;
        auto it = marks->find(m_Pair);
        // The number tells loads of one pair apart: if load 5 ends after load 6 has marked the
        // pair, the entry holds 6 and stays.
        if (it != marks->end() && it->second == m_Id) marks->erase(it);
    }
    // A copy would clear the mark on its own destruction, while the load still runs.
    LoadingMark(const LoadingMark&) = delete;
    LoadingMark& operator=(const LoadingMark&) = delete;

private:
    std::weak_ptr<Marks> m_Marks;
    std::pair<std::string, std::string> m_Pair;
    std::uint64_t m_Id;
};

}  // namespace

OVAnimationClipManager& OVAnimationClipManager::Instance() {
    static OVAnimationClipManager s_instance;
    return s_instance;
}

OVAnimationClipManager::OVAnimationClipManager() : m_Loading(std::make_shared<std::map<Pair, std::uint64_t>>()) {}

float OVAnimationClipManager::Now() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }

std::string OVAnimationClipManager::BundleName(const std::string& skeletonName, const std::string& animName) {
    return engine::Format(AnimBundleFormat, skeletonName, animName);
}

void OVAnimationClipManager::LoadAnimation(const std::string& skeletonName, const std::string& animName,
                                           const LoadAnimAction& action) {
    // A clip can still be in the table after the engine object was destroyed; it then counts as
    // absent and is loaded again.
    if (const Clip* clip = Lookup(m_dicAnimClip, skeletonName, animName); clip && *clip && (*clip)->IsAlive()) {
        const Clip stored = *clip;  // the callback may change the table
        if (action) action(stored, skeletonName, animName);
        return;
    }
    if (!IsAnimFileExist(skeletonName, animName)) {
        if (action) action(nullptr, skeletonName, animName);
        return;
    }
    // Queued before the load starts, so the routine finds it however early it finishes. There is
    // no test for duplicates: an action given twice is stored and called twice.
    if (action) m_dicAnimLoadInfo[skeletonName][animName].push_back(action);
    const Pair pair{skeletonName, animName};
    // The emplace tests and marks in one step. With the counter at 4, a first request stores 5 and
    // raises the counter to 5; a second one for the same pair inserts nothing, leaves the counter
    // alone and just waits in the queue.
    if (m_Loading->emplace(pair, m_LoadCounter + 1).second) {
        ++m_LoadCounter;
        // The mark travels as a parameter, so it goes with the routine's frame even when the
        // routine never runs (a host that refuses it) or is stopped with its host.
        std::shared_ptr<void> mark = std::make_shared<LoadingMark>(m_Loading, pair, m_LoadCounter);
        GameInterface::StartRoutine(LoadAnimationAsync(skeletonName, animName, std::move(mark)));
    }
}

// The names are taken by value, because the caller's strings may be gone when the routine resumes
// after its wait.
engine::Routine OVAnimationClipManager::LoadAnimationAsync(std::string skeletonName, std::string animName,
                                                           std::shared_ptr<void> loadingMark) {
    (void)loadingMark;  // held for the routine's lifetime
    const std::string fileName = BundleName(skeletonName, animName);
    OVAssetsRecord::Instance().Log(fileName);
    const std::string path = OVArchiveManager::GetBundlePath(fileName);
    OVBundleFileLoad load;  // a load that cannot start gives no bundle
    co_await load.Run(path);
    engine::AssetBundle* bundle = load.GetBundle();
    if (bundle == nullptr) {
        OVLogManager::Instance().LogError("_LoadAnimationAsync Load File: {0}", path);
        // Noted before the callbacks run, so one that asks again gets null at once instead of
        // starting another load.
        m_dicNotExistAnim[skeletonName][animName] = true;
        m_Loading->erase({skeletonName, animName});
        Answer(skeletonName, animName, nullptr, fileName);
        co_return;
    }
    const std::vector<std::shared_ptr<engine::Asset>> objects = bundle->LoadAllAssets();
    // Only the first object of the bundle is looked at; when it is of another type, the bundle
    // counts as holding no clip.
    Clip clip = objects.empty() ? nullptr : std::dynamic_pointer_cast<engine::AnimationClip>(objects.front());
    // With false the bundle is released but the objects loaded from it stay usable, which the clip
    // handed out below depends on.
    bundle->Unload(false);
    if (!clip) {
        OVLogManager::Instance().LogError("_LoadAnimationAsync no animation clip in: {0}", path);
        m_dicNotExistAnim[skeletonName][animName] = true;
    }
    // Stored before the callbacks run and the load marked over, so a callback that asks again
    // is answered at once instead of waiting for a load that has already finished.
    if (clip) SetAnimClip(skeletonName, animName, clip);
    // With the entry gone, LoadingMark has nothing of this load left to clear when the routine's
    // frame goes.
    m_Loading->erase({skeletonName, animName});
    Answer(skeletonName, animName, clip, fileName);
}

void OVAnimationClipManager::Answer(const std::string& skeletonName, const std::string& animName, const Clip& clip,
                                    const std::string& bundleName) {
    const std::vector<LoadAnimAction>* waiting = Lookup(m_dicAnimLoadInfo, skeletonName, animName);
    if (waiting == nullptr) return;
    // Working on the copy also means that an action removed by an earlier callback of this round
    // is still called once more. The stored list itself is not emptied.
    const std::vector<LoadAnimAction> snapshot = *waiting;  // callbacks may add or remove callbacks
    for (const LoadAnimAction& action : snapshot) {
        try {
            action(clip, skeletonName, animName);
        } catch (const std::exception& e) {
            OVLogManager::Instance().LogError("Load Assets {0} DoAction Exception: {1}", bundleName,
                                              std::string(e.what()));
        } catch (...) {
            OVLogManager::Instance().LogError("Load Assets {0} DoAction Exception: {1}", bundleName,
                                              std::string("unknown exception"));
        }
    }
}

void OVAnimationClipManager::RemoveAnimation(const std::string& skeletonName, const std::string& animName,
                                             const LoadAnimAction& action) {
    auto outer = m_dicAnimLoadInfo.find(skeletonName);
    if (outer == m_dicAnimLoadInfo.end()) return;
    auto inner = outer->second.find(animName);
    if (inner == outer->second.end()) return;
    std::vector<LoadAnimAction>& list = inner->second;
    for (auto it = list.begin(); it != list.end(); ++it) {
        // Only the first match goes, so an action queued twice needs two calls. A load that is
        // already running goes on and still stores its clip.
        if (*it == action) {
            list.erase(it);
            return;
        }
    }
}

OVAnimationClipManager::Clip OVAnimationClipManager::GetAnimClip(const std::string& skeletonName,
                                                                 const std::string& animName) const {
    const Clip* clip = Lookup(m_dicAnimClip, skeletonName, animName);
    return clip && *clip && (*clip)->IsAlive() ? *clip : nullptr;
}

void OVAnimationClipManager::SetAnimClip(const std::string& skeletonName, const std::string& animName,
                                         const Clip& clip) {
    Clip& slot = m_dicAnimClip[skeletonName][animName];
    // A live clip keeps its place; an empty slot or one whose clip was destroyed is filled.
    if (slot && slot->IsAlive()) return;
    slot = clip;
}

void OVAnimationClipManager::IncAnimRefCount(const std::string& skeletonName, const std::string& animName) {
    RefList& list = m_dicAnimRefInfo[skeletonName];
    AnimRefInfo* info = nullptr;
    for (auto& [name, rec] : list)
        if (name == animName) info = rec.get();
    if (info == nullptr) {
        // A record from the pool may carry the values of its last use, hence the Init. It is added
        // at the end of the list, and that position decides the order in which CheckAnimRefCount
        // looks at it.
        std::unique_ptr<AnimRefInfo> rec = m_AnimRefInfoPool.GetObject();
        rec->Init();
        info = rec.get();
        list.emplace_back(animName, std::move(rec));
    }
    ++info->RefCount;
    info->StartTime = Now();
}

void OVAnimationClipManager::DecAnimRefCount(const std::string& skeletonName, const std::string& animName) {
    // A release for a skeleton or clip without a record does nothing; no record is made for it.
    auto outer = m_dicAnimRefInfo.find(skeletonName);
    if (outer == m_dicAnimRefInfo.end()) return;
    for (auto& [name, rec] : outer->second) {
        if (name != animName) continue;
        --rec->RefCount;
        // The idle time runs from this last change, so each further change of the count starts it
        // again.
        rec->StartTime = Now();
        return;
    }
}

bool OVAnimationClipManager::IsAnimFileExist(const std::string& skeletonName, const std::string& animName) const {
    // The presence of the entry decides, not its value. A pair that was never tried therefore
    // answers true, even when its file is not there.
    return Lookup(m_dicNotExistAnim, skeletonName, animName) == nullptr;
}

bool OVAnimationClipManager::CheckAnimExist(const std::string& skeletonName, const std::string& animName) {
    if (skeletonName.empty() || animName.empty()) return false;
    // The first answer is kept, so a file that appears or vanishes later is not noticed. This
    // table is separate from the one of failed loads: a false here does not stop LoadAnimation
    // from trying.
    if (const bool* known = Lookup(m_dicAnimExist, skeletonName, animName)) return *known;
    const std::string path = OVArchiveManager::GetBundlePathWithoutWWW(BundleName(skeletonName, animName));
    std::error_code ec;
    // The error_code overload reports a failed test as false instead of throwing.
    const bool exists = !path.empty() && std::filesystem::is_regular_file(path, ec);
    m_dicAnimExist[skeletonName][animName] = exists;
    return exists;
}

void OVAnimationClipManager::CheckAnimRefCount() {
    const float now = Now();
    const float cacheTime = OVAssetsManager::AnimRefCacheTime;
    for (auto& [skeleton, list] : m_dicAnimRefInfo) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            AnimRefInfo& rec = *it->second;
            // A clip is due once its count is 0 or less and the full cache time has gone by. With
            // a cache time of 60, for example, a count that dropped to 0 at 100 is kept at 159 and
            // released at 160.
            if (rec.RefCount > 0 || now - rec.StartTime < cacheTime) continue;
            if (auto clips = m_dicAnimClip.find(skeleton); clips != m_dicAnimClip.end()) {
                if (auto clip = clips->second.find(it->first); clip != clips->second.end()) {
                    // Taken out of the table before it is destroyed, so the table does not keep a
                    // dead clip; the local pointer keeps the object valid for the call.
                    const Clip gone = std::move(clip->second);
                    clips->second.erase(clip);
                    if (gone) OVObjectNameManager::DestroyImmediate(gone.get(), true);
                }
            }
            // The record goes back to the pool even when no clip was stored for it, and before the
            // erase that removes its list entry.
            m_AnimRefInfoPool.PutObject(std::move(it->second));
            list.erase(it);
            // The erase invalidates the iterator, so the scan of this skeleton ends here. Three
            // idle clips of one skeleton thus take three checks.
            break;
        }
    }
}

bool OVAnimationClipManager::IsLoadingPair(const std::string& skeletonName, const std::string& animName) const {
    return m_Loading->contains({skeletonName, animName});
}

const OVAnimationClipManager::AnimRefInfo* OVAnimationClipManager::GetAnimRefInfo(const std::string& skeletonName,
                                                                                  const std::string& animName) const {
    auto outer = m_dicAnimRefInfo.find(skeletonName);
    if (outer == m_dicAnimRefInfo.end()) return nullptr;
    for (auto& [name, rec] : outer->second)
        if (name == animName) return rec.get();
    return nullptr;
}

// Counts the registered actions, including those that an earlier load has already answered.
std::size_t OVAnimationClipManager::WaitingCount(const std::string& skeletonName, const std::string& animName) const {
    const std::vector<LoadAnimAction>* waiting = Lookup(m_dicAnimLoadInfo, skeletonName, animName);
    return waiting ? waiting->size() : 0;
}
