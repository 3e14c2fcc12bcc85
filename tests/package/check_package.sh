#!/usr/bin/env bash
# Checks the Debian package as an archive would: the desktop entry and AppStream data validate,
# the build gave the package and its -dbgsym, the package holds every file the program needs and
# each of its links resolves, both programs carry Debian's hardening and run from the unpacked
# tree, lintian, pedantic, finds nothing above informational in the .changes and the source
# package, and autopkgtest passes on the installed package.
# Usage: check_package.sh SOURCE_TREE CHANGES DSC, SOURCE_TREE a clean copy of the project's
# tree (scripts/package --check runs it so).
set -euo pipefail
source=$1
changes=$2
dsc=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

desktop-file-validate "$source/data/org.zelvano.editor.desktop"
report=$(appstreamcli validate --no-net --pedantic "$source/data/org.zelvano.editor.metainfo.xml" 2>&1) ||
  fail "AppStream data: $report"
if echo "$report" | grep -q '^[EWIP]:'; then fail "AppStream data: $report"; fi
echo "desktop entry and AppStream data validate (pedantic)"

folder=$(dirname "$changes")
package_version=$(sed -n 's/^Version: //p' "$changes")
deb=$folder/zelvano-editor_${package_version}_amd64.deb
[ -f "$deb" ] || fail "the build gave no zelvano-editor_${package_version}_amd64.deb"
[ -f "$folder/zelvano-editor-dbgsym_${package_version}_amd64.deb" ] || fail "the build gave no -dbgsym package"
echo "the build gave zelvano-editor and zelvano-editor-dbgsym $package_version"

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
            usr/share/doc/zelvano-editor/copyright usr/share/doc/zelvano-editor/changelog.Debian.gz; do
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

report=$(lintian --pedantic --display-info --tag-display-limit 0 "$changes" "$dsc" 2>&1 |
  grep -v '^running with root privileges' || true)
echo "$report"
left=$(echo "$report" | grep -E '^[EW]:' || true)
[ -z "$left" ] || fail "lintian reports errors or warnings:
$left"
echo "lintian --pedantic finds nothing above informational in the .changes and the source package"

# autopkgtest on this system (its null testbed): the installed command line and window. It
# installs the package, so it needs root; a package that was not installed before is purged
# again afterwards.
if [ "$(id -u)" -ne 0 ]; then
  echo "autopkgtest not run: its testbed here is this system, where only root may install the package"
  exit 0
fi
installed_before=0
dpkg-query -W -f='${Status}' zelvano-editor 2>/dev/null | grep -q 'install ok installed' && installed_before=1
status=0
autopkgtest --output-dir "$work/autopkgtest" "$deb" "$source/" -- null > "$work/autopkgtest.log" 2>&1 || status=$?
[ $installed_before -eq 1 ] || dpkg --purge zelvano-editor >/dev/null
cat "$work/autopkgtest/summary" 2>/dev/null || true
[ $status -eq 0 ] || { tail -n 60 "$work/autopkgtest.log"; fail "autopkgtest exited $status"; }
echo "autopkgtest passes: the installed command line and window work"
