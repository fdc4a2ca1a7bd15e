# Sourced by the benchmark scripts, from the project folder: build_for_bench FOLDER TARGET...
# installs what the build and bench/packages need when missing, then builds the targets in
# Release with the benchmark programs.

install_missing() {
    local missing=()
    local package
    while read -r package; do
        [ -n "$package" ] || continue
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done <bench/packages
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "The benchmarks need these packages; install them as root, then run this again:" >&2
        echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

build_for_bench() {
    local build=$1
    shift
    scripts/setup
    install_missing
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUNAVEL_BUILD_TESTS=OFF \
        -DLUNAVEL_BENCH=ON >/dev/null
    cmake --build "$build" --parallel 2 --target "$@"
}
