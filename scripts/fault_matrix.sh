#!/usr/bin/env bash
# The whole fault-injection matrix: every system call of every file
# operation of kivo failed in turn with each of EIO, ENOSPC, EDQUOT, EACCES,
# EINTR and EAGAIN (make test runs one errno per call). Takes some minutes.
#
# Usage: scripts/fault_matrix.sh [BUILD] [more fault_injection.py options]
#        (default BUILD: build; built already)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
shift || true
[ -x "$build/kivo" ] || { echo "fault_matrix: no kivo in $build; build first" >&2; exit 2; }
exec python3 "$here/../tests/fault_injection.py" --kivo "$build/kivo" --errnos EIO,ENOSPC,EDQUOT,EACCES,EINTR,EAGAIN "$@"
