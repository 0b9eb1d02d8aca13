#!/usr/bin/env bash
# Usage: install_test.sh BUILD_DIR
# Installs the built tree into temporary prefixes, as an ordinary user when run as root (the build
# is then root's, as when a user installs from a build that root made), and checks that nothing
# is written into the build folder; validates what the desktop reads; then opens a WAV file with
# xdg-open's generic fallback, which runs the desktop entry's Exec as it stands: the installed
# program plays it (SDL's disk driver writes what it plays), takes its audio module from the
# prefix, ends on SIGTERM and keeps setup.ini in the user's config folder.
set -euo pipefail
build=$(cd "$1" && pwd)
# shellcheck source=support/installedprogram.sh
source "$(dirname "${BASH_SOURCE[0]}")/support/installedprogram.sh"
chmod 755 "$tmp"

# Root installs as nobody, who may read the build but not write it.
as_user=()
if [[ $(id -u) -eq 0 ]]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    "${as_user[@]}" test -r "$build/cmake_install.cmake" ||
        fail "nobody cannot read $build: put the build where every user can read it"
fi
mkdir "$tmp/user"
[[ ${#as_user[@]} -eq 0 ]] || chown nobody "$tmp/user"

touch "$tmp/stamp"
sleep 1  # a write within the same second as the stamp would not count as newer
# A blank in the path: the entry must quote it. Without one: the entry gives the path bare.
quoted="$tmp/user/my apps"
bare="$tmp/user/apps"
for prefix in "$quoted" "$bare"; do
    "${as_user[@]}" cmake --install "$build" --prefix "$prefix" >/dev/null 2>"$tmp/install.err" ||
        fail "install into $prefix: $(cat "$tmp/install.err")"
    expect_installed "not installed" "$prefix/bin" "$prefix/lib/tunelet" "$prefix/share"
    check_desktop_entry "$prefix/share" "$prefix/bin/tunelet"
done
grep -qxF "Exec=\"$quoted/bin/tunelet\" %F" "$quoted/share/applications/$app.desktop" ||
    fail "unexpected $(grep '^Exec=' "$quoted/share/applications/$app.desktop")"
grep -qxF "Exec=$bare/bin/tunelet %F" "$bare/share/applications/$app.desktop" ||
    fail "unexpected $(grep '^Exec=' "$bare/share/applications/$app.desktop")"
# CMake's own list of installed files is the only thing an install may leave in the build folder.
# ctest, which runs this test, keeps its log, checkpoint and timings in Testing/Temporary while
# it runs (under -j, as other tests end); those names there are its own.
ctest_own="$build/Testing/Temporary"
written=$(find "$build" -newer "$tmp/stamp" ! -name install_manifest.txt \
    ! -path "$ctest_own" ! \( -path "$ctest_own/*" -type f \( -name 'LastTest*.log*' \
    -o -name 'LastTestsFailed*.log*' -o -name CTestCheckpoint.txt -o -name CTestCostData.txt \) \) \
    -print)
[[ -z $written ]] || fail "installing wrote into the build folder: $written"
prefix=$bare

write_tone "$tmp/music/tone.wav"

# No desktop named: xdg-open takes its generic way, the default application for the file's type,
# and runs the first word of its Exec as the program.
printf '[Default Applications]\naudio/x-wav=%s.desktop\naudio/wav=%s.desktop\n' "$app" "$app" \
    >"$tmp/config/mimeapps.list"
cd "$tmp/music"
env -i PATH="$PATH" DISPLAY=:tunelet-test XDG_DATA_HOME="$prefix/share" XDG_DATA_DIRS="$tmp/none" \
    "${program_env[@]}" \
    ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
    ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
    xdg-open "$tmp/music/tone.wav" >"$tmp/xdg-open.log" 2>&1 &
opener=$!
started=("$opener")
pid=""
for _ in $(seq 600); do
    pid=$(pgrep -x -P "$opener" tunelet || true)
    [[ -n $pid ]] && break
    kill -0 "$opener" 2>/dev/null || fail "xdg-open ended without starting Tunelet: $(cat "$tmp/xdg-open.log")"
    sleep 0.1
done
[[ -n $pid ]] || fail "xdg-open did not start Tunelet"
started+=("$pid")
[[ $(readlink "/proc/$pid/exe") == "$prefix/bin/tunelet" ]] || fail "started $(readlink "/proc/$pid/exe")"
tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qxF "$prefix/bin/tunelet $tmp/music/tone.wav " ||
    fail "started with: $(tr '\0' ' ' <"/proc/$pid/cmdline")"

expect_sound "the installed program" "$pid"
expect_module "$pid" "$prefix/lib/tunelet/libtunelet_audio.so"
# xdg-open waits for the program and fails unless it ends with status 0.
expect_clean_end "$pid" "$opener" "$tmp/xdg-open.log"
expect_settings "$prefix/bin/tunelet"
echo "installed, validated, played from $prefix; settings in $tmp/config/tunelet/setup.ini"
