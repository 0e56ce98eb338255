#!/bin/bash
# Stations sharing one data folder: P batch runs at once (terminals 10, 11 ...),
# each doing N operations on taxpayers of its own (an import of a declaration
# file, then the calculation of the taxpayer it brought in, and so on), timed
# against the same operations run one after another in a folder of their own.
# Every operation must succeed, and both folders must end with the same
# declarations (the tables compared record by record, the register's use marks
# and working seconds aside).
#
#   bench/stations.sh PROGRAM SOURCE.DEC [P [N]]     (defaults: 8 runs of 100)
#
# SOURCE.DEC: a declaration file whose name starts with its CPF (the copies get
# CPFs of their own through bench/make_import_files.py). Needs /usr/bin/python3
# with python3-dbfread for the comparison.
set -u
program=$(readlink -f "$1")
source_dec=$(readlink -f "$2")
runs=${3:-8}
ops=${4:-100}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/dodu_stations_XXXXXX)
trap 'rm -rf "$work"' EXIT

per_run=$((ops / 2))
files=$((runs * per_run))
/usr/bin/python3 "$here/make_import_files.py" "$source_dec" "$work/files" "$files"
mapfile -t decs < <(ls "$work/files" | sort)

batch() {  # folder terminal args...
  local folder=$1 terminal=$2
  shift 2
  env -u DIR2020 -u TERMINAL HOME="$work" "$program" batch "$@" \
    --installation "$folder/inst" --data "$folder/data" --terminal "$terminal"
}

prepare() {  # folder
  mkdir -p "$1"
  env -u DIR2020 -u TERMINAL HOME="$work" "$program" batch init \
    --installation "$1/inst" --data "$1/data" >/dev/null || exit 1
}

# The operations of run r: import file i, calc its CPF, for each of its files.
run_ops() {  # folder terminal r log
  local folder=$1 terminal=$2 r=$3 log=$4 failed=0
  for ((k = 0; k < per_run; k++)); do
    local name=${decs[$((r * per_run + k))]}
    batch "$folder" "$terminal" import "$work/files/$name" >>"$log.out" 2>>"$log.err" || ((failed++))
    batch "$folder" "$terminal" calc "${name:0:11}" >>"$log.out" 2>>"$log.err" || ((failed++))
  done
  echo "$failed" >"$log.failed"
}

prepare "$work/parallel"
prepare "$work/serial"

start=$(date +%s.%N)
for ((r = 0; r < runs; r++)); do
  run_ops "$work/parallel" $((10 + r)) "$r" "$work/parallel/run$r" &
done
wait
parallel=$(echo "$(date +%s.%N) - $start" | bc)

start=$(date +%s.%N)
for ((r = 0; r < runs; r++)); do
  run_ops "$work/serial" $((10 + r)) "$r" "$work/serial/run$r"
done
serial=$(echo "$(date +%s.%N) - $start" | bc)

failed_parallel=$(cat "$work"/parallel/run*.failed | paste -sd+ | bc)
failed_serial=$(cat "$work"/serial/run*.failed | paste -sd+ | bc)
echo "operations: $((runs * ops)) ($runs runs of $ops)"
echo "parallel: ${parallel} s, failed $failed_parallel"
echo "serial:   ${serial} s, failed $failed_serial"
if [ "$failed_parallel" != 0 ]; then
  echo "first failures:"
  cat "$work"/parallel/run*.err | grep -v '^$' | head -5
fi

/usr/bin/python3 - "$work/parallel/data" "$work/serial/data" <<'EOF'
import glob, os, sys
from dbfread import DBF
def tables(folder):
    out = {}
    for path in sorted(glob.glob(os.path.join(folder, "IMP*.DBF"))):
        rows = []
        for rec in DBF(path, encoding="cp850", char_decode_errors="replace", ignore_missing_memofile=True):
            rec = dict(rec)
            rec.pop("NUSUAT", None)
            rec.pop("TEM_USO", None)  # the working seconds a save adds
            rows.append(tuple(sorted((k, str(v)) for k, v in rec.items())))
        out[os.path.basename(path)] = sorted(rows)
    return out
a, b = tables(sys.argv[1]), tables(sys.argv[2])
differ = [t for t in sorted(set(a) | set(b)) if a.get(t) != b.get(t)]
print("tables equal to the serial replay" if not differ else "tables that differ: " + " ".join(differ))
sys.exit(1 if differ else 0)
EOF
