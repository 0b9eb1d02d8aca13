#!/usr/bin/env bash
# Usage: package_test.sh DEB
# The Debian package unpacked into a throw-away root: lintian has no errors, every file of ours
# is where Debian puts it, the desktop entry starts /usr/bin/tunelet, and the unpacked program
# answers --version and plays a WAV file with its audio module from the unpacked tree.
set -euo pipefail
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
# shellcheck source=support/installedprogram.sh
source "$(dirname "${BASH_SOURCE[0]}")/support/installedprogram.sh"

lintian --fail-on error "$deb" || fail "lintian reports errors"
dpkg-deb -I "$deb" control | grep -q '^Depends:.*libfluidsynth' ||
    fail "no library dependencies: $(dpkg-deb -I "$deb" control)"

root="$tmp/root"
dpkg-deb -x "$deb" "$root"
libdir=$root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/tunelet
expect_installed "not in the package" "$root/usr/bin" "$libdir" "$root/usr/share"
[[ -f $root/usr/share/doc/tunelet/copyright ]] || fail "not in the package: the copyright file"
check_desktop_entry "$root/usr/share" /usr/bin/tunelet
grep -qxF 'Exec=/usr/bin/tunelet %F' "$root/usr/share/applications/$app.desktop" ||
    fail "$(grep '^Exec' "$root/usr/share/applications/$app.desktop")"

[[ $("$root/usr/bin/tunelet" --version) == Tunelet\ * ]] || fail "--version"

write_tone "$tmp/music/tone.wav"
env "${program_env[@]}" "$root/usr/bin/tunelet" "$tmp/music/tone.wav" &
pid=$!
started=("$pid")
expect_sound "the unpacked program" "$pid"
expect_module "$pid" "$libdir/libtunelet_audio.so"
expect_clean_end "$pid" "$pid"
expect_settings "$root/usr/bin/tunelet"
echo "package $(basename "$deb"): lintian clean of errors, unpacked, played"
