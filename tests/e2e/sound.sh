#!/usr/bin/env bash
# Sound reaches the mixer: SDL's disk driver writes the mixed output to a file. The background
# music plays from the start; turning Music off silences the loop (nothing else plays then), and
# Sound off keeps the output silent.
source "$(dirname "$0")/common.sh"
start_xvfb
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/audio.raw"

script=$(play_script sound <<'EOF'
wait 1.5
press settingsButton
wait 0.5
press musicButton
wait 4
press soundButton
EOF
)
start_game sound --verbose --seed 3 --data-dir "$WORK/data" --script "$script"
wait_trace '"event":"sound","name":"background","muted":false,"loop":true' 60
wait_trace '"event":"save","key":"Music","value":0' 60
[ -f "$WORK/audio.raw" ] || fail "SDL's disk audio driver wrote no file: $(grep audio "$RUN.err" || true)"
# Output mixed before the toggle may still be on its way to the file.
sleep 0.5
music_off_at=$(stat -c %s "$WORK/audio.raw")
wait_trace '"event":"save","key":"Sound","value":0' 60
sound_off_at=$(stat -c %s "$WORK/audio.raw")
[ "$sound_off_at" -ge $((music_off_at + 200000)) ] ||
    fail "only $((sound_off_at - music_off_at)) bytes of audio between Music off and Sound off"
music_loud=$(tail -c +"$((music_off_at + 1))" "$WORK/audio.raw" | head -c $((sound_off_at - music_off_at)) |
    tr -d '\000' | wc -c)
[ "$music_loud" -eq 0 ] || fail "$music_loud bytes are non-zero with Music off and Sound on"
muted_at=$music_off_at
# Let well over a mixer buffer's worth of muted output reach the file.
tries=0
until [ "$(stat -c %s "$WORK/audio.raw")" -ge $((muted_at + 400000)) ]; do
    game_alive || fail "the game ended while muted"
    [ "$tries" -lt 300 ] || fail "the audio file grew by less than 400000 bytes in 30 s"
    sleep 0.1
    tries=$((tries + 1))
done
stop_game 30
grep -q 'audio: disk' "$RUN.err" || fail "the game did not open SDL's disk audio driver"

size=$(stat -c %s "$WORK/audio.raw")
log "audio file: $size bytes, $muted_at of them before the mute"
# The music starts with the first frame; skip only the driver's first few KB.
[ "$muted_at" -gt 100000 ] || fail "only $muted_at bytes of audio before the mute"
loud=$(head -c "$muted_at" "$WORK/audio.raw" | tail -c +8193 | tr -d '\000' | wc -c)
[ "$loud" -ge $(((muted_at - 8192) / 4)) ] ||
    fail "only $loud of $((muted_at - 8192)) bytes are non-zero while the music plays"
# The newest output, mixed after the mute, is digital silence.
quiet=$(tail -c 150000 "$WORK/audio.raw" | tr -d '\000' | wc -c)
[ "$quiet" -eq 0 ] || fail "$quiet bytes of the last 150000 are non-zero after music and sound were muted"
log "ok"
