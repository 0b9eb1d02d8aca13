# Shared by the benchmarks that scan a tree: sourced, not run.
# Needs WORK (a scratch folder) set by the caller; prepare_root sets ROOT.

run_find() { find "$ROOT" -xdev -type f \( -iname '*.mid' -o -iname '*.wav' \); }
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
now_ns() { date +%s%N; }

# $1: a shape of make_tree.py ("library", the default, or "deep"), optionally with the percent
# of MIDI and WAV files after a colon ("deep:10"), generated in WORK; or an existing folder, such
# as a real volume's mount point, scanned as it is.
prepare_root() {
    local what="${1:-library}"
    local shape="${what%%:*}"
    if [[ "$shape" == library || "$shape" == deep ]]; then
        ROOT="$WORK/tree"
        echo "Generating the $what tree in $ROOT ..."
        if [[ "$what" == *:* ]]; then
            python3 bench/make_tree.py "$ROOT" --shape "$shape" --matches "${what#*:}"
        else
            python3 bench/make_tree.py "$ROOT" --shape "$shape"
        fi
    elif [[ -d "$what" ]]; then
        ROOT="$what"
    else
        echo "not a tree shape nor a folder: $what" >&2
        exit 2
    fi
    echo "Filesystem: $(df --output=source,fstype "$ROOT" | tail -1)"
    echo "$(find "$ROOT" -xdev -type d | wc -l) folders, $(find "$ROOT" -xdev -type f | wc -l) files"
}

# Empties the page, dentry and inode caches (root only); false when the kernel refuses.
drop_caches() {
    sync
    echo 3 2>/dev/null >/proc/sys/vm/drop_caches
}

# Checks that the file list in $1 (one path a line) is what find lists, less what the Find
# command leaves out on purpose: hidden files, read-only files, files in hidden or read-only
# folders, and anything behind a symbolic link or a mount point. $2 names the contender in the
# report. On a live volume ($3 = live) files come and go between the runs: differences are
# reported, not fatal.
check_same_files() {
    sort "$1" >"$WORK/ours-sorted"
    run_find | sort >"$WORK/find-all"
    find "$ROOT" -xdev -mindepth 1 \( -name '.*' -o -type d ! -perm -u=w \) -prune -o -type f \
        -perm -u=w \( -iname '*.mid' -o -iname '*.wav' \) -print | sort >"$WORK/find-expected"
    echo "find found $(wc -l <"$WORK/find-all"), of which $(wc -l <"$WORK/find-expected") are" \
        "neither hidden, read-only nor in a hidden or read-only folder; the $2 found" \
        "$(wc -l <"$WORK/ours-sorted")"
    if cmp -s "$WORK/ours-sorted" "$WORK/find-expected"; then
        echo "check: PASS (same files)"
    elif [[ "${3:-}" == live ]]; then
        echo "check: $(diff "$WORK/ours-sorted" "$WORK/find-expected" | grep -c '^[<>]') lines" \
            "differ (a live volume changes between runs):"
        diff "$WORK/ours-sorted" "$WORK/find-expected" | head -10
    else
        echo "check: FAIL"
        diff "$WORK/ours-sorted" "$WORK/find-expected" | head -20
        exit 1
    fi
}
