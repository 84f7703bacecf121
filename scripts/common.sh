# Shared by scripts/run and scripts/test: install what is missing, configure, build.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${SCALES_BUILD_DIR:-$ROOT/build}"

scales_build() {
    "$ROOT/scripts/install-deps"
    if [ ! -f "$BUILD/build.ninja" ]; then
        cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    fi
    cmake --build "$BUILD" -- -j"$(nproc)"
}
