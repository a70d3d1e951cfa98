# Shared by scripts/run, scripts/test and scripts/bench: install what is missing, then configure and build.
# Usage: . scripts/setup.sh; vn_install_deps; vn_build <build-dir> [cmake options...]
set -euo pipefail
VN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

vn_install_deps() {
  local wanted missing=()
  wanted=$(grep -v -E '^\s*(#|$)' "$VN_ROOT/scripts/deps-debian.txt")
  for pkg in $wanted; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

vn_build() {
  local dir="$1"; shift
  cmake -S "$VN_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$dir" -j "$(nproc)"
}
