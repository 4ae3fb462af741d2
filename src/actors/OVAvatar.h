#pragma once
// The avatar parts combined onto an actor's model. Parts and their loads come with the avatar's
// own work; until then an avatar holds the part files it is given and is never loading.

#include <cstdint>
#include <map>
#include <string>

class OVActorBase;

class OVAvatar {
public:
    enum class OVAvatarPartType : std::int32_t { Weapon = 0, Armour = 1, Hair = 2, Face = 3, Ornament = 4, Back = 5, LWeapon = 6, Carry = 7 };

    void SetPlayer(OVActorBase* actor) { m_Player = actor; }
    OVActorBase* Player() const { return m_Player; }
    void Init() {}
    void Reset() {}
    void Release() {
        m_Files.clear();
        m_Player = nullptr;
    }
    void Update() {}
    bool IsLoading() const { return false; }
    void ChangeAvatar(OVAvatarPartType type, const std::string& file, float scale) { m_Files[type] = {file, scale}; }
    void SetAvatarBackupModel(OVAvatarPartType type, const std::string& file) { m_Backups[type] = file; }
    void SetAvatarVisible(OVAvatarPartType type, bool visible) { m_Visible[type] = visible; }

private:
    struct Part {
        std::string file;
        float scale = 1;
    };
    OVActorBase* m_Player = nullptr;
    std::map<OVAvatarPartType, Part> m_Files;
    std::map<OVAvatarPartType, std::string> m_Backups;
    std::map<OVAvatarPartType, bool> m_Visible;
};
