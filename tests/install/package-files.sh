#!/usr/bin/env bash
# The package holds exactly the files `cmake --install` puts under /usr.
#   package-files.sh BUILD_DIR SOURCE_DIR CMAKE
set -euo pipefail
build="$1" source="$2" cmake="$3"
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps)"; exit 77; }
done

deb="$(SCALES_BUILD_DIR="$build" "$source/scripts/package" --no-build --no-lint | tail -n1)"
staging="$(mktemp -d)"
trap 'rm -rf "$staging"' EXIT
DESTDIR="$staging" "$cmake" --install "$build" --prefix /usr >/dev/null

installed="$(cd "$staging" && find . ! -type d | sed 's|^\./|/|' | sort)"
packaged="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|' | sort)"
[ -n "$installed" ] || { echo "nothing installed" >&2; exit 1; }
if [ "$installed" != "$packaged" ]; then
    echo "installed (<) and packaged (>) differ:" >&2
    diff <(echo "$installed") <(echo "$packaged") >&2 || true
    exit 1
fi
echo "$(echo "$installed" | wc -l) files, all in $(basename "$deb")"
