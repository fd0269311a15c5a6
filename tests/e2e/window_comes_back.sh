#!/usr/bin/env bash
# The window comes back at its saved size and place, on a 1024x768 screen: the first start fits a
# 9:16 window whole on it; moved and resized through X, then quit with Escape and Enter, it opens
# there again; quit in fullscreen, it starts in fullscreen; --windowed wins over the file for a
# run; F11 out of fullscreen brings the window's own size back; a damaged file costs one log line
# and the first start's window.
source "$(dirname "$0")/common.sh"
require xwininfo
start_xvfb 1024x768
PLACE="$XDG_CONFIG_HOME/rollpaint/window.conf"

# geometry: "X Y WIDTH HEIGHT" of the game's window as the X server has it.
geometry() {
    xwininfo -id "$win" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x, y, w, h}'
}

# play NAME OPTIONS...: the game on its own data; its window in $win, the pointer (and so the
# keyboard, with no window manager) in it.
play() {
    start_game "$@" --data-dir "$WORK/data"
    win=$(game_window)
    xdotool mousemove --window "$win" 20 20
}

# expect_geometry "X Y W H" WHY: waits a little for the X server to show it, then fails.
expect_geometry() {
    for _ in $(seq 50); do
        [ "$(geometry)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the window is at $(geometry), not $1: $2"
}

# 1. No file yet: fitted whole to the screen, 9:16.
play first
read -r x y w h < <(geometry)
log "first window: ${w}x$h at $x,$y"
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1024 ] && [ $((y + h)) -le 768 ] ||
    fail "the first window (${w}x$h at $x,$y) is not whole on the 1024x768 screen"
[ "$h" -ge 700 ] && [ $((w * 16 / 9)) -ge $((h - 2)) ] && [ $((w * 16 / 9)) -le "$h" ] ||
    fail "the first window (${w}x$h) is not a screen-high 9:16 window"
fitted="$x $y $w $h"

# 2. Moved and resized, then quit the way a player does: Enter accepts the consent screen,
# Escape on the main screen asks, Enter answers yes.
xdotool windowsize "$win" 360 640 windowmove "$win" 120 40
expect_geometry "120 40 360 640" "xdotool moved and resized it"
xdotool key Return
wait_trace '"key":"PrivacyPolicyOnStart","value":1' 30
xdotool key Escape
wait_trace '"name":"QuitPanel","active":true' 30
xdotool key Return
wait_exit 30
[ "$GAME_RC" -eq 0 ] || fail "quitting exited with code $GAME_RC"

# 3. It comes back there; F11, then the game is stopped in fullscreen.
play second
expect_geometry "120 40 360 640" "the second start did not come back where the first was left"
xdotool key F11
sleep 2  # nothing outside the game shows the switch here; a frame or two makes it
stop_game 10
grep -qx 'fullscreen=1' "$PLACE" || fail "quit in fullscreen, the file says: $(cat "$PLACE")"

# 4. It starts in fullscreen: with no window manager here the X window keeps its size, but the
# game draws the whole screen.
play third --screenshot "$WORK/third.png"
stop_game 10
[ "$("$PROBE" size "$WORK/third.png")" = "1024 768" ] ||
    fail "the third start drew $("$PROBE" size "$WORK/third.png"), not the 1024x768 screen"

# 5. --windowed wins over the file, and the window's own place comes back with it.
play fourth --windowed --screenshot "$WORK/fourth.png"
expect_geometry "120 40 360 640" "--windowed did not bring back the window's place"
stop_game 10
[ "$("$PROBE" size "$WORK/fourth.png")" = "360 640" ] || fail "--windowed drew $("$PROBE" size "$WORK/fourth.png")"

# 6. Out of fullscreen with F11, the game draws its window's own size again.
play sixth --fullscreen --screenshot "$WORK/sixth.png"
xdotool key F11
sleep 2  # as above
stop_game 10
[ "$("$PROBE" size "$WORK/sixth.png")" = "360 640" ] || fail "out of fullscreen it drew $("$PROBE" size "$WORK/sixth.png")"
grep -qx 'fullscreen=0' "$PLACE" && grep -qx 'width=360' "$PLACE" ||
    fail "left fullscreen with F11, the file says: $(cat "$PLACE")"

# 7. A damaged file: one clear line, and the first start's window.
printf 'x=120\ny=40\nwidth=-360\nheight=640\nfullscreen=0\n' >"$PLACE"
play seventh
expect_geometry "$fitted" "a damaged file did not give the fitted window"
stop_game 10
[ "$(grep -c 'window.conf' "$RUN.err")" -eq 1 ] || fail "a damaged file did not give one log line: $(cat "$RUN.err")"
grep -qF "width must be a whole number" "$RUN.err" || fail "the log line does not say what is wrong: $(cat "$RUN.err")"
log "ok: fitted $fitted, then came back at 120,40 360x640, in fullscreen, and windowed"
