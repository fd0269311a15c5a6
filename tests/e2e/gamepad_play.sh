#!/usr/bin/env bash
# A player with a gamepad and nothing else: a virtual pad the window attaches through SDL's own
# joystick layer, its buttons reaching the game as controller events, plays from the consent
# screen through the first levels, opens and closes settings with Start and B, and quits with B
# and A on the quit question.
# Called as: gamepad_play.sh GAME_BINARY PNG_PROBE GAMEPAD_SCRIPT_BINARY
source "$(dirname "$0")/common.sh"
PAD_SCRIPT=${3:?usage: $0 ROLLPAINT_BINARY PNG_PROBE GAMEPAD_SCRIPT}
LEVELS=${E2E_PAD_LEVELS:-5}
start_xvfb

"$PAD_SCRIPT" "$LEVELS" >"$WORK/pad.script" || fail "gamepad_script could not write the script"
start_game pad --seed 5 --data-dir "$WORK/data" --script "$WORK/pad.script"
win=$(game_window)
# SDL hands controller events only to a program whose window has the keyboard focus; with no
# window manager the focus follows the pointer, so the pointer stays in the window.
xdotool mousemove --window "$win" 20 20
wait_exit 280
[ "$GAME_RC" -eq 0 ] || fail "the game exited with code $GAME_RC"

grep -qF '"event":"log"' "$RUN.trace" && fail "the run logged an error: $(grep -m1 -F '"event":"log"' "$RUN.trace")"
grep -qF '"key":"PrivacyPolicyOnStart","value":1' "$RUN.trace" || fail "A did not accept the consent screen"
[ "$(trace_count '"name":"SettingsPanel","active":true')" -eq 1 ] || fail "Start did not open settings once"
grep -qF '"name":"SettingsPanel","active":false' "$RUN.trace" || fail "B did not close settings"
for level in $(seq 1 "$LEVELS"); do
    grep -qF "\"event\":\"win\",\"level\":$level" "$RUN.trace" || fail "level $level was not won with the d-pad"
done
grep -qF "\"event\":\"board\",\"level\":$((LEVELS + 1))" "$RUN.trace" || fail "A on the last win panel did not start level $((LEVELS + 1))"
[ "$(trace_count '"name":"QuitPanel","active":true')" -eq 2 ] || fail "B on the board did not ask to quit twice"
log "ok: $LEVELS levels won with the gamepad alone, then quit with it"
