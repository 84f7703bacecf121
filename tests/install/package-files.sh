#!/usr/bin/env bash
# The package holds exactly the files `cmake --install` puts under /usr, and
# pulls in what a station needs at run time beyond its linked libraries: Qt
# SQL's SQLite driver, a plugin shlibdeps cannot see, for the records every
# station keeps; the PostgreSQL driver only recommended, for a line's database.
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

# Names in a control field, one a line, version constraints dropped.
field() { dpkg-deb -f "$deb" "$1" | tr ',|' '\n\n' | sed 's/(.*)//; s/^ *//; s/ *$//'; }
depends="$(field Depends)" recommends="$(field Recommends)"
grep -qx libqt6sql6-sqlite <<<"$depends" || { echo "Depends lacks libqt6sql6-sqlite:" $depends >&2; exit 1; }
grep -qx libqt6sql6-psql <<<"$recommends" || { echo "Recommends lacks libqt6sql6-psql:" $recommends >&2; exit 1; }
if grep -qx libqt6sql6-psql <<<"$depends"; then
    echo "Depends holds libqt6sql6-psql, which a station without a shared database does not need" >&2
    exit 1
fi

installed="$(cd "$staging" && find . ! -type d | sed 's|^\./|/|' | sort)"
packaged="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|' | sort)"
[ -n "$installed" ] || { echo "nothing installed" >&2; exit 1; }
if [ "$installed" != "$packaged" ]; then
    echo "installed (<) and packaged (>) differ:" >&2
    diff <(echo "$installed") <(echo "$packaged") >&2 || true
    exit 1
fi
echo "$(echo "$installed" | wc -l) files, all in $(basename "$deb"); the SQLite driver a dependency, the PostgreSQL one recommended"
