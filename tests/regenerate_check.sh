#!/usr/bin/env bash
# Runs every tool that wrote a committed file into a scratch folder of the build tree and
# compares the output byte for byte with what is committed, so a tool that drifted from its
# output (or an output edited by hand) fails here.
# Usage: regenerate_check.sh SOURCE_DIR OUT_DIR LEVEL_GENERATE SOUND_SYNTH ICON_DRAW
set -euo pipefail

src=${1:?usage: regenerate_check.sh SOURCE_DIR OUT_DIR LEVEL_GENERATE SOUND_SYNTH ICON_DRAW}
out=${2:?}
level_generate=${3:?}
sound_synth=${4:?}
icon_draw=${5:?}

rm -rf "$out"
mkdir -p "$out/sounds" "$out/web/sounds" "$out/icons"
"$level_generate" >"$out/LevelGrids.cpp" 2>"$out/level_generate.log" || {
    cat "$out/level_generate.log"
    exit 1
}
"$sound_synth" "$out/sounds" "$out/web/sounds" >/dev/null
"$icon_draw" "$out/icons" >/dev/null

failed=0
compare() { # committed regenerated
    if ! cmp -s "$1" "$2"; then
        echo "FAIL: ${1#"$src"/} differs from what its tool writes now ($2)"
        failed=1
    fi
}
compare "$src/src/game/level/LevelGrids.cpp" "$out/LevelGrids.cpp"
# Both ways round: a committed file no tool writes any more fails as well as a new one.
for dir in sounds web/sounds icons; do
    for f in "$src/assets/$dir"/* "$out/$dir"/*; do
        name=$(basename "$f")
        compare "$src/assets/$dir/$name" "$out/$dir/$name"
    done
done
[ "$failed" = 0 ] && echo "every generated file matches its tool"
exit "$failed"
