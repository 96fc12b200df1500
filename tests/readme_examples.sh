#!/usr/bin/env bash
# Runs every example of a README that shows a command and its output, and
# compares what it prints with what the README shows. Examples stand in
# ```console blocks: a line "$ command" runs in bash, with the folders given
# on this script's command line first on PATH, in a scratch folder; the lines
# after it, up to the next "$ " line or the end of the block, are its
# standard output and standard error as shown.
#   readme_examples.sh README.md BIN_DIR...
set -uo pipefail
readme=$1
shift
for dir in "$@"; do PATH="$(cd "$dir" && pwd):$PATH"; done
export PATH LC_ALL=C
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
examples=0
command=""
expected=""
in_block=0
check() {
  [[ -z $command ]] && return
  examples=$((examples + 1))
  local actual
  actual=$(cd "$scratch" && bash -c "$command" 2>&1)
  if [[ "$actual" != "$expected" ]]; then
    failures=$((failures + 1))
    echo "README example differs: \$ $command"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") | sed 's/^/  /'
  fi
  command=""
  expected=""
}
while IFS= read -r line || [[ -n $line ]]; do
  if ((in_block == 0)); then
    [[ $line == '```console' ]] && in_block=1
    continue
  fi
  if [[ $line == '```' ]]; then
    check
    in_block=0
  elif [[ $line == '$ '* ]]; then
    check
    command=${line#\$ }
  elif [[ -n $command ]]; then
    expected+="${expected:+$'\n'}$line"
  fi
done <"$readme"
echo "$examples README examples run, $failures differ"
((examples > 0 && failures == 0))
