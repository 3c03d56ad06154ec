# The wall time of one run of a command, for the bench scripts to source.
now_ns() { date +%s%N; }
# The wall time of one run of the command, in nanoseconds; its output and
# its exit status are dropped.
time_ns() {
    local start
    start=$(now_ns)
    "$@" >/dev/null 2>&1 || true
    echo $(($(now_ns) - start))
}
