-- The fight: a tap on the monster makes the local player cast skill 11 at it. The skill's rows
-- say what plays: the caster's "attack" clip and skill effect 301, then on the target the "hurt"
-- clip and hit effect 302 (the effects are in gameconfig/oveffect.cfg). The hit takes the
-- monster's last hit points, so it dies; its drop lands beside it and flies to the player once
-- the player stands close.

local story = require("demo.story")
local yard = require("demo.yard")

local combat = {}

combat.SkillId = 11
combat.SkillEffect, combat.HitEffect = 301, 302
combat.DropItem = 2001          -- the item the monster leaves
combat.MonsterHP = 120
combat.dropId = nil
combat.phase = "peace"

function combat.init()
    -- At most this many skill effects live at once (the client plays none above it).
    CS_SetMaxSkillEffectCount(8)
    -- skill, normal attack, no move, centre on the target, clip "attack", no caster effects,
    -- skill effect 301 at once, turn to the target, effects shown, speeds 1.
    CS_RefreshSkillCsvByEventSkill(combat.SkillId, false, 0, 0, "attack", 0, 0, combat.SkillEffect, 0, true, false,
                                   false, nil, true, false, 1, 1, 0, nil, false)
    -- The hit: at the clip's hit point, the target plays "hurt" every time (rate 100) under
    -- hit effect 302.
    CS_RefreshSkillCsvByEventHurt(combat.SkillId, true, "attack", "hurt", 100, 0, combat.HitEffect, 0,
                                  combat.SkillEffect, 0, true, 1, 1, 0, nil)
    CS_RefreshSkillCsvByEventDead(combat.SkillId, 0, 0, 0, 0, true)
end

-- OVGameManager.onGameWorldClick: the player tapped the world; id is the actor hit (0: none).
function combat.onWorldClick(id, x, y, z)
    if id ~= yard.MonsterId or combat.phase ~= "peace" then return end
    local monster, player = yard.monster, yard.player
    local mx, _, mz = story.where(monster)
    story.tell("tap", "the player tapped the monster %d at %s and casts skill %d", id, story.point(x, y, z),
               combat.SkillId)
    combat.phase = "casting"
    player:PushSkillNormalEvent(combat.SkillId, 0, id, mx, mz, 0, 1, 1, false)
    -- The server's answer to the cast: the hit, 0.3 s in, leaves the monster no hit points.
    monster:PushHurtEvent(yard.PlayerId, combat.SkillId, id, combat.MonsterHP, 1, 0, 1, true, 0, 0, 0, false, 0.3,
                          true, 0, false, nil, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
end

-- OVSkillManager.postProcessHurtEvent: the hurt has been shown on the target.
function combat.onHurt(target, value, curHP)
    if target ~= yard.MonsterId or combat.phase ~= "casting" then return end
    local monster = yard.monster
    story.tell("hurt", "the monster took %d damage (%d left): playing %s, the player %s", value, curHP,
               monster:IsPlayingAnimation("hurt") and "hurt" or "no hurt clip",
               yard.player:IsPlayingSkillAction() and "in its attack" or "idle")
    -- The live effects go to the log ("DumpCurrentEffect ..."): the skill's 301 and the hit's 302.
    CS_DumpCurrentEffect()
    if curHP <= 0 then
        monster:PushDeadEvent(yard.PlayerId, combat.SkillId, "")
        combat.phase = "dying"
    end
end

function combat.update()
    if combat.phase == "dying" and yard.monster:IsPlayingAnimation("dead") then
        local x, y, z = story.where(yard.monster)
        -- The drop: the monster's item, model "drop/coin.bundle", thrown half a unit aside, lying
        -- 10 s at most; it flies to its owner, the local player, once the player is within 3.
        local dx, dz = x + 0.5, z - 0.5
        combat.dropId = CS_AddDrop(yard.PlayerId, 1, "drop/coin.bundle", 1, 1, x, z, dx, dz, 0, 10, "", 0, 1, 0.5, 3,
                                   "flyin", "flyout", "flyout", "stay")
        story.tell("died", "the monster died at %s, drop %d landed at %s", story.point(x, y, z), combat.DropItem,
                   story.point(dx, CS_GetTerrainY(dx, dz), dz))
        combat.phase = "dead"
    elseif combat.phase == "removing" and not CS_FindPath(yard.MonsterId, 9, 9) then
        -- The actor leaves once its own step is over: then the actor manager knows no 201 (a
        -- path is asked for an actor by its id). Its handle is dropped: a removed actor's
        -- object goes back to its pool and a handle kept would drive the pooled object.
        yard.monster = nil
        story.tell("removed", "the monster's body faded out and it is gone from the yard")
        combat.phase = "over"
        combat.removed = true
    end
end

-- OVActorManager.destroyActor: the dead monster has faded out; the scripts remove it.
function combat.onDestroyActor(id)
    if id ~= yard.MonsterId then return end
    CS_RemoveActor(id)
    combat.phase = "removing"
end

-- OVDropManager.onItemPicked: the drop reached its owner.
function combat.onItemPicked(dropId)
    if dropId ~= combat.dropId then return end
    local x, y, z = story.where(yard.player)
    story.tell("picked", "the player picked up drop %d at %s", combat.DropItem, story.point(x, y, z))
    combat.picked = true
end

function combat.over() return combat.removed and combat.picked end

return combat
