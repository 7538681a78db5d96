# bash completion for dotweave-cli and maskwright-cli. The options and their values are read from
# the tool's own --help, so a new option completes without a change here.

_dw_cli_help() {
  # Cached per tool: the help text does not change while the shell runs.
  local var="_dw_cli_help_${1//[^a-zA-Z0-9]/_}"
  if [[ -z ${!var-} ]]; then
    printf -v "$var" '%s' "$("$1" --help 2>/dev/null)"
  fi
  printf '%s\n' "${!var}"
}

_dw_cli() {
  local cur prev tool=$1 help
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  help=$(_dw_cli_help "$tool")

  if ((COMP_CWORD == 1)); then
    local commands
    commands=$(grep -oE "(usage: +|^ +)${tool##*/} [a-z]+" <<<"$help" | awk '{print $NF}' | sort -u)
    mapfile -t COMPREPLY < <(compgen -W "$commands --help" -- "$cur")
    return
  fi

  # An option whose help line names a value after it ("--texture FILE", "--size WxH") takes one.
  if [[ $prev == -* ]]; then
    local line metavar
    line=$(grep -E -- "^ +(-[a-zA-Z], )?${prev}( |,|$)|^ +-[a-zA-Z], ${prev}( |$)" <<<"$help" | head -1)
    metavar=$(sed -E 's/^ +(-[a-zA-Z], )?--?[a-zA-Z-]+//' <<<"$line")
    if [[ $metavar == " "[^\ ]* ]]; then
      metavar=${metavar# }
      case ${metavar%% *} in
        FILE | OUT* | MASK* | MODEL* | PICTURE*) mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
        *) COMPREPLY=() ;;
      esac
      return
    fi
  fi

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u)" -- "$cur")
    return
  fi
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

complete -o filenames -F _dw_cli dotweave-cli maskwright-cli
