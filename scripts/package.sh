#!/usr/bin/env bash
# Builds the Debian package from the tree with Debian's own tools (debian/, dpkg-buildpackage,
# dependencies from the shared libraries the program and its audio module use) in a copy of the
# tree, then checks it with lintian: no errors allowed. The .deb goes to build-deb/ or to $1.
# Usage: scripts/package.sh [output-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build-deb}" && cd "${1:-$root/build-deb}" && pwd)
source "$root/scripts/packages.sh"
install_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_TOOLS[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tunelet"
# The tree as it stands, without build folders: from git when it is a checkout.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$root" && git ls-files -z -co --exclude-standard |
        tar --null --ignore-failed-read -T - -cf -) | tar -C "$work/tunelet" -xf -
else
    tar -C "$root" --exclude='./build*' -cf - . | tar -C "$work/tunelet" -xf -
fi
(cd "$work/tunelet" && dpkg-buildpackage -b -us -uc >"$work/build.log" 2>&1) || {
    tail -50 "$work/build.log" >&2
    exit 1
}
rm -f "$out"/tunelet_*.deb
cp "$work"/tunelet_*.deb "$out/"
deb=$(ls "$out"/tunelet_*.deb)
lintian --fail-on error "$deb"
echo "$deb"
