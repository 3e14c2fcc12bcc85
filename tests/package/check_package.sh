#!/usr/bin/env bash
# Checks the Debian package as an archive would: the desktop entry and AppStream data validate,
# packing the tree again gives the same bytes, the package holds every file the program needs and
# each of its links resolves, both programs carry Debian's hardening and run from the unpacked
# tree, and lintian reports no error and no warning.
# Usage: check_package.sh BUILD_TREE SOURCE_TREE DEB, with SOURCE_DATE_EPOCH as DEB was packed
# (scripts/package --check runs it so).
set -euo pipefail
: "${SOURCE_DATE_EPOCH:?set it as for the packing}"
build=$1
source=$2
deb=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

desktop-file-validate "$source/data/org.zelvano.editor.desktop"
report=$(appstreamcli validate --no-net --pedantic "$source/data/org.zelvano.editor.metainfo.xml" 2>&1) ||
  fail "AppStream data: $report"
if echo "$report" | grep -q '^[EWIP]:'; then fail "AppStream data: $report"; fi
echo "desktop entry and AppStream data validate (pedantic)"

# The same tree packed again, later, must give the same bytes: nothing may depend on the time of
# packing or the order files are found in.
sleep 1
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/again" >/dev/null
cmp "$deb" "$work"/again/zelvano-editor_*.deb || fail "a second packing gives another .deb"
echo "a second packing gives the same .deb, byte for byte"

root=$work/root
dpkg-deb -x "$deb" "$root"
missing=0
for file in usr/lib/zelvano-editor/zelvano_editor usr/bin/zelvano_editor usr/bin/zelvano-teams \
            usr/lib/zelvano-editor/fonts/ms_sans_serif.ttf usr/lib/zelvano-editor/fonts/tahoma.ttf \
            usr/lib/zelvano-editor/img usr/share/doc/zelvano-editor/examples/demo.nes \
            usr/share/applications/org.zelvano.editor.desktop \
            usr/share/metainfo/org.zelvano.editor.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/org.zelvano.editor.svg \
            usr/share/icons/hicolor/48x48/apps/org.zelvano.editor.png \
            usr/share/man/man1/zelvano_editor.1.gz usr/share/man/man1/zelvano-teams.1.gz \
            usr/share/doc/zelvano-editor/copyright; do
  [ -e "$root/$file" ] || [ -L "$root/$file" ] || { echo "missing from the package: /$file"; missing=1; }
done
portraits=$(find "$root/usr/share/zelvano-editor/img" -name '0[1-5].bmp' | wc -l)
[ "$portraits" -eq 25 ] || { echo "the package holds $portraits portraits, not 25"; missing=1; }
[ $missing -eq 0 ] || exit 1
if find "$root/usr/lib" -name '*.bmp' -type f | grep -q .; then fail "images in /usr/lib"; fi
echo "the package holds the programs, 25 portraits in /usr/share, the font links, the entry, the icon and the manuals"

# Each link resolves inside the package, or to a file of a package it depends on.
depends=$(dpkg-deb -f "$deb" Depends)
while IFS= read -r link; do
  target=$(readlink "$link")
  case $target in
    /*) resolved=$root$target ;;
    *) resolved=$(dirname "$link")/$target ;;
  esac
  resolved=$(realpath -m "$resolved")
  [ -e "$resolved" ] && continue
  system=/${resolved#"$root"/}
  owner=$(dpkg -S "$system" 2>/dev/null | cut -d: -f1) || true
  [ -n "$owner" ] && [ -e "$system" ] && echo "$depends" | grep -qw "$owner" ||
    fail "${link#"$root"} -> $target resolves to nothing in the package or its dependencies"
  echo "${link#"$root"} -> $system, from $owner, a dependency"
done < <(find "$root" -type l)
echo "every link resolves"
echo "$depends" | grep -q 'libqt6widgets6' || fail "Depends does not name the Qt it links"

# Control flow integrity is not asked: Debian 12's C library start files carry no CET marks, so
# no program linked there has them (/usr/bin/ls neither), and its dpkg-buildflags add none.
for program in usr/lib/zelvano-editor/zelvano_editor usr/bin/zelvano-teams; do
  hardening-check --nocfprotection "$root/$program" || fail "/$program lacks Debian's hardening"
done

version=$(env -u DISPLAY "$root/usr/bin/zelvano_editor" --version)
[ "$version" = "zelvano_editor 1.0" ] || fail "the unpacked program printed '$version'"
version=$("$root/usr/bin/zelvano-teams" --version)
[ "$version" = "zelvano-teams 1.0" ] || fail "the unpacked zelvano-teams printed '$version'"
echo "the unpacked programs run"

report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v '^running with root privileges' || true)
echo "$report"
left=$(echo "$report" | grep -E '^[EW]:' || true)
[ -z "$left" ] || fail "lintian reports errors or warnings:
$left"
echo "lintian reports no error and no warning"
