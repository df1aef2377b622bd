# Sourced by the benchmarks, with the list to use (empty: the real list
# beside the checkout) and the programs to build: builds them in
# build-bench, and lays the list out as it is (x1) and ten times over (x10)
# below $out, each as a KARVOPATH root, with the drives beside them.
list=${1:-../shared/data/intlist/INTERRUP.LST}
shift
[ -f "$list" ] || { echo "no interrupt list at $list" >&2; exit 1; }
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKARVO_TESTS=OFF >/dev/null
for target in "$@"; do cmake --build build-bench -j"$(nproc)" --target "$target" >/dev/null; done
rm -rf "$out" && mkdir -p "$out/x1/INTLIST" "$out/x10/INTLIST" "$out/drives"
cp "$list" "$out/x1/INTLIST/INTERRUP.LST"
for i in $(seq 10); do cat "$list"; done > "$out/x10/INTLIST/INTERRUP.LST"
export KARVO_DRIVES=$out/drives
