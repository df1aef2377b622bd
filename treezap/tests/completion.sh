#!/usr/bin/env bash
# The bash completion of treezap: registered for treezap, it offers the
# options after "-" before the filter, and nothing after "--" or once the
# filter is given.
set -u
. "$1"
failed=0
complete -p treezap | grep -q -- '-F _treezap treezap$' || { echo "FAIL: not registered"; failed=1; }
check() {
  local want=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _treezap
  if [ "${COMPREPLY[*]}" != "$want" ]; then
    echo "FAIL: [$*] gave [${COMPREPLY[*]}], not [$want]"
    failed=1
  fi
}
check "-n --dry-run -v --verbose --yes -h --help --version --" treezap -
check "--dry-run" treezap --dr
check "--yes" treezap -n --y
check "" treezap -- -
check "" treezap '*.BAK' -
check "" treezap ""
exit $failed
