#!/usr/bin/env bash
# One test program run whole: all its cases in one process, in their
# order, so that a case that leans on another's leftovers shows. Runs in a
# fresh folder NAME under the current one, its output in NAME/log.txt;
# prints the failures only.
#
#   run-whole.sh NAME PROGRAM
set -uo pipefail
name=$1 program=$2
rm -rf "$name" && mkdir "$name" && cd "$name" || exit 1
"$program" >log.txt 2>&1
status=$?
if [ "$status" -ne 0 ]; then
  echo "$program run whole: exit $status (output in $PWD/log.txt)"
  grep -E '^\[  FAILED  \]|Failure$|ERROR' log.txt | head -n 20
fi
exit "$status"
