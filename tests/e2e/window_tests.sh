#!/usr/bin/env bash
# The window backend's own tests that need a display, run under a private Xvfb so they never
# skip: drawing through both frame paths, later frames against the first, sound to the device,
# the game's golden frames.
# Called as: window_tests.sh SDL_TESTS_BINARY PNG_PROBE
source "$(dirname "$0")/common.sh"
TESTS=$GAME

start_xvfb
"$TESTS" --gtest_filter='WindowTest.*:Samples/WindowDrawTest.*:Game/GoldenFrames.*' > "$WORK/tests.log" 2>&1 ||
    { cat "$WORK/tests.log" >&2; fail "window tests failed"; }
cat "$WORK/tests.log"
if grep -q '^\[  SKIPPED \]' "$WORK/tests.log"; then fail "window tests skipped with a display"; fi
grep -q '^\[  PASSED  \]' "$WORK/tests.log" || fail "no window test ran"
log "window tests passed"
