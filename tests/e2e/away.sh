#!/usr/bin/env bash
# Hidden (minimised) the game stands still: the pause shows in the trace, it uses next to no CPU
# and the sound device goes quiet; shown again it resumes, and the music with it.
source "$(dirname "$0")/common.sh"
start_xvfb
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/audio.raw"

# CPU seconds (user + system, in clock ticks) the game has used so far.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$GAME_PID/stat"; }
audio_bytes() { stat -c %s "$WORK/audio.raw"; }
# wait_audio BYTES: until the audio file has grown to BYTES.
wait_audio() {
    local tries=0
    until [ "$(audio_bytes)" -ge "$1" ]; do
        game_alive || fail "the game ended"
        [ "$tries" -lt 300 ] || fail "the audio file did not reach $1 bytes in 30 s"
        sleep 0.1
        tries=$((tries + 1))
    done
}
# nonzero FROM TO: non-zero bytes of the audio file between those offsets.
nonzero() { tail -c +"$(($1 + 1))" "$WORK/audio.raw" | head -c "$(($2 - $1))" | tr -d '\000' | wc -c; }

script=$(play_script away </dev/null)
start_game away --seed 3 --data-dir "$WORK/data" --script "$script"
win=$(game_window)
wait_trace '"name":"PlayPanel","active":true' 60
[ -f "$WORK/audio.raw" ] || fail "SDL's disk audio driver wrote no file"
TICK_HZ=$(getconf CLK_TCK)
SECONDS_MEASURED=3

shown_start=$(cpu_ticks)
sleep $SECONDS_MEASURED
shown=$(($(cpu_ticks) - shown_start))

xdotool windowunmap "$win"
wait_trace '"event":"pause","paused":true' 30
# Output already mixed before the pause may still be on its way to the file.
sleep 0.5
hidden_audio=$(audio_bytes)
hidden_start=$(cpu_ticks)
sleep $SECONDS_MEASURED
hidden=$(($(cpu_ticks) - hidden_start))
wait_audio $((hidden_audio + 200000))
quiet_end=$(audio_bytes)
log "CPU ticks in $SECONDS_MEASURED s: $shown shown, $hidden hidden ($TICK_HZ a second)"
# Waking ten times a second to look for events costs a few ticks at most; drawing costs a core.
[ "$hidden" -le $((TICK_HZ * SECONDS_MEASURED / 10)) ] ||
    fail "hidden, the game used $hidden CPU ticks in $SECONDS_MEASURED s (shown: $shown)"
loud=$(nonzero "$hidden_audio" "$quiet_end")
[ "$loud" -eq 0 ] || fail "$loud non-zero audio bytes while hidden"

# Hiding took the focus; a window manager hands it back on restore, here xdotool does.
xdotool windowmap "$win"
xdotool windowfocus "$win"
wait_trace '"event":"pause","paused":false' 30
sleep 0.5
resumed_audio=$(audio_bytes)
wait_audio $((resumed_audio + 200000))
[ "$(nonzero "$resumed_audio" $((resumed_audio + 200000)))" -gt 50000 ] ||
    fail "the music did not come back after the window was shown again"
stop_game 30
log "ok"
