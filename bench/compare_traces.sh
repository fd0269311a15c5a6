#!/usr/bin/env bash
# Runs a few scripted and autoplay games under two builds and compares their traces byte for
# byte: a speed-up must not change what a fixed seed and script produce. Exit 1 on a difference.
# Usage: bench/compare_traces.sh OLD_BINARY NEW_BINARY [assets-dir]   (default: ./assets)
set -euo pipefail
old=$1 new=$2
assets=${3:-assets}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Consent, a skip with a rewarded video, an interstitial closed early, then a second skip.
cat > "$tmp/ads.script" << 'EOF'
wait 0.3
press acceptButton
wait 0.3
press nextButton
wait 2
press skipButton
wait 6
adclose
wait 1
swipe right
wait 1.2
swipe down
wait 3
adclose
wait 0.5
press skipButton
wait 1
adclose
wait 3
quit
EOF

runs=(
    "--autoplay 80 --ads offline --seed 1"
    "--autoplay 12 --ads online --seed 7"
    "--autoplay 4 --ads fail --seed 3"
    "--script $tmp/ads.script --ads online --seed 5"
    "--script $tmp/ads.script --ads offline --seed 2"
)
status=0
for i in "${!runs[@]}"; do
    for side in old new; do
        bin=${!side}
        rm -rf "$tmp/data"
        # shellcheck disable=SC2086  # the run's options are words
        LANG=en_US.UTF-8 "$bin" --headless --trace --assets "$assets" --data-dir "$tmp/data" \
            ${runs[$i]} > "$tmp/$side.out" 2> "$tmp/$side.err" || echo "exit $?" >> "$tmp/$side.err"
    done
    # Resident memory and the local date are the traced figures that do not follow from the input.
    sed -i -e 's/,"rssKiB":[0-9]*//' -e 's/"value":"[0-9/]* [0-9:]* [AP]M"/"value":"DATE"/' \
        "$tmp/old.out" "$tmp/new.out"
    if cmp -s "$tmp/old.out" "$tmp/new.out" && cmp -s "$tmp/old.err" "$tmp/new.err"; then
        echo "same   ($(wc -l < "$tmp/new.out") trace lines): ${runs[$i]}"
    else
        echo "DIFFER: ${runs[$i]}"
        diff "$tmp/old.out" "$tmp/new.out" | head -n 10 || true
        diff "$tmp/old.err" "$tmp/new.err" | head -n 5 || true
        status=1
    fi
done
exit $status
