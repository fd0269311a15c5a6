#!/usr/bin/env bash
# Installs an already built tree into a scratch prefix and checks what a desktop and the game
# itself rely on: the binary, its content, the launcher entry, the metadata (both accepted by
# their validators), the icons and the manual page; that the uninstall target takes it all away
# again; and that the installed game starts from wherever its prefix is moved to, on the
# installed content alone.
# Usage: install_check.sh BUILD_DIR SOURCE_ASSET_DIR
set -euo pipefail

build=${1:?usage: install_check.sh BUILD_DIR SOURCE_ASSET_DIR}
source_assets=${2:?usage: install_check.sh BUILD_DIR SOURCE_ASSET_DIR}
tmp=$(mktemp -d)
# Installing rewrites the build's manifest; a person's own install must stay uninstallable.
manifest="$build/install_manifest.txt"
[ -f "$manifest" ] && cp "$manifest" "$tmp/manifest.saved"
restore() {
    if [ -f "$tmp/manifest.saved" ]; then cp "$tmp/manifest.saved" "$manifest"; else rm -f "$manifest"; fi
    rm -rf "$tmp"
}
trap restore EXIT

install_to() {
    cmake --install "$build" --prefix "$1" >"$tmp/install.log" || {
        cat "$tmp/install.log"
        exit 1
    }
}

# Honour install dirs the build was configured with; these are GNUInstallDirs' defaults.
cache_value() { sed -n "s/^$1:PATH=//p" "$build/CMakeCache.txt"; }
bindir=$(cache_value CMAKE_INSTALL_BINDIR)
bindir=${bindir:-bin}
datadir=$(cache_value CMAKE_INSTALL_DATADIR)
datadir=${datadir:-share}
mandir=$(cache_value CMAKE_INSTALL_MANDIR)
mandir=${mandir:-$datadir/man}

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
need() { [ -f "$1" ] || fail "missing ${1#"$tmp"/}"; }
png_size() { od -An -tu4 --endian=big -j16 -N8 "$1" | xargs; } # IHDR width and height

prefix="$tmp/prefix"
install_to "$prefix"
bin="$prefix/$bindir"
share="$prefix/$datadir"
need "$bin/rollpaint"
need "$share/rollpaint/scene.json"
compgen -G "$share/rollpaint/sounds/*.wav" >/dev/null || fail "no sounds in $datadir/rollpaint/sounds"

# One application id names the launcher, the metadata and the icon.
desktops=("$share"/applications/*.desktop)
[ ${#desktops[@]} = 1 ] || fail "expected one launcher entry, found ${#desktops[@]}"
desktop=${desktops[0]}
id=$(basename "$desktop" .desktop)
metainfo="$share/metainfo/$id.metainfo.xml"
need "$desktop"
need "$metainfo"
for size in 16 24 32 48 64 128 256 512; do
    icon="$share/icons/hicolor/${size}x${size}/apps/$id.png"
    need "$icon"
    [ -f "$icon" ] && [ "$(png_size "$icon")" != "$size $size" ] && fail "${size}x${size} icon is $(png_size "$icon")"
done
svg="$share/icons/hicolor/scalable/apps/$id.svg"
need "$svg"
[ -f "$svg" ] && ! grep -q '<svg' "$svg" && fail "the scalable icon is not SVG"

if [ -f "$desktop" ]; then
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [ -x "$bin/$exec_name" ] || fail "Exec=$exec_name is not an installed program"
    grep -qx "Icon=$id" "$desktop" || fail "the launcher's icon is not $id"
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the launcher entry"
fi
if [ -f "$metainfo" ]; then
    grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
        fail "the metainfo does not launch $id.desktop"
    # --no-net: the screenshots and links are published with the homepage, not reachable here.
    appstreamcli validate --pedantic --no-net "$metainfo" >"$tmp/appstream.log" || {
        cat "$tmp/appstream.log"
        fail "appstreamcli rejects the metainfo"
    }
fi

# The manual page documents every option the program takes.
manual="$prefix/$mandir/man6/rollpaint.6"
need "$manual"
if [ -f "$manual" ]; then
    lint=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$manual" 2>&1)
    [ -z "$lint" ] || fail "groff warns about the manual page: $lint"
    documented=$(sed 's/\\//g' "$manual")
    for option in $("$bin/rollpaint" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -q -- "$option" <<<"$documented" || fail "the manual page does not document $option"
    done
fi

version=$("$bin/rollpaint" --version) || fail "the installed binary fails on --version"
[[ "$version" == "rollpaint "* ]] || fail "unexpected --version output: $version"

# Uninstalling removes every installed file and the folders it made.
cmake --build "$build" --target uninstall >"$tmp/uninstall.log" || {
    cat "$tmp/uninstall.log"
    fail "the uninstall target fails"
}
left=$(find "$prefix" -mindepth 1 | head -5)
[ -z "$left" ] || fail "uninstall left $left"

# Relocatable: installed, then moved elsewhere, the game runs on its own content from any
# folder, and the source tree's content is not what it found.
install_to "$tmp/first"
mv "$tmp/first" "$tmp/moved"
moved_bin="$tmp/moved/$bindir/rollpaint"
run() { (cd / && env -u ROLLPAINT_ASSETS "$moved_bin" --headless --frames 3 --data-dir "$tmp/data" "$@"); }
run >/dev/null 2>"$tmp/run.log" || {
    cat "$tmp/run.log"
    fail "the moved installed game does not start on its installed content"
}
# The window module is found in the moved tree and loads: with no display to open, the display is
# what the game names.
if grep -q '^ROLLPAINT_SDL:BOOL=ON' "$build/CMakeCache.txt"; then
    (cd / && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$moved_bin" --frames 1 \
        --data-dir "$tmp/data") >/dev/null 2>"$tmp/window.log" && fail "a window opened without a display"
    grep -q "no display" "$tmp/window.log" ||
        fail "the moved game did not load its window module: $(cat "$tmp/window.log")"
fi
rm -rf "$tmp/moved/$datadir/rollpaint"
if run >/dev/null 2>"$tmp/run.log"; then
    fail "the moved game started with its content removed"
fi
grep -qF "$tmp/moved/$datadir/rollpaint" "$tmp/run.log" || fail "the message does not name where it looked: $(cat "$tmp/run.log")"
grep -qF "$source_assets" "$tmp/run.log" && fail "an installed game looked in the source tree: $(cat "$tmp/run.log")"

[ "$failed" = 0 ] && echo "install layout OK"
exit "$failed"
