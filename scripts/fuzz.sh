#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang and runs each for a while.
#
#   scripts/fuzz.sh [--seconds N] [--build-dir DIR] [--jobs N] [TARGET...]
#
# TARGET is a target's short name (json, dispatcher, path_pattern, ...); all of them by default.
# Each target starts from its committed seeds (tests/fuzz/corpus/<name>) and keeps what it finds
# in DIR/fuzz/corpus/<name>, so the committed seeds stay as they are; inputs that break an
# invariant or crash land in DIR/fuzz/artifacts/<name>/. Exits non-zero when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
build_dir=build-clang
jobs=2
targets=()
while (($#)); do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --build-dir) build_dir="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if ((${#targets[@]} == 0)); then
  for source in tests/fuzz/*_fuzz.cpp; do
    name="$(basename "$source" .cpp)"
    targets+=("${name%_fuzz}")
  done
fi

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUILLORY_FUZZ=ON \
    -DQUILLORY_WERROR=ON -DQUILLORY_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" >/dev/null
fi
cmake --build "$build_dir" -j "$jobs" --target $(printf 'quillory_%s_fuzz ' "${targets[@]}")

symbolizer=/usr/lib/llvm-14/bin/llvm-symbolizer
[ -x "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$symbolizer"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Runs one target; its summary or its failure goes to the standard output at the end.
run_target() {
  local name="$1"
  local program="$build_dir/tests/fuzz/quillory_${name}_fuzz"
  local seeds="tests/fuzz/corpus/$name"
  local corpus="$build_dir/fuzz/corpus/$name"
  local artifacts="$build_dir/fuzz/artifacts/$name/"
  local log="$build_dir/fuzz/$name.log"
  mkdir -p "$corpus" "$artifacts"
  if "$program" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" "$seeds" >"$log" 2>&1; then
    echo "== fuzz $name for ${seconds}s: $(grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$log" | tr '\n' ' ')"
  else
    tail -n 60 "$log"
    echo "fuzz $name FAILED (log: $log; inputs: $artifacts)"
    return 1
  fi
}

# Up to `jobs` targets at once, each on one core.
failed=()
pids=()
names=()
for name in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  run_target "$name" &
  pids+=($!)
  names+=("$name")
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed+=("${names[$i]}")
done
if ((${#failed[@]})); then
  echo "fuzz targets that failed: ${failed[*]}"
  exit 1
fi
