#!/usr/bin/env bash
# Checks of the install and the package.
# Usage: packaging_test.sh STEP SOURCE_DIR BUILD_DIR WORK_DIR [window program...]
# STEP: install (into WORK_DIR/root with prefix /usr), files, run, prefix, desktop, deb. The trailing words
# name the window programs that are built (Dotweave, Maskwright): they are installed too.
set -euo pipefail
step=$1 src=$2 build=$3 work=$4
shift 4
windows=("$@")
root=$work/root

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A constant of platform/desktop_ids.h, the one place of the desktop names.
desktop_name() { sed -n "s/.*$1\\[\\] = \"\\([^\"]*\\)\".*/\\1/p" "$src/platform/desktop_ids.h"; }
# The desktop ids of the window programs that are built and so installed.
ids() { for w in "${windows[@]}"; do desktop_name "k${w}AppId"; done; }

# Every file the install holds, relative to the prefix, sorted.
expected_files() {
  local id size tool
  for tool in dotweave-cli maskwright-cli "${windows[@]}"; do echo "bin/$tool"; done
  # The video module, loaded at the first video use.
  echo "$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")/dotweave/dwvideo.so"
  echo share/dotweave/Masks/sphere_ring.bmp
  echo share/dotweave/Masks/practice_ring.png
  echo share/dotweave/Masks/practice_square.png
  echo share/dotweave/Masks/practice_word.png
  echo share/dotweave/Masks/text_mask.png
  echo share/dotweave/Textures/waves_texture.bmp
  echo share/maskwright/Models/pyramid.3ds
  echo share/maskwright/Models/torus.3ds
  # Compiled help and the language files of each program lie beside its samples.
  echo share/dotweave/deepix.chm
  echo share/dotweave/deepix_de.chm
  echo share/maskwright/depthsmith.chm
  echo share/maskwright/depthsmith_de.chm
  for f in "$src"/assets/lang/*.dpix.lang; do if [[ -e $f ]]; then echo "share/dotweave/${f##*/}"; fi; done
  for f in "$src"/assets/lang/*.dsmth.lang; do if [[ -e $f ]]; then echo "share/maskwright/${f##*/}"; fi; done
  for id in $(ids); do
    echo "share/applications/$id.desktop"
    echo "share/metainfo/$id.metainfo.xml"
    echo "share/icons/hicolor/scalable/apps/$id.svg"
    for size in 16 22 24 32 48 64 128 256; do
      echo "share/icons/hicolor/${size}x${size}/apps/$id.png"
    done
  done
  for tool in "${windows[@]}"; do echo "share/man/man1/$tool.1.gz"; done
  for tool in dotweave-cli maskwright-cli; do
    echo "share/man/man1/$tool.1.gz"
    echo "share/bash-completion/completions/$tool"
  done
  echo share/doc/dotweave/changelog.gz
  echo share/doc/dotweave/copyright
}

step_install() {
  rm -rf "$work"
  mkdir -p "$work"
  DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" ||
    fail "cmake --install: $(cat "$work/install.log")"
}

step_files() {
  diff <(expected_files | sort) <(cd "$root/usr" && find . -type f -o -type l | sed 's|^\./||' | sort) ||
    fail "installed files differ from the expected ones (< missing, > unexpected)"
  # Each PNG icon has the size its folder says (width and height of the PNG header).
  local png size
  for png in "$root"/usr/share/icons/hicolor/*x*/apps/*.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    [[ $(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}') == "$size" ]] ||
      fail "$png is not $size"
  done
  for tool in dotweave-cli maskwright-cli "${windows[@]}"; do
    [[ -x $root/usr/bin/$tool ]] || fail "bin/$tool is not executable"
  done
}

# The installed tools run from the install alone and render the installed samples exactly as the
# built tools render the samples of the source tree.
step_run() {
  local out=$work/run bin=$root/usr/bin share=$root/usr/share
  local dw=$build/cli/dotweave-cli/dotweave-cli mw=$build/cli/maskwright-cli/maskwright-cli
  rm -rf "$out"
  mkdir -p "$out"
  for window in "${windows[@]}"; do
    window_starts "$window" "$bin"
  done
  for tool in dotweave-cli maskwright-cli; do
    ! readelf -d "$bin/$tool" | grep -qF "$build" || fail "$tool still points into the build tree"
  done
  "$bin/maskwright-cli" render "$share/maskwright/Models/torus.3ds" -o "$out/torus.bmp" --rotate 1,0,0
  "$mw" render "$src/assets/samples/torus.3ds" -o "$out/torus.built.bmp" --rotate 1,0,0
  "$bin/dotweave-cli" render "$out/torus.bmp" -o "$out/torus.png" \
    --texture "$share/dotweave/Textures/waves_texture.bmp"
  "$dw" render "$out/torus.built.bmp" -o "$out/torus.built.png" \
    --texture "$src/assets/samples/waves_texture.bmp"
  "$bin/dotweave-cli" render "$share/dotweave/Masks/text_mask.png" -o "$out/text.bmp" --set Randm=1
  "$dw" render "$src/assets/samples/text_mask.png" -o "$out/text.built.bmp" --set Randm=1
  for picture in torus.bmp torus.png text.bmp; do
    [[ -s $out/$picture ]] || fail "no $picture"
    cmp "$out/$picture" "$out/${picture%.*}.built.${picture##*.}" || fail "$picture differs"
  done

  local page
  for tool in dotweave-cli maskwright-cli; do
    page=$(MANWIDTH=100 man -P cat -l "$share/man/man1/$tool.1.gz" 2>&1)
    grep -q -- "--output" <<<"$page" || fail "the manual page of $tool lacks its options: $page"
    grep -A1 "^SYNOPSIS" <<<"$page" | grep -qE "$tool +render" || fail "$tool has no synopsis: $page"
  done
  local words
  words=$(PATH=$bin:$PATH bash -c 'source "$1"; COMP_WORDS=(maskwright-cli ""); COMP_CWORD=1
    _dw_cli maskwright-cli; echo "${COMPREPLY[*]}"' - "$share/bash-completion/completions/maskwright-cli")
  [[ $words == "export render view --help" ]] || fail "completion of maskwright-cli gave '$words'"
}

# Another prefix: the programs find their data from wherever bin/ lands.
step_prefix() {
  local other=$work/prefix
  rm -rf "$other"
  DESTDIR=$other cmake --install "$build" --prefix /opt/dotweave >"$work/prefix.log" ||
    fail "cmake --install --prefix: $(cat "$work/prefix.log")"
  [[ -f $other/opt/dotweave/share/dotweave/Masks/sphere_ring.bmp ]] || fail "no samples under /opt"
  "$other/opt/dotweave/bin/maskwright-cli" render \
    "$other/opt/dotweave/share/maskwright/Models/pyramid.3ds" -o "$other/pyramid.bmp"
  for window in "${windows[@]}"; do
    window_starts "$window" "$other/opt/dotweave/bin"
  done
}

# The entries of both window programs validate, as made in the build folder (a program not built
# yet installs none) and as installed together with their icons.
# An installed window program (bin/ of the prefix in $2) starts from the install and takes its
# settings folder in the XDG config folder, not beside itself, though root could write there.
window_starts() {
  local program=$1 bin=$2 config=$work/config-$step-$1 pid i
  local folder=$config/$(tr '[:upper:]' '[:lower:]' <<<"$program")
  rm -rf "$config"
  XDG_CONFIG_HOME=$config QT_QPA_PLATFORM=offscreen "$bin/$program" >"$config.log" 2>&1 &
  pid=$!
  for ((i = 0; i < 300; i++)); do
    [[ -d $folder ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null || fail "$program ended at start: $(cat "$config.log")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  [[ -d $folder ]] || fail "$program took no settings folder in $config"
}

step_desktop() {
  local made=$build/packaging report entry
  for entry in "$made"/*.desktop; do
    report=$(desktop-file-validate "$entry" 2>&1) || fail "$report"
    ! grep -E "error|warning" <<<"$report" || fail "$entry: $report"
  done
  appstreamcli validate --no-net "$made"/*.metainfo.xml || fail "metainfo does not validate"
  appstreamcli validate-tree --no-net "$root" || fail "the installed metainfo does not validate"
  local types
  types=$(desktop_name kModelMimeTypes)
  grep -qxF "MimeType=$types" "$made/$(desktop_name kMaskwrightAppId).desktop" ||
    fail "Maskwright's entry does not offer it for $types"
  # File managers know these types from the shared MIME database (a type it lacked would need a
  # package file of our own); our sample models are of the first type there, by name and content.
  local db=/usr/share/mime/packages/freedesktop.org.xml type model
  for type in ${types//;/ }; do
    grep -qF "type=\"$type\"" "$db" || fail "the MIME database has no $type"
  done
  for model in "$src"/assets/samples/*.3ds; do
    type=$(gio info -a standard::content-type "$model" | sed -n 's/.*content-type: //p')
    [[ $type == "${types%%;*}" ]] || fail "$model is taken for $type"
  done
}

step_deb() {
  local out=$work/deb deb
  rm -rf "$out"
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
  deb=$(ls "$out"/dotweave_*.deb)
  diff <(expected_files | sort) <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort) ||
    fail "the package's files differ from the expected ones (< missing, > unexpected)"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  # libqt6gui6 brings the X11 platform plugin that no program links.
  for need in libc6 libqt6gui6 libqt6widgets6 libavcodec libjpeg62-turbo; do
    grep -q "$need" <<<"$depends" || fail "Depends lacks $need: $depends"
  done
  lintian --fail-on error "$deb" || fail "lintian reports errors"
}

"step_$step"
