# Sourced by the bench scripts. CORES=2 reruns the calling script pinned to CPUs 0 and 1 with
# LP_NUM_THREADS=2, so every program it starts (and Xvfb, and Mesa's rasteriser threads) runs as
# on a two-core machine. Unset or "all" leaves the whole machine.
case "${CORES:-all}" in
all) ;;
2)
    if [ "${ROLLPAINT_BENCH_PINNED:-}" != 1 ]; then
        command -v taskset > /dev/null || { echo "CORES=2 needs taskset (util-linux)" >&2; exit 2; }
        export ROLLPAINT_BENCH_PINNED=1 LP_NUM_THREADS=2
        exec taskset -c 0,1 "$0" "$@"
    fi
    ;;
*) echo "CORES must be all or 2, not $CORES" >&2; exit 2 ;;
esac
# What the figures below were measured on.
cores_note() { echo "cores: ${CORES:-all} (affinity $(taskset -pc $$ 2> /dev/null | sed 's/.*: //'))"; }
