#!/usr/bin/env bash
# Keys typed through the X server while the rewarded video covers the board: the arrows paint
# nothing behind it, and Escape, which players press to dismiss ads, closes the video (so the
# keys did reach the game) and neither quits nor asks to.
source "$(dirname "$0")/common.sh"
start_xvfb

script=$(play_script ad <<'EOF2'
wait 1.5
press skipButton
EOF2
)
E2E_ADS=online  # the video must load
start_game ad --seed 4 --data-dir "$WORK/data" --script "$script"
win=$(game_window)
wait_trace '"format":"rewarded","action":"show"' 60
xdotool mousemove --window "$win" 20 20
for key in Right Down Left Up d s a w; do xdotool key "$key"; sleep 0.05; done
xdotool key Escape
wait_trace '"format":"rewarded","action":"closed"' 30
sleep 0.5
game_alive || fail "Escape during the video ended the game"
[ -z "$(painted_cells)" ] || fail "keys during the video painted $(painted_cells | tr '\n' ',')"
grep -qF '"name":"QuitPanel","active":true' "$RUN.trace" && fail "Escape during the video asked to quit"
stop_game 30
log "ok"
