# Shared by the scripts: the tree, the build folder, and the build.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${SCALES_BUILD_DIR:-$ROOT/build}"

# Configures $BUILD the first time, with these extra CMake options.
scales_configure() {
    if [ ! -f "$BUILD/build.ninja" ]; then
        cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    fi
}

# Installs what is missing, configures and builds everything.
scales_build() {
    "$ROOT/scripts/install-deps"
    scales_configure
    cmake --build "$BUILD" -- -j"$(nproc)"
}
