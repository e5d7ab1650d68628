#!/usr/bin/env bash
# No source of the libraries or the command reads or writes the private
# members of libc's FILE (_IO_read_ptr and the like): a name that begins
# with _IO_, less the buffering modes that setvbuf takes. A name that only
# holds _IO_ inside it (ZOR_IO_TIMEOUT) is no such member.
# Argument: the source tree.
set -euo pipefail
cd "$1"
found=$(grep -rnE --include='*.cpp' --include='*.h' --include='*.c' --include='*.y' \
  '(^|[^A-Za-z0-9_])_IO_' base batchlib batchcmd kernel | grep -v '_IONBF\|_IOLBF\|_IOFBF' || true)
if [ -n "$found" ]; then
  echo "libc's private stream members used:"
  echo "$found"
  exit 1
fi
echo "no libc private stream members used"
