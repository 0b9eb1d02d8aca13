# Shared by the benchmarks that scan the generated tree: sourced, not run.
# Needs ROOT (the tree) and WORK (a scratch folder) set by the caller.

run_find() { find "$ROOT" -xdev -type f \( -iname '*.mid' -o -iname '*.wav' \); }
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# Checks that the file list in $1 (one path a line) is what find lists, less what the Find
# command leaves out on purpose: hidden files, files in hidden folders, read-only files, and
# anything behind a symbolic link or a mount point. $2 names the contender in the report.
check_same_files() {
    sort "$1" >"$WORK/ours-sorted"
    run_find | sort >"$WORK/find-all"
    find "$ROOT" -xdev -mindepth 1 -name '.*' -prune -o -type f -perm -u=w \
        \( -iname '*.mid' -o -iname '*.wav' \) -print | sort >"$WORK/find-expected"
    echo "find found $(wc -l <"$WORK/find-all"), of which $(wc -l <"$WORK/find-expected") are" \
        "neither hidden, in a hidden folder nor read-only; the $2 found $(wc -l <"$WORK/ours-sorted")"
    if cmp -s "$WORK/ours-sorted" "$WORK/find-expected"; then
        echo "check: PASS (same files)"
    else
        echo "check: FAIL"
        diff "$WORK/ours-sorted" "$WORK/find-expected" | head -20
        exit 1
    fi
}
