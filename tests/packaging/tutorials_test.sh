#!/usr/bin/env bash
# Follows the help's tutorials as a reader does: every line of every <pre class="command"> block of
# every page, in the order of the contents, run from an empty folder against an installed tree.
# Usage: tutorials_test.sh SOURCE_DIR PREFIX
#   PREFIX: the installed tree (holds bin/ and share/). The pages name the samples by their
#   installed path (/usr/share/dotweave/...) and the programs by their bare names; both are mapped
#   onto PREFIX. A German page must hold the same commands as its English page.
# Fails on a line that is not a lone command, a command the program lacks, a non-zero exit, or a
# missing -o output.
set -euo pipefail
src=$1 prefix=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0 ran=0

fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# The pages of a help folder in the order of its contents file.
pages() { grep -o 'name="Local" value="[^"]*"' "$src/assets/help/$1/contents.hhc" | cut -d'"' -f4 | awk '!seen[$0]++'; }

# The command lines of a page, one a line, entities decoded.
commands() {
  awk '/<pre class="command">/ {inside = 1; sub(/.*<pre class="command">/, "")}
       inside && /<\/pre>/ {sub(/<\/pre>.*/, ""); if ($0 ~ /[^ ]/) print; inside = 0; next}
       inside && /[^ ]/ {print}' "$1" |
    sed -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e 's/&amp;/\&/g' -e 's/^ *//;s/ *$//'
}

# Whether an exported animation shows motion: its frames are not all the same picture (a ring
# turned about its own axis looks the same in every frame).
moves() {
  local out=$1 seq=${1%.[bB][mM][pP]}
  if [[ -e ${seq}0000.bmp ]]; then
    ! cmp -s "${seq}0000.bmp" "${seq}0001.bmp" || ! cmp -s "${seq}0000.bmp" "${seq}0002.bmp"
    return
  fi
  (($(ffmpeg -nostdin -v error -i "$out" -f framemd5 - </dev/null | grep -v '^#' | awk -F, '{print $NF}' |
    sort -u | wc -l) > 1))
}

# Runs one page's commands in a fresh empty folder.
follow() {
  local page=$1 line args program dir output i help
  dir=$work/${page//\//_}
  mkdir -p "$dir"
  while IFS= read -r line; do
    # Each line stands alone: no shell beyond words and quotes.
    if [[ $line =~ [\$\`\;\|\&\<\>\\] || $line =~ ^cd( |$) ]]; then
      fail "$page: not a lone command: $line"
      return
    fi
    eval "args=($line)"
    program=${args[0]}
    case $program in
      dotweave-cli | maskwright-cli) ;;
      *)
        fail "$page: unknown program: $line"
        return
        ;;
    esac
    help=$("$prefix/bin/$program" --help 2>&1)
    if ! grep -qE "^ *(usage: +)?$program ${args[1]}( |$)" <<<"$help"; then
      fail "$page: $program has no command \"${args[1]}\": $line"
      return
    fi
    args[0]=$prefix/bin/$program
    output=
    for ((i = 1; i < ${#args[@]}; ++i)); do
      case ${args[i]} in
        /usr/share/dotweave/* | /usr/share/maskwright/*)
          args[i]=$prefix/share/${args[i]#/usr/share/}
          [[ -e ${args[i]} ]] || fail "$page: names a file the install lacks: $line"
          ;;
        /*) fail "$page: names a file outside the install: $line" ;;
      esac
      if [[ ${args[i]} == -o || ${args[i]} == --output ]]; then output=${args[i + 1]:-}; fi
    done
    ran=$((ran + 1))
    if ! (cd "$dir" && timeout 300 "${args[@]}" </dev/null >"$dir/.log" 2>&1); then
      fail "$page: exit status not 0: $line
$(cat "$dir/.log")"
      return
    fi
    # A BMP sequence "-o OUT.bmp" (or "-o OUT") is written as OUT0000.bmp, OUT0001.bmp, ...
    if [[ -n $output && ! -s $dir/$output && ! -s $dir/${output%.[bB][mM][pP]}0000.bmp ]]; then
      fail "$page: $line wrote no $output"
      return
    fi
    if [[ $program == maskwright-cli && ${args[1]} == export ]] && ! moves "$dir/$output"; then
      fail "$page: the animation of $line does not move: every frame is the same"
    fi
  done < <(commands "$src/assets/help/$page")
}

for app in dotweave maskwright; do
  for page in $(pages "$app"); do
    [[ -e $src/assets/help/$app/$page ]] || continue # made at build time (command_line.htm)
    if ! diff <(commands "$src/assets/help/$app/$page") \
      <(commands "$src/assets/help/${app}_de/$page" 2>/dev/null) >/dev/null; then
      fail "${app}_de/$page does not hold the commands of $app/$page"
    fi
    follow "$app/$page"
  done
done
((ran > 0)) || fail "no page holds a command"
((failed == 0)) || exit 1
echo "every command of the tutorials ran ($ran lines)"
