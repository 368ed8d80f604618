#!/usr/bin/env bash
# Installs the build tree into a temporary DESTDIR and runs what was installed:
# the programs' versions and help without a display, kt41ctl on the installed
# rescue configuration, and kt41-config started offscreen from a folder without
# data files, which must make its first-run copies from share/kt41-config. The
# desktop entry must pass desktop-file-validate; the documentation folder holds
# the user guide (the build tree's, found beside the programs the same way),
# the copyright and the changelog; every man page is in Russian.
#   install_test.sh <build dir> <expected version>
set -euo pipefail
build=$1
version=$2

work=$(mktemp -d)
gui_pid=""
cleanup() {
    if [ -n "$gui_pid" ]; then kill "$gui_pid" 2>/dev/null || true; wait "$gui_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" || {
    cat "$work/install.log" >&2
    fail "cmake --install"
}
usr=$root/usr
share=$usr/share/kt41-config
rescue="$share/CNF/R50_№ Rescue.c50"
template="$share/Шаблоны_Архива/Шаблон Orvald.xltx"

for f in "$usr/bin/kt41-config" "$usr/bin/kt41ctl" "$usr/bin/kt41-sim" "$rescue" "$template" \
    "$usr/share/applications/kt41-config.desktop" \
    "$usr/share/icons/hicolor/48x48/apps/kt41-config.png" \
    "$usr/share/icons/hicolor/scalable/apps/kt41-config.svg" \
    "$usr/share/man/man1/kt41ctl.1.gz" "$usr/share/man/man1/kt41-sim.1.gz" \
    "$usr/share/man/man1/kt41-config.1.gz" \
    "$usr/share/doc/kt41-config/user-guide.html" "$usr/share/doc/kt41-config/copyright" \
    "$usr/share/doc/kt41-config/changelog.gz"; do
    [ -e "$f" ] || fail "not installed: ${f#$root}"
done

# Without a display: a bare environment, no DISPLAY, no QT_QPA_PLATFORM.
bare() { env -i PATH=/usr/bin:/bin HOME="$work" "$@"; }
for program in kt41-config kt41ctl kt41-sim; do
    got=$(bare "$usr/bin/$program" --version) || fail "$program --version failed"
    [ "$got" = "$program $version" ] || fail "$program --version printed '$got'"
done
help=$(bare "$usr/bin/kt41-config" --help) || fail "kt41-config --help failed without a display"
for option in -C --demo --version; do
    printf '%s\n' "$help" | grep -q -- "^ *$option" || fail "kt41-config --help lacks $option"
done
# An unknown option is refused in Russian before Qt starts; Qt's own pass on.
status=0
said=$(bare "$usr/bin/kt41-config" --frobnicate 2>&1) || status=$?
[ "$status" = 2 ] || fail "kt41-config --frobnicate exited with $status"
[ "$said" = "kt41-config: неизвестный параметр «--frobnicate» (справка: kt41-config --help)" ] ||
    fail "kt41-config --frobnicate said '$said'"

# The user guide beside the programs, in the build tree as installed.
guide="$usr/bin/../share/doc/kt41-config/user-guide.html"
cmp -s "$guide" "$build/src/share/doc/kt41-config/user-guide.html" ||
    fail "the build tree has no user guide at src/share/doc/kt41-config, or another one"
grep -q '<html lang="ru">' "$guide" || fail "the user guide is not marked as Russian"
grep -q '<h2 id="калибровка">' "$guide" || fail "the user guide lacks its sections"
zcat "$usr/share/doc/kt41-config/changelog.gz" | sed -n 1p | grep -q "^kt41-config ($version)" ||
    fail "the changelog does not start with this version"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$usr/share/doc/kt41-config/copyright" || fail "copyright is not in the Debian format"

# Every man page speaks Russian from its name line on (a letter beyond ASCII
# after the dash).
for program in kt41-config kt41ctl kt41-sim; do
    zcat "$usr/share/man/man1/$program.1.gz" | sed -n '/^\.SH ИМЯ/{n;p}' | grep -q ' \\- .*[^ -~]' ||
        fail "$program.1: the name line is not in Russian"
done

listing=$(cd "$work" && "$usr/bin/kt41ctl" show "$rescue") || fail "kt41ctl show on the rescue file"
[ "$(printf '%s\n' "$listing" | wc -l)" -gt 50 ] || fail "kt41ctl show listed too little"

desktop-file-validate "$usr/share/applications/kt41-config.desktop" ||
    fail "desktop-file-validate rejects the entry"
zcat "$usr/share/man/man1/kt41ctl.1.gz" | grep -q '^\.TH KT41CTL 1' || fail "kt41ctl man page"

# The GUI in an empty folder, with a home of its own: the rescue file and the
# template are copied into the documents folder from share/kt41-config.
home=$work/home
empty=$work/empty
mkdir -p "$home" "$empty"
(cd "$empty" && exec env -i PATH=/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen \
    XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_RUNTIME_DIR="$work" "$usr/bin/kt41-config" >"$work/gui.log" 2>&1) &
gui_pid=$!
product="$home/Documents/Orvald/Конфигурация KT-41"
copied_rescue="$product/CNF/R50_№ Rescue.c50"
copied_template="$product/Шаблоны_Архива/Архив KT-41.xltx"
for _ in $(seq 1 300); do
    [ -f "$copied_rescue" ] && [ -f "$copied_template" ] && break
    kill -0 "$gui_pid" 2>/dev/null || { cat "$work/gui.log" >&2; fail "kt41-config ended early"; }
    sleep 0.1
done
[ -f "$copied_rescue" ] || { cat "$work/gui.log" >&2; fail "no first-run copy of the rescue file"; }
[ -f "$copied_template" ] || { cat "$work/gui.log" >&2; fail "no first-run copy of the template"; }
cmp -s "$rescue" "$copied_rescue" || fail "the rescue copy differs from share/kt41-config"
cmp -s "$template" "$copied_template" || fail "the template copy differs from share/kt41-config"
[ -z "$(ls -A "$empty")" ] || fail "kt41-config wrote into the folder it was started from"
echo "installed tree OK"
