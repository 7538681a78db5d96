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
# The German help shows the windows in German: the same programs started with the German language
# file beside them; each picture gets the suffix "_de".
german="$work/german"
mkdir -p "$work/dotweave_de" "$work/maskwright_de" "$german"
cp "$root/assets/lang/Deutsch.dpix.lang" "$work/dotweave_de/"
printf '[Options]\nlanguage=Deutsch\n' >"$work/dotweave_de/Dotweave.cfg"
cp "$root/assets/lang/Deutsch.dsmth.lang" "$work/maskwright_de/"
printf '[Props]\nlanguage=Deutsch\n' >"$work/maskwright_de/Depthsmith.cfg"
run "$build/packaging/screenshots/dotweave_shots" "$root/assets/samples" "$work/dotweave_de" "$german"
run "$build/packaging/screenshots/maskwright_shots" "$root/assets/samples" "$work/maskwright_de" "$german"
for shot in "$german"/*.png; do
  name=${shot##*/}
  cp "$shot" "$out/${name%.png}_de.png"
done
