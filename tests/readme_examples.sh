#!/usr/bin/env bash
# Runs every example of the documentation that shows a command and its
# output, and compares what it prints with what the page shows. Examples
# stand in ```console blocks: a line "$ command" runs in bash, with the
# folders given before "--" first on PATH, in a scratch folder; the lines
# after it, up to the next "$ " line or the end of the block, are its
# standard output and standard error as shown.
#   readme_examples.sh BIN_DIR... -- PAGE.md...
set -uo pipefail
while (($# > 0)) && [[ $1 != -- ]]; do
  PATH="$(cd "$1" && pwd):$PATH"
  shift
done
(($# > 1)) || {
  echo "usage: readme_examples.sh BIN_DIR... -- PAGE.md..." >&2
  exit 2
}
shift
export PATH LC_ALL=C
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
examples=0
all_blocks=0
check() {
  [[ -z $command ]] && return
  examples=$((examples + 1))
  local actual
  actual=$(cd "$scratch" && bash -c "$command" 2>&1)
  if [[ "$actual" != "$expected" ]]; then
    failures=$((failures + 1))
    echo "$page:$command_line: example differs: \$ $command"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") | sed 's/^/  /'
  fi
  command=""
  expected=""
}
for page in "$@"; do
  command=""
  expected=""
  in_block=0
  number=0
  blocks=0
  while IFS= read -r line || [[ -n $line ]]; do
    number=$((number + 1))
    if ((in_block == 0)); then
      [[ $line == '```console' ]] && in_block=1 && blocks=$((blocks + 1))
      continue
    fi
    if [[ $line == '```' ]]; then
      check
      in_block=0
    elif [[ $line == '$ '* ]]; then
      check
      command=${line#\$ }
      command_line=$number
    elif [[ -n $command ]]; then
      expected+="${expected:+$'\n'}$line"
    else
      # Output shown under no command would never be checked.
      failures=$((failures + 1))
      echo "$page:$number: a console block's line before its first \"\$ \" command"
    fi
  done <"$page"
  if ((in_block == 1)); then
    failures=$((failures + 1))
    echo "$page: a console block is not closed"
  fi
  all_blocks=$((all_blocks + blocks))
done
echo "$examples examples run, $failures differ"
# A page may show no console example; one that shows blocks must run some.
((failures == 0 && (examples > 0 || all_blocks == 0)))
