#!/usr/bin/env bash
# Packs the Windows build as its zip and checks it as a user would meet it: unzipped into a
# folder of its own (a name with a space and Japanese characters), it holds both programs, the 25
# portraits, the demo ROM, the README and every licence, and the source the programs were built
# from; its programs run from there, and README.txt's examples run in cmd.exe as printed.
# Usage: check_windows_zip.sh BUILD_TREE SOURCE_TREE WINE
set -euo pipefail
build=$1
source=$2
wine=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

zip=$("$source/scripts/package-windows" "$build")
here="$work/ダウンロード 1"
mkdir -p "$here"
unzip -q "$zip" -d "$here"
top=$(ls "$here")
[ "$top" = "$(basename "$zip" .zip)" ] || { echo "the zip does not hold one folder named after it: $top"; exit 1; }
dir="$here/$top"

missing=0
for file in zelvano_editor.exe zelvano-teams.exe demo.nes README.txt LICENSE.txt \
            licenses/qt/LGPL-3.0-only.txt licenses/qt/GPL-3.0-only.txt licenses/qt/3rdparty/zlib/LICENSE \
            licenses/zlib.txt licenses/minizip.txt licenses/cli11.txt licenses/nlohmann-json.txt licenses/gcc-runtime.txt \
            licenses/mingw-w64-and-winpthreads.txt; do
  [ -s "$dir/$file" ] || { echo "missing from the zip: $file"; missing=1; }
done
portraits=$(find "$dir/img" -name '0[1-5].bmp' | wc -l)
[ "$portraits" -eq 25 ] || { echo "the zip holds $portraits portraits, not 25"; missing=1; }
# What each licence file must say, so a wrong file in the right place shows.
check_text() {
  grep -q -- "$2" "$dir/$1" || { echo "$1 does not say '$2'"; missing=1; }
}
check_text LICENSE.txt "MIT License"
check_text licenses/qt/LGPL-3.0-only.txt "GNU LESSER GENERAL PUBLIC LICENSE"
check_text licenses/zlib.txt "Jean-loup Gailly"
check_text licenses/minizip.txt "Gilles Vollant"
check_text licenses/cli11.txt "BSD"
check_text licenses/nlohmann-json.txt "MIT"
check_text licenses/gcc-runtime.txt "GCC RUNTIME LIBRARY EXCEPTION"
check_text licenses/mingw-w64-and-winpthreads.txt "winpthreads"
# Qt's third-party parts, as its build picked them: the FreeType rasterizer, the Imlib2 smooth
# scaling and SipHash among them, each folder with what it is and every licence text it names.
check_text licenses/qt/3rdparty/grayraster/FTL.TXT "The FreeType Project LICENSE"
check_text licenses/qt/3rdparty/smooth-scaling-algorithm/QIMAGETRANSFORM_LICENSE.txt "Imlib2"
check_text licenses/qt/3rdparty/siphash/LICENSE.siphash "CC0 1.0 Universal"
for part in "$dir"/licenses/qt/3rdparty/*/; do
  [ -s "$part/ATTRIBUTION.txt" ] || { echo "no ATTRIBUTION.txt in licenses/qt/3rdparty/$(basename "$part")"; missing=1; continue; }
  for text in $(sed -n 's/^Licence text: //p' "$part/ATTRIBUTION.txt" | tr -d '\r' | tr ',' ' '); do
    [ -s "$part/$text" ] || { echo "licenses/qt/3rdparty/$(basename "$part") lacks $text"; missing=1; }
  done
done
# README.txt's list of what zelvano-teams does names every command its help lists.
for command in $("$wine" "$dir/zelvano-teams.exe" --help | tr -d '\r' | sed -n '/^Subcommands:/,/^$/s/^  \([a-z]*\) .*/\1/p'); do
  tr -d '\r' <"$dir/README.txt" | sed -n '/^zelvano-teams.exe   /,/^img/p' | grep -qw -- "$command" ||
    { echo "README.txt does not name zelvano-teams' command $command"; missing=1; }
done
check_text README.txt "zelvano_editor.exe"
check_text README.txt "zelvano-teams.exe"
check_text README.txt "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt") for 64-bit Windows"
! find "$dir" -name '*.dll' | grep -q . || { echo "the zip carries a DLL"; missing=1; }
[ $missing -eq 0 ] || exit 1
echo "the zip holds both programs, 25 portraits, the demo ROM, the README and the licences"

cd "$dir"
version=$("$wine" zelvano_editor.exe --version | tr -d '\r')
[ "$version" = "zelvano_editor 1.0" ] || { echo "the unzipped zelvano_editor.exe printed '$version'"; exit 1; }
version=$("$wine" zelvano-teams.exe --version | tr -d '\r')
[ "$version" = "zelvano-teams 1.0" ] || { echo "the unzipped zelvano-teams.exe printed '$version'"; exit 1; }
"$wine" zelvano-teams.exe show demo.nes | tr -d '\r' | grep -q '^Nekketsu' \
  || { echo "the unzipped zelvano-teams.exe cannot read the demo ROM beside it"; exit 1; }
echo "the unzipped programs run: $version"

# README.txt's command prompt examples, typed into cmd.exe in the unzipped folder as printed.
examples=$(tr -d '\r' <README.txt | sed -n '/^The command line in a command prompt/,/^In PowerShell/p' |
  grep -E '^  (zelvano-teams|copy) ')
[ "$(echo "$examples" | wc -l)" -ge 4 ] || { echo "README.txt shows no command prompt examples"; exit 1; }
while read -r example; do
  status=0
  shown=$("$wine" cmd /c "$example" 2>&1 </dev/null | tr -d '\r') || status=$?
  expected=0
  [[ $example == "zelvano-teams diff "* ]] && expected=1
  [ "$status" -eq "$expected" ] || { echo "README.txt's '$example' in cmd.exe: exit $status"; echo "$shown"; exit 1; }
  if [[ $example == "zelvano-teams set "* ]]; then
    value=$((16#${example##*\$}))
    [[ $shown == *"-> $value" ]] || { echo "README.txt's '$example' in cmd.exe did not write $value: $shown"; exit 1; }
  fi
done <<<"$examples"
[ -s teams.csv ] || { echo "README.txt's export example wrote no teams.csv"; exit 1; }
echo "README.txt's command prompt examples run in cmd.exe as printed"

# The source the programs were built from, with the scripts that build Qt, the programs and this zip.
for file in CMakeLists.txt scripts/build-qt-windows scripts/build-zlib scripts/test-windows scripts/package-windows src/app/main.cpp; do
  [ -s "source/$file" ] || { echo "the zip's source/ lacks $file"; exit 1; }
done
cmp -s "source/scripts/package-windows" "$source/scripts/package-windows" \
  || { echo "the zip's source/ is not the tree it was built from"; exit 1; }
grep -q 'commit [0-9a-f]\{40\}' README.txt || { echo "README.txt names no commit for source/"; exit 1; }
echo "the zip carries the source it was built from: $(grep -o 'commit [0-9a-f]\{40\}[^)]*' README.txt | tr -d '\r')"
