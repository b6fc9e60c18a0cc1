# Shared set-up of scripts/test.sh and scripts/plan.sh (sourced, not run).
# Installs the Debian packages the build needs when any is missing, then
# configures and builds one build tree.
#   dravo_setup BUILD_DIR [extra cmake arguments...]

DRAVO_PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  libboost-dev libcli11-dev flex bison
  libgtest-dev libgmock-dev libbenchmark-dev
  python3-dev python3-pytest swig
  libz3-dev nlohmann-json3-dev libeigen3-dev
  clang-14 libclang-rt-14-dev clang-format bsdutils strace
)

# The packages of DRAVO_PACKAGES that are not installed, one query for all.
dravo_missing_packages() {
  local -A installed=()
  local package status
  while read -r package status; do
    if [ "$status" = "install ok installed" ]; then installed[$package]=1; fi
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "${DRAVO_PACKAGES[@]}" 2>/dev/null || true)
  for package in "${DRAVO_PACKAGES[@]}"; do
    if [ -z "${installed[$package]:-}" ]; then echo "$package"; fi
  done
}

dravo_install_packages() {
  local missing
  mapfile -t missing < <(dravo_missing_packages)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

dravo_setup() {
  local build_dir=$1
  shift
  dravo_install_packages
  local jobs=${DRAVO_JOBS:-$(nproc)}
  cmake -S "$DRAVO_ROOT" -B "$build_dir" -G Ninja -DDRAVO_JOBS="$jobs" "$@"
  cmake --build "$build_dir" --parallel "$jobs"
}

DRAVO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
