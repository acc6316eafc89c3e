#!/usr/bin/env bash
# scripts/install-deps judged by apt-get's dry run against the package states of other machines:
# a desktop whose LibreOffice Writer and Calc an office keeps its documents in, one with Writer
# alone and an update behind, a machine with no office, a headless one, and a desktop whose
# office is newer than the lists' (from backports). Each state is made from this machine's package
# lists (the desktop's packages and all they depend on, as installed; the backports office by
# giving LibreOffice's packages there a newer version) and judged in memory; nothing on this
# machine is installed or removed. On every one the first command of the README removes nothing
# and ends without failing; it leaves Writer, Calc and python3-uno there, or, beside the
# backports office, installs none of the lists' office and says what to do.
#   tests/scripts/install_deps_test.sh [source folder]
set -euo pipefail
source_dir=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
install_deps="$source_dir/scripts/install-deps"

if ! apt-cache show libreoffice-core libreoffice-core-nogui >/dev/null 2>&1; then
  echo "SKIPPED: apt has no package lists holding LibreOffice (run apt-get update)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# apt's cache files on the disk are left as they are: every state is read in memory.
in_memory=(-o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=)

# A dpkg database in `dir` holding the packages named (name or name=version) and everything
# they depend on, installed.
make_state() {
  local dir=$1
  shift
  mkdir -p "$dir/info" "$dir/updates"
  : >"$dir/status"
  [ $# -eq 0 ] && return 0
  local plan wanted
  plan=$(apt-get -s "${in_memory[@]}" -o Dir::State::status="$dir/status" install \
    --no-install-recommends "$@") || return 1
  wanted=$(awk '/^Inst /{v = $3; sub(/^\(/, "", v); print $2 "=" v}' <<<"$plan")
  apt-cache "${in_memory[@]}" -o Dir::State::status="$dir/status" show $wanted |
    awk '/^Package: /{print; print "Status: install ok installed"; next}
         /^(Filename|Size|MD5sum|SHA1|SHA256|SHA512|Description-md5):/{next}
         {print}' >"$dir/status.new"
  mv "$dir/status.new" "$dir/status"
}

installed_in() {
  dpkg-query --admindir="$1" -W -f='${Status}' "$2" 2>/dev/null | grep -q "install ok installed"
}

# The LibreOffice update before the one the lists offer, where they hold one.
behind=$(apt-cache madison libreoffice-core | awk -F'|' 'NR == 2 {gsub(/ /, "", $2); print $2}')
pin() {
  local p
  for p in "$@"; do
    if [ -n "$behind" ]; then echo "$p=$behind"; else echo "$p"; fi
  done
}

# The version every package of LibreOffice's own has in the state `dir` made newer than any the
# lists hold, as an office from backports is, without what the lists' packages say they break of
# a newer office.
office_from_backports() {
  local dir=$1 version
  version=$(dpkg-query --admindir="$dir" -W -f='${Version}' libreoffice-core)
  [ -n "$version" ] || return 1
  sed "s/${version//./\\.}/4:99.1.0-1~bpo12+1/g" "$dir/status" |
    awk '/^Breaks: /{
           n = split(substr($0, 9), item, ", "); kept = ""
           for (i = 1; i <= n; i++)
             if (item[i] !~ /^libreoffice-[a-z0-9-]+ \(>= /) kept = kept (kept == "" ? "" : ", ") item[i]
           if (kept != "") print "Breaks: " kept
           next
         }
         {print}' >"$dir/status.new"
  mv "$dir/status.new" "$dir/status"
}

# name | packages the machine has | packages there afterwards | what install-deps must say (a
# pattern; the state's office made newer when given) | Inst lines that must not appear
cases=(
  "a desktop with Writer and Calc|libreoffice-writer libreoffice-calc libreoffice-gtk3|libreoffice-writer libreoffice-calc libreoffice-core python3-uno||^Inst [^ ]*-nogui "
  "a desktop with Writer alone, an update behind|$(pin libreoffice-writer libreoffice-gtk3 libreoffice-core libreoffice-common libreoffice-base-core | tr '\n' ' ')|libreoffice-writer libreoffice-calc libreoffice-core python3-uno||^Inst [^ ]*-nogui "
  "a machine with no office||libreoffice-writer-nogui libreoffice-calc-nogui python3-uno||^Inst libreoffice-(core|writer|calc) "
  "a headless machine with the office without a display|libreoffice-writer-nogui libreoffice-calc-nogui|libreoffice-writer-nogui libreoffice-calc-nogui python3-uno||^Inst libreoffice-(core|writer|calc) "
  "a desktop with Writer alone from backports, newer than the lists' office|libreoffice-writer libreoffice-gtk3|libreoffice-writer libreoffice-core|LibreOffice is version 4:99\.1\.0-1~bpo12\+1.*python3-uno.*-t bookworm-backports .*one-shot|^Inst (python3-uno|libreoffice-)"
)

failures=0
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r name has after told never <<<"$c"
  n=$((n + 1))
  state="$work/state$n"
  # shellcheck disable=SC2086
  if ! make_state "$state" $has >"$work/make$n.log" 2>&1; then
    echo "FAIL: $name: apt-get could not make the machine's state:"
    cat "$work/make$n.log"
    failures=$((failures + 1))
    continue
  fi
  [ -z "$told" ] || office_from_backports "$state"
  status=0
  "$install_deps" --dry-run --admindir "$state" >"$work/plan$n" 2>&1 || status=$?
  problems=()
  [ $status -eq 0 ] || problems+=("install-deps exited with $status")
  removed=$(awk '/^Remv /{print $2} /REMOVED:/{listed = 1; next}
                 listed && /^  /{print; next} {listed = 0}' "$work/plan$n" | xargs)
  [ -z "$removed" ] || problems+=("it would remove $removed")
  for p in $after; do
    installed_in "$state" "$p" || grep -q "^Inst $p " "$work/plan$n" ||
      problems+=("$p is not there afterwards")
  done
  if grep -E "$never" "$work/plan$n" >"$work/unwanted$n"; then
    problems+=("it would install: $(tr '\n' ' ' <"$work/unwanted$n")")
  fi
  if [ -n "$told" ] && ! tr '\n' ' ' <"$work/plan$n" | grep -qE "$told"; then
    problems+=("it did not say: $told")
    sed -n '/^install-deps:/,/^[^ ]/p' "$work/plan$n" | sed 's/^/    /'
  fi
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok: $name"
  else
    failures=$((failures + 1))
    echo "FAIL: $name"
    printf '  %s\n' "${problems[@]}"
    grep -E "^(Inst|Remv|E:) " "$work/plan$n" | sed 's/^/    /' | head -40 || true
  fi
done
if [ -z "$behind" ]; then
  echo "note: the lists hold one LibreOffice version: the desktop behind is current"
fi
exit $((failures > 0))
