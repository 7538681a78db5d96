#!/usr/bin/env bash
# Installs what is missing, builds and starts a program: Dotweave (the default) or, with the
# first argument "maskwright", Maskwright. Further arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
program=build/dotweave/Dotweave
case "${1:-}" in
  dotweave) shift ;;
  maskwright) program=build/maskwright/Maskwright; shift ;;
esac
scripts/setup.sh
scripts/build.sh release
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: start it from a desktop session, or under a virtual one with" >&2
  echo "  xvfb-run -a $program" >&2
  echo "Without a window, the command-line tools in build/cli/ work too (see README.md)." >&2
  exit 1
fi
exec "$program" "$@"
