#!/bin/sh
# Stands in for a command line tool under that tool's name, for help2man: prints the help of the
# tool named by DW_HELP_OF in the form help2man takes as the synopsis ("Usage:", further forms on
# lines of their own as "or:"). The sanitizer build's leak report is no part of the help.
ASAN_OPTIONS=detect_leaks=0 "$DW_HELP_OF" "$@" |
  sed -e 's/^usage:/Usage:/' -e 's/^  *\([a-z-]*-cli \)/  or: \1/'
