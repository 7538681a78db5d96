#!/usr/bin/env bash
# Makes the screenshots of the help from the built windows, under Xvfb:
#   scripts/make_help_shots.sh [BUILD_DIR [OUT_DIR]]
# OUT_DIR defaults to assets/help/screenshots, which the help files take their pictures from;
# run it after changing a window and commit the new pictures.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
out="${2:-$root/assets/help/screenshots}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/dotweave" "$work/maskwright" "$work/config"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=xcb
run() { xvfb-run -a -s '-screen 0 1280x1024x24' "$@"; }
run "$build/packaging/screenshots/dotweave_shots" "$root/assets/samples" "$work/dotweave" "$out"
run "$build/packaging/screenshots/maskwright_shots" "$root/assets/samples" "$work/maskwright" "$out"
