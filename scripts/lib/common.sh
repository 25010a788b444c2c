# Shared by scripts/run and scripts/test: install what is missing, build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# Packages the program needs to build and run.
RUN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins cmark
  libminizip-dev zlib1g-dev libsodium-dev libxlsxwriter-dev libqt6sql6-sqlite libqt6sql6-psql libcups2-dev
  libopencv-imgproc-dev libpoppler-qt6-dev qt6-image-formats-plugins
  fonts-liberation2 fontconfig zip unzip qt6-translations-l10n ca-certificates
)
# What the tests need on top.
TEST_PACKAGES=(
  googletest libgtest-dev poppler-utils xvfb xauth
  cups printer-driver-cups-pdf openssl python3 python3-openpyxl
  postgresql util-linux
)

# What ./scripts/package needs on top (the package test uses them too).
PACKAGE_PACKAGES=(
  dpkg-dev fakeroot lintian appstream librsvg2-bin
)
# The fuzz targets: clang with libFuzzer; python3 makes the seed scans.
FUZZ_PACKAGES=(clang libclang-rt-14-dev python3)

# Installs the packages that are missing; quiet when nothing is.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Встановлення пакетів: ${missing[*]}" >&2
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# configure_and_build BUILD_DIR [cmake options...]
configure_and_build() {
  local dir="$1"
  shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -Wno-dev "$@" >/dev/null
  cmake --build "$dir"
}
