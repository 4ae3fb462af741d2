#pragma once
// The system logic behind the scripts' system API, with two small jobs.
//
// It hands the device's voice messages to the scripts: the native message entry
// posts them on the deferred event queue with the whole native text ("name;f1;f2;f3"),
// and the listener turns Voice into "OVGameManager.onVoiceEvent"(code, text, text) and
// VoiceVolume into "OVGameManager.onVoiceVolume"(volume) in the next main-loop frame.
//
// And it answers the scripts' questions about the names of avatar part models and of
// player animations by listing the application's data folder, where those files exist
// only when the game runs from its authoring project (elsewhere every answer is empty).
// A folder's list is read on its first use and kept for the life of the process; a
// folder that does not exist is looked for again on every call. Names within one
// folder are listed in ordinal name order (files first, then subfolders), so an index
// means the same file on every file system. Main thread only.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/EventHandler.h"
#include "engine/core/Delegate.h"

class OVSimpleLogic {
public:
    // The file extension of the engine's object-template files, which the part lists are
    // made of.
    static constexpr const char* ObjectTemplateExtension = ".prefab";
    static constexpr const char* AnimationExtension = ".anim";
    static constexpr const char* PlayerAnimPath = "/Actor/player/{0}/anim";
    static constexpr int PartCount = 7;
    static const std::array<const char*, PartCount> PartPath;

    // Convert recognised voice text from simplified to traditional Chinese before it reaches
    // the scripts; set by the scripts.
    static bool ms_bIsVoiceChs2Cht;

    static OVSimpleLogic& Instance();

    // Adds the listener to the deferred event queue; once, however often it is called.
    void Init();
    // Acts on Voice and VoiceVolume, ignores every other event type.
    void OnEvent(const EventData& eventData);

    // The model name at index (counted from 1) in the folder of part 0 to 6; "" for a part
    // outside that range, an index outside the list or a missing folder.
    std::string GetAvatarPartName(int part, int index);
    // The animation name at index (counted from 1) of the player model; "" likewise, and for
    // a player name that could leave the player folder.
    std::string GetPlayerAnimName(const std::string& playerName, int index);

private:
    OVSimpleLogic() = default;

    // The list of a folder under the data folder, nullptr when the folder does not exist.
    static const std::vector<std::string>* ListNames(std::map<std::string, std::vector<std::string>>& cache,
                                                     const std::string& key, const std::string& folder,
                                                     const char* extension);
    static std::string At(const std::vector<std::string>& names, int index);

    bool m_Subscribed = false;
    engine::Delegate<void(const EventData&)> m_Listener;
    std::map<std::string, std::vector<std::string>> partNameDic;
    std::map<std::string, std::vector<std::string>> playerAnimDic;
};
