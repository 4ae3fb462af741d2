#!/usr/bin/env bash
# Cutscenes in the player through the script API: a timeline built here with camera, effect, UI,
# light, default-actor and audio groups plays, pauses, resumes, fades out and stops; a cutscene
# with an unconfigured group is refused and the next one plays; a second play seeks by whole
# seconds. Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"
source "$here/cutscene/setup.sh" ovgameclient.lua
pack ui/uicsqte.ui '{"format": "ovbundle", "version": 1, "objects": [{"type": "prefab", "name": "uicsqte", "root":
  {"name": "uicsqte", "layer": 5, "components": [{"type": "RectTransform", "fields": {}},
   {"type": "UIPanelConfig", "fields": {"Layer": 900, "m_canvasType": 2}}, {"type": "CanvasGroup", "fields": {}}],
   "children": [{"name": "CSLight", "components": [{"type": "Light", "fields": {"intensity": 2, "range": 4}}]}]}}]}'
pack effect/spark.bundle '{"format": "ovbundle", "version": 1, "objects": [{"type": "prefab", "name": "spark", "root": {"name": "spark"}}]}'
pack actor/prop.bundle '{"format": "ovbundle", "version": 1, "objects": [{"type": "prefab", "name": "prop", "root": {"name": "prop"}}]}'
pack audio/theme.bundle '{"format": "ovbundle", "version": 1, "objects": [{"type": "audio", "name": "theme", "length": 3}]}'
pack timeline/t.bundle '{"format": "ovbundle", "version": 1, "objects": [
  {"type": "timeline", "name": "t", "tracks": [
    {"type": "Group", "name": "Cam", "children": [{"type": "Animation", "name": "camRig", "clips": [{"start": 0, "duration": 5}]}]},
    {"type": "Group", "name": "Fx", "children": [{"type": "Activation", "name": "fxOn", "clips": [{"start": 0.5, "duration": 2}]}]},
    {"type": "Group", "name": "QTE", "children": [{"type": "GameUITrack", "name": "qte",
      "clips": [{"start": 1, "duration": 2.5, "fields": {"Params": "p"}}]}]},
    {"type": "Group", "name": "Lamp", "children": [{"type": "LightControlTrack", "name": "lamp",
      "clips": [{"start": 0, "duration": 5, "fields": {"intensity": 8}}]}]},
    {"type": "Group", "name": "Prop", "children": [{"type": "Activation", "name": "propOn", "clips": [{"start": 0, "duration": 5}]}]},
    {"type": "Group", "name": "Snd", "children": [{"type": "Audio", "name": "music", "clips": [{"start": 0, "duration": 3}]}]}]},
  {"type": "TimelineData", "name": "t_data", "ShowSkip": false, "ShowSkipFrame": false, "TimeToPlayMusic": 2000, "MusicName": "bgm",
   "BindingDatas": [
    {"TrackGroup": "Cam", "ObjectType": 1, "ObjectPath": "cam1", "TrackDatas": [{"TrackName": "camRig", "TrackType": "Animation"}]},
    {"TrackGroup": "Fx", "ObjectType": 2, "ObjectPath": "spark", "ObjectPos": [1, 0, 2],
     "TrackDatas": [{"TrackName": "fxOn", "TrackType": "Activation"}]},
    {"TrackGroup": "QTE", "ObjectType": 9, "ObjectPath": "uicsqte", "TrackDatas": [{"TrackName": "qte", "TrackType": "GameUITrack"}]},
    {"TrackGroup": "Lamp", "ObjectType": 10, "ObjectPath": "CSLight",
     "TrackDatas": [{"TrackName": "lamp", "TrackType": "LightControlTrack"}]},
    {"TrackGroup": "Prop", "ObjectType": 12, "ObjectPath": "prop", "TrackDatas": [{"TrackName": "propOn", "TrackType": "Activation"}]},
    {"TrackGroup": "Snd", "ObjectType": 11, "TrackDatas": [{"TrackName": "music", "TrackType": "Audio", "Assets": "theme"}]}]}]}'
pack timeline/broken.bundle '{"format": "ovbundle", "version": 1, "objects": [
  {"type": "timeline", "name": "broken", "tracks": [{"type": "Group", "name": "Cam"}, {"type": "Group", "name": "X"}]},
  {"type": "TimelineData", "name": "d", "ShowSkip": false, "ShowSkipFrame": false,
   "BindingDatas": [{"TrackGroup": "Cam", "ObjectType": 1, "ObjectPath": "c"}]}]}'

run_player 480
log="$(grep -E "LUA: cs:|config missing|Timeline " "$logfile" | sed 's/^.*: \(INFO\|ERROR\|WARN[A-Z]*\): //; s/^LUA: cs: [0-9]* /LUA: cs: /')"
echo "$log" | grep -v "onGameUIBehaviour" | head -60

line_of() { grep -n -m1 -F -- "$1" <<<"$log" | cut -d: -f1; }
count_of() { grep -c -F -x -- "$1" <<<"$log"; }

grep -q "TrackGroup : X's config missing" <<<"$log" || fail "the unconfigured group was not reported"
played="$(line_of "LUA: cs: onTimelinePlayed t")"
[ -n "$played" ] || fail "the cutscene never played"
[ "$(head -n "$played" <<<"$log" | grep -c -F "LUA: cs: startBindObject false 0 false")" -ge 7 ] ||
  fail "expected one startBindObject per group (1 for broken, 6 for t) before the play"
[ "$(count_of "LUA: cs: onTimelinePlayed t")" -eq 2 ] || fail "expected two plays (the second after the first stop)"
# The QTE dialog's clip lasts 2.5 s: 75 frames at 30 a second, the same text every frame.
qte="$(count_of "LUA: cs: onGameUIBehaviourPlay uicsqte p|2.5")"
[ "$qte" -ge 70 ] || fail "expected the QTE parameters every frame of its clip, got $qte"
! grep -F "onGameUIBehaviourPlay" <<<"$log" | grep -v -F "uicsqte p|2.5" | grep -q . || fail "other QTE parameters"
grep -q -F "LUA: cs: onGameUIBehaviourPause uicsqte" <<<"$log" || fail "the QTE dialog was never hidden"
paused="$(line_of "LUA: cs: onTimelinePaused t")"
resumed="$(line_of "LUA: cs: onTimelineResumed t")"
[ -n "$paused" ] && [ -n "$resumed" ] && [ "$paused" -lt "$resumed" ] || fail "pause and resume missing or out of order"
[ "$(count_of "LUA: cs: playMusic bgm 1 3")" -eq 2 ] || fail "expected the music once per play"
[ "$(count_of "LUA: cs: onTimelineFadingOut")" -eq 2 ] || fail "expected one fading notice per play"
# After the fading notice of the first play: its stop, then the unload.
fading="$(line_of "LUA: cs: onTimelineFadingOut")"
after() { sed -n "$fading,\$p" <<<"$log" | grep -n -m1 -F -- "$1" | cut -d: -f1; }
stopped="$(after "LUA: cs: onTimelineStopped")"
removed="$(after "LUA: cs: removeAll")"
[ -n "$fading" ] && [ -n "$stopped" ] && [ -n "$removed" ] && [ "$stopped" -lt "$removed" ] || fail "fade, stop and unload out of order"
# The fading notice comes a second before the end: about 30 frames of the run (the QTE clip has
# ended by then, so its hidden dialog is told so every frame).
hides="$(sed -n "$fading,$((fading + stopped))p" <<<"$log" | grep -c -F "onGameUIBehaviourPause uicsqte")"
[ "$hides" -ge 27 ] && [ "$hides" -le 32 ] || fail "the fading notice came $hides frames before the stop"
# The second play seeks to second 2 at once: the music (due at 2 s) follows the seek directly.
seek="$(line_of "LUA: cs: seek 2.9")"
[ -n "$seek" ] || fail "the second play did not seek"
next_after_seek="$(sed -n "$((seek + 1)),\$p" <<<"$log" | grep -v "onGameUIBehaviour" | head -1)"
[ "$next_after_seek" = "LUA: cs: playMusic bgm 1 3" ] || fail "the music did not follow the seek: $next_after_seek"
qte_after_seek="$(sed -n "$((seek + 1)),\$p" <<<"$log" | grep -c -F "onGameUIBehaviourPlay uicsqte p|2.5")"
[ "$qte_after_seek" -le 45 ] || fail "the seek did not skip ahead: $qte_after_seek QTE frames after it"
echo "ovplayer cutscene tests passed"
