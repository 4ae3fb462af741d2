-- Start script of the avatar run: three skeletons dressed through the actor methods (one in
-- armour, hair, sword and a plain back part; one in a cape whose bone no model has; one whose
-- hair bundle is missing). At frame 60 the dressed one gets a float override, a red armour dye
-- and the outline is switched off; at frame 70 the override is cleared. Answers are printed
-- as "life:" lines.

OVGameClient = {}

local function show(name, ...)
    local out = {}
    for i = 1, select('#', ...) do out[#out + 1] = tostring(select(i, ...)) end
    print("life: " .. name .. " " .. table.concat(out, ","))
end

local Weapon, Armour, Hair, Back = 0, 1, 2, 5
local actors = {}

local function dress(key, id, x, parts)
    local h = CS_AddActor(id, 1, 0)
    h:SetModelFile("actor/skel.bundle")
    h:SetPos(x, 0)
    for _, p in ipairs(parts) do h:ChangeAvatar(p[1], p[2], 1) end
    actors[key] = h
end

function OVGameClient.init()
    dress("dressed", 200, 0, {{Armour, "avatar/armour.bundle"}, {Hair, "avatar/hair.bundle"},
                              {Weapon, "avatar/sword.bundle"}, {Back, "avatar/plainback.bundle"}})
    dress("caped", 201, 3, {{Armour, "avatar/cape.bundle"}})
    dress("bald", 202, 6, {{Armour, "avatar/armour.bundle"}, {Hair, "avatar/nohair.bundle"}})
end

function OVGameClient.update(gameTime)
    local f = CS_GetFrameCount()
    local a = actors
    if f == 60 then
        show("loaded", a.dressed:IsActorLoaded(), a.caped:IsActorLoaded(), a.bald:IsActorLoaded())
        a.dressed:SetMaterialFloat("_Gloss", 0.9)
        a.dressed:ChangeAvatarColor(Armour, 1, "FF0000FF")
        a.dressed:ChangeAvatarColor(Armour, 0, "00FF00FF")
        a.dressed:ChangeAvatarColor(Armour, 4, "00FF00FF")
        CS_SetActorOutlienOpen(false)
    elseif f == 70 then
        a.dressed:ClearMaterialFloat("_Gloss")
    end
end

function OVGameClient.onAppQuit(gameTime) end

OVGameManager = {}
function OVGameManager.onApplicationPause(paused) end
function OVGameManager.onEventFromSdk(text) end
