# Shared by the Quick start commands: installs the Debian packages a step needs when missing.
# Usage: source this file, then `ensure_packages NAME...`.

ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Missing packages (${missing[*]}) and no sudo to install them." >&2; exit 1; }
    sudo=(sudo)
  fi
  echo "==> Installing Debian packages: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}

# What building the editor and the command line needs; the font stands in for the window's "MS Sans
# Serif".
BUILD_PACKAGES=(cmake g++ ninja-build qt6-base-dev fonts-wine libcli11-dev nlohmann-json3-dev zlib1g-dev
  libminizip-dev pkgconf)
# What the tests add: GoogleTest, an X server with a client library for the real-window check,
# the accessibility bus, a session bus and AT-SPI's Python binding for the screen-reader check,
# groff and man to read the manual pages, an emulator for play to run, and clang-format to check
# the code's layout.
TEST_PACKAGES=(libgtest-dev xvfb xauth libxcb1-dev pkg-config at-spi2-core dbus-daemon dbus-x11 python3-pyatspi
  groff-base man-db fceux clang-format)
# What the package step's checks need: the entry and AppStream validators, lintian and
# hardening-check (devscripts), a faked clock for the second build, diffoscope to say where two
# builds differ, xz for the upstream tarball and autopkgtest.
PACKAGE_CHECK_PACKAGES=(desktop-file-utils appstream lintian devscripts dpkg-dev file faketime diffoscope-minimal
                        xz-utils autopkgtest)

# Configures and builds the tree in build/. Configuring again each time lets it find what a
# later command installed (the test tools after a first start, say).
build_tree() {
  echo "==> Configuring and building in build/"
  # Warnings are errors here, so the tree stays as clean as the compiler can tell.
  if [ -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
  else
    cmake -S . -B build -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
  fi
  cmake --build build
}

# Writes FIGURE into the middle cell of README.md's table row whose first cell begins with ROW
# (what follows in that cell says what the figure holds): a script that measures a figure README
# quotes writes it there when it runs, so README says what the script printed.
# Usage: readme_figure ROW FIGURE   (a tree without README.md is left alone)
readme_figure() {
  local row="| $1" figure=$2 readme
  readme=$(dirname "${BASH_SOURCE[0]}")/../README.md
  [ -f "$readme" ] || return 0
  awk -v row="$row" -v figure="$figure" '
    index($0, row) == 1 && !found {
      first = index(substr($0, length(row) + 1), " | ") + length(row) + 1
      rest = substr($0, first + 1)
      $0 = substr($0, 1, first) " " figure substr(rest, index(rest, " |"))
      found = 1
    }
    { print }
    END { exit found ? 0 : 1 }' "$readme" >"$readme.new" ||
    { rm -f "$readme.new"; echo "README.md has no row '$1'" >&2; return 1; }
  mv "$readme.new" "$readme"
}

# A whole number with its thousands grouped, as README writes them: 1958912 -> 1,958,912.
thousands() {
  sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta' <<<"$1"
}
