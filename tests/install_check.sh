#!/usr/bin/env bash
# Installs an already built tree into a scratch prefix and checks what a desktop and the game
# itself rely on: the binary, its content, the launcher entry, the metadata and the icons.
# Usage: install_check.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: install_check.sh BUILD_DIR}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp" >"$tmp/install.log" || {
    cat "$tmp/install.log"
    exit 1
}

# Honour install dirs the build was configured with; these are GNUInstallDirs' defaults.
cache_value() { sed -n "s/^$1:PATH=//p" "$build/CMakeCache.txt"; }
bindir=$(cache_value CMAKE_INSTALL_BINDIR)
datadir=$(cache_value CMAKE_INSTALL_DATADIR)
bin="$tmp/${bindir:-bin}"
share="$tmp/${datadir:-share}"

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
need() { [ -f "$1" ] || fail "missing ${1#"$tmp"/}"; }

need "$bin/rollpaint"
need "$share/rollpaint/scene.json"
compgen -G "$share/rollpaint/sounds/*.wav" >/dev/null || fail "no sounds in ${share#"$tmp"/}/rollpaint/sounds"

desktop="$share/applications/rollpaint.desktop"
metainfo="$share/metainfo/io.github.rollpaint.Rollpaint.metainfo.xml"
need "$desktop"
need "$metainfo"

for size in 48 64 128 256 512; do
    icon="$share/icons/hicolor/${size}x${size}/apps/rollpaint.png"
    need "$icon"
    [ -f "$icon" ] || continue
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$icon")
    if [ "$width" != "$size" ] || [ "$height" != "$size" ]; then
        fail "${size}x${size} icon is ${width}x${height}"
    fi
done

# The launcher and the metadata must name what was actually installed.
if [ -f "$desktop" ]; then
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    icon_name=$(sed -n 's/^Icon=//p' "$desktop")
    [ -x "$bin/$exec_name" ] || fail "Exec=$exec_name is not an installed program"
    [ -f "$share/icons/hicolor/48x48/apps/$icon_name.png" ] || fail "Icon=$icon_name is not an installed icon"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the launcher entry"
    fi
fi
if [ -f "$metainfo" ]; then
    grep -q '<launchable type="desktop-id">rollpaint.desktop</launchable>' "$metainfo" ||
        fail "the metainfo does not launch rollpaint.desktop"
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate --no-net "$metainfo" >"$tmp/appstream.log" || {
            cat "$tmp/appstream.log"
            fail "appstreamcli rejects the metainfo"
        }
    fi
fi

version=$("$bin/rollpaint" --version) || fail "the installed binary fails on --version"
[[ "$version" == "rollpaint "* ]] || fail "unexpected --version output: $version"

# The installed content must be enough to start: point the game at it (the binary's own default
# is the prefix it was configured with, not this scratch one) and run a few frames from elsewhere.
(cd / && ROLLPAINT_ASSETS="$share/rollpaint" "$bin/rollpaint" --headless --frames 3 \
    --data-dir "$tmp/data" >/dev/null) || fail "the installed game does not start on its installed content"

[ "$failed" = 0 ] && echo "install layout OK"
exit "$failed"
