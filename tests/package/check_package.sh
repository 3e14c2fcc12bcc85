#!/usr/bin/env bash
# Packs the build tree with CPack and checks the result as a user's system would see it: the
# desktop entry and AppStream data validate, the package holds every file the program needs,
# its program runs from an unpacked copy, and lintian finds no error.
# Usage: check_package.sh BUILD_TREE SOURCE_TREE
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

desktop-file-validate "$source/data/org.zelvano.Editor.desktop"
appstreamcli validate --no-net "$source/data/org.zelvano.Editor.metainfo.xml" >/dev/null
echo "desktop entry and AppStream data validate"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" -D CPACK_PACKAGING_INSTALL_PREFIX=/usr >/dev/null
deb=$(ls "$work"/out/zelvano-editor_*.deb)
dpkg-deb -x "$deb" "$work/root"

program_dir=$(dirname "$(find "$work/root" -name zelvano_editor -type f)")
missing=0
for file in "$program_dir/zelvano_editor" "$program_dir/fonts/ms_sans_serif.ttf" \
            "$work/root/usr/bin/zelvano_editor" "$work/root/usr/bin/zelvano-teams" \
            "$work/root/usr/share/applications/org.zelvano.Editor.desktop" \
            "$work/root/usr/share/metainfo/org.zelvano.Editor.metainfo.xml" \
            "$work/root/usr/share/icons/hicolor/scalable/apps/org.zelvano.Editor.svg" \
            "$work/root/usr/share/icons/hicolor/48x48/apps/org.zelvano.Editor.png" \
            "$work/root/usr/share/man/man1/zelvano_editor.1.gz" \
            "$work/root/usr/share/man/man1/zelvano-teams.1.gz" \
            "$work/root/usr/share/doc/zelvano-editor/copyright"; do
  [ -e "$file" ] || { echo "missing from the package: ${file#"$work"/root}"; missing=1; }
done
portraits=$(find "$program_dir/img" -name '0[1-5].bmp' | wc -l)
[ "$portraits" -eq 25 ] || { echo "the package holds $portraits portraits, not 25"; missing=1; }
[ $missing -eq 0 ] || exit 1
echo "the package holds the programs, 25 portraits, the font, the entry, the icon and the manuals"

version=$(QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/zelvano_editor" --version)
[ "$version" = "zelvano_editor 1.0" ] || { echo "the unpacked program printed '$version'"; exit 1; }
version=$("$work/root/usr/bin/zelvano-teams" --version)
[ "$version" = "zelvano-teams 1.0" ] || { echo "the unpacked zelvano-teams printed '$version'"; exit 1; }
echo "the unpacked programs run"

dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || { echo "Depends does not name the Qt it links"; exit 1; }
# Warnings that do not apply are listed in README; errors fail.
report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v '^running with root privileges' || true)
echo "$report"
if echo "$report" | grep -q '^E:'; then
  echo "lintian reports errors"
  exit 1
fi
echo "lintian reports no error"
