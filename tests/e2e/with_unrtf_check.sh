#!/bin/bash
# Runs the ops-logs scenario, then reads the log it saved with Debian's unrtf and compares
# that text with the pane's text the scenario wrote beside it:
#
#   with_unrtf_check.sh WORK_DIR COMMAND ARGS...
#
# WORK_DIR is the scenario's own folder, holding ops-logs-saved.log and ops-logs-pane.txt.
set -u
work="$1"
shift
command -v unrtf >/dev/null || { echo "with_unrtf_check: unrtf is not installed" >&2; exit 1; }
"$@" || exit $?
exec python3 "$(dirname "$0")/rtf_text_check.py" "$work/ops-logs-saved.log" "$work/ops-logs-pane.txt"
