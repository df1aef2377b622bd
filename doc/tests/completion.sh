#!/usr/bin/env bash
# The bash completion of intshow: it is registered for intshow, offers the
# options after "-", the category characters after -c/--category, folders
# after --html, and nothing where a reference or a search text goes.
set -u
. "$1"
failed=0

complete -p intshow | grep -q -- '-F _intshow intshow$' || { echo "FAIL: not registered: $(complete -p intshow)"; failed=1; }

letters='A a B b C c D d E e F f G g H h I i J j K k l M m N n O P p Q R r S s T t U u V v W X x y - \*'
check() {
  local want=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _intshow
  local got="${COMPREPLY[*]}"
  if [ "$got" != "$want" ]; then
    echo "FAIL: [$*] gave [$got], not [$want]"
    failed=1
  fi
}

check "$letters" intshow -c ""
check "$letters" intshow -l --category ""
check "$letters" intshow --category = ""
check "d" intshow -c d
check "D" intshow --cat = D
check "--category=V" intshow --category=V
check "--version" intshow --vers
check "--rows" intshow --r
check "--json" intshow --j
check "-c --category --check --diff --docset --export -f --full -h --help --html -i --interactive --json -l --list --no-pager -r --rows -s --search -v --verbose --version" intshow -
check "--interactive" intshow --int
check "--no-pager" intshow --no
check "--category --check" intshow --c
check "--check=seealso-quote --check=seealso-hash --check=separator" intshow --check=se
check "--check=-line-end" intshow --check=-li
check "--check=separator,table-duplicate --check=separator,table-labels --check=separator,table-unreferenced" intshow --check=separator,table-
check "separator,-title-mismatch" intshow --check = separator,-ti
check "unresolved-reference" intshow --check = un
check "--help --html" intshow --h
scratch=$(mktemp -d)
mkdir "$scratch/site" "$scratch/sub"
touch "$scratch/site.txt"
check "$scratch/site" intshow --html "$scratch/si"
check "$scratch/site" intshow --html = "$scratch/si"
check "$scratch/site" intshow --docset "$scratch/si"
check "$scratch/site.txt" intshow --export "$scratch/site."
check "$scratch/site" intshow --check "$scratch/si"
check "$scratch/site" intshow --diff "$scratch/sub" "$scratch/si"
check "$scratch/sub" intshow -v --diff "$scratch/su"
rm -rf "$scratch"
check "" intshow -s ""
check "" intshow 21 ""
check "" intshow -c D 21/4 

exit $failed
