# Sourced by the bench scripts: the source and build folders, and the build
# of one bench program (configuring the build folder first when it is new).
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
export CCACHE_BASEDIR="$here"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

construye_bench() {
  if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$build" --target "$1" -j "${RC_JOBS:-$(nproc)}"
}
