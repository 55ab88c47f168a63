# Shared set-up of ./play and ./check: installs the Debian packages the game needs, then configures and builds.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${REDOUBT_BUILD:-$ROOT/build}"

PACKAGES=(
  build-essential cmake pkg-config ccache mold python3
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libegl1 libgl1-mesa-dri
  libglm-dev libbox2d-dev libyaml-cpp-dev nlohmann-json3-dev libfmt-dev libcli11-dev libspdlog-dev libtweeny-dev
  libsqlite3-dev libsodium-dev libpq-dev postgresql libcpp-httplib-dev libboost-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-bin sox libsox-fmt-all abcmidi fluidsynth fluid-soundfont-gm
  fonts-play fonts-dejavu-core fonts-droid-fallback iso-flags-png-320x240
  xdg-utils
  xvfb xdotool
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

JOBS="${REDOUBT_JOBS:-$(nproc)}"
[ "$JOBS" -gt 8 ] && JOBS=8
export CCACHE_DIR="${CCACHE_DIR:-${HOME:-$BUILD}/.cache/ccache}"
# Paths inside the checkout are hashed relative to it, so a second checkout reuses the first one's objects.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$JOBS"
