#!/usr/bin/env bash
# The man page and the completions that the build makes (cli/documents.cpp):
# the man page renders without a warning and tells of every subcommand and
# option that --help does; bash completes subcommands, options and option
# values; the zsh and fish scripts parse, where those shells are installed.
# Usage: documents_test.sh STOICH DIR (DIR holds stoich.1, stoich.bash,
# _stoich, stoich.fish).
set -euo pipefail
stoich=$1
dir=$2
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

subcommands=$("$stoich" --help | awk '/^Subcommands:/ {on = 1; next} on && /^  [a-z]/ {print $1}' | grep -v '^help$')
[[ -n $subcommands ]] || fail "no subcommands in stoich --help"

# The man page.
if command -v groff >/dev/null; then
  warnings=$(groff -man -Tutf8 -ww -z "$dir/stoich.1" 2>&1) || fail "groff failed"
  [[ -z $warnings ]] || fail "groff warns: $warnings"
  page=$(groff -man -Tascii -P-c -P-b -P-u "$dir/stoich.1" 2>/dev/null | sed 's/ *$//')
  for sub in $subcommands; do
    grep -q "^   $sub\$" <<<"$page" || fail "man page: no section for $sub"
    for option in $("$stoich" "$sub" --help | grep -o -- ' --[a-z-]*' | sort -u); do
      grep -q -- "$option" <<<"$page" || fail "man page: $sub has no $option"
    done
  done
else
  echo "groff not installed: the man page is not rendered"
fi

# bash: what the completion offers for the words typed so far.
complete_bash() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _stoich; echo "${COMPREPLY[*]}"' \
    sh "$dir/stoich.bash" "$@"
}
expect() {
  local want=$1
  shift
  local got
  got=$(complete_bash "$@")
  [[ $got == "$want" ]] || fail "bash completion of '$*': '$got', not '$want'"
}
expect "mass" stoich mas
expect "isotopes" stoich help iso
expect "--weights" stoich mass --wei
expect "standard original" stoich mass --weights ""
expect "--dilute" stoich solution --di
expect "" stoich mass C6H12O6
for sub in $subcommands; do
  [[ $(complete_bash stoich "${sub:0:$((${#sub} - 1))}") == *"$sub"* ]] || fail "bash does not complete $sub"
  offered=$(complete_bash stoich "$sub" --)
  for option in $("$stoich" "$sub" --help | grep -o -- ' --[a-z-]*' | sort -u); do
    [[ " $offered " == *" $option "* ]] || fail "bash completion of $sub: no $option"
  done
done

if command -v zsh >/dev/null; then zsh -n "$dir/_stoich" || fail "zsh cannot parse _stoich"; fi
if command -v fish >/dev/null; then fish -n "$dir/stoich.fish" || fail "fish cannot parse stoich.fish"; fi

exit $failed
