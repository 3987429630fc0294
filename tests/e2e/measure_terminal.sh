#!/usr/bin/env bash
# Measures the terminal front end in a real terminal (tmux): the CPU time the
# program takes while it waits at the menu prompt, and the bytes it writes for
# a full redraw of the menu and for one typed key, beside the number of cells
# that changed (the least any front end must send).
# Usage: tests/e2e/measure_terminal.sh [path/to/korvanex] [idle seconds]
set -euo pipefail

program=$(realpath "${1:-build/korvanex}")
idle_seconds=${2:-10}
socket="korvanex-measure-$$"
output=$(mktemp)
tmux_() { LC_ALL=C.UTF-8 tmux -L "$socket" -f /dev/null "$@"; }
socket_path=""
cleanup() {
    tmux_ kill-server 2>/dev/null || true
    rm -f "$output" "$socket_path"  # tmux leaves its socket behind
}
trap cleanup EXIT

wait_for() {  # a text on the screen, for at most 15 s
    for _ in $(seq 750); do
        tmux_ capture-pane -p -t m | grep -qF -- "$1" && return 0
        sleep 0.02
    done
    echo "timed out waiting for: $1" >&2
    exit 1
}
settle() { sleep 0.3; }  # lets the last output arrive before it is counted
bytes() { stat -c %s "$output"; }
screen() { tmux_ capture-pane -p -N -t m; }

# Cells that differ between two screens. Both are white on blue throughout,
# so the characters decide.
changed_cells() {
    awk 'NR == FNR { before[FNR] = $0; next }
         { for (c = 1; c <= 80; ++c) if (substr(before[FNR], c, 1) != substr($0, c, 1)) ++changed }
         END { print changed + 0 }' "$1" "$2"
}

tmux_ start-server \; set-option -g default-terminal tmux-256color \; \
    new-session -d -s m -x 80 -y 25 -e LC_ALL=C.UTF-8 -- "$program"
socket_path=$(tmux_ display-message -p '#{socket_path}')
tmux_ pipe-pane -O -t m "cat > '$output'"
wait_for "DESIRED?"
settle

pid=$(tmux_ display-message -p -t m '#{pane_pid}')
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(ticks)
sleep "$idle_seconds"
after=$(ticks)
echo "idle at the menu prompt for ${idle_seconds} s: $(( (after - before) * 1000 / $(getconf CLK_TCK) )) ms of CPU time (utime+stime)"

start=$(bytes)
tmux_ send-keys -t m -l 7
wait_for "DESIRED? 7"
settle
echo "one typed key (1 changed cell): $(( $(bytes) - start )) bytes"
start=$(bytes)
tmux_ send-keys -t m BSpace
settle
echo "one Backspace (1 changed cell): $(( $(bytes) - start )) bytes"

tmux_ send-keys -t m -l 9
tmux_ send-keys -t m Enter
wait_for "WHAT IS THE SPEED IN M.P.H.?"
tmux_ send-keys -t m -l 100
tmux_ send-keys -t m Enter
wait_for "TO RETURN TO MENU HIT <ENTER> ?"
settle
previous=$(mktemp)
screen > "$previous"
start=$(bytes)
tmux_ send-keys -t m Enter
wait_for "DESIRED?"
settle
menu=$(mktemp)
screen > "$menu"
echo "full menu redraw after item 9 ($(changed_cells "$previous" "$menu") changed cells): $(( $(bytes) - start )) bytes"
rm -f "$previous" "$menu"
