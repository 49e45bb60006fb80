#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan + UBSan) and runs every fuzz target, or the
# ones named, for the same time each, several at once:
#
#   scripts/fuzz.sh [-t SECONDS_EACH] [-j AT_ONCE] [TARGET ...]      (default: 600 s, nproc / 2)
#
# Each target's corpus lives in build/fuzz/corpus/<target> and grows from run to run; it is
# seeded from the shipped assets the target reads, fuzz/seeds/<target> and
# fuzz/regressions/<target>. Inputs that crash land in build/fuzz/findings/<target>/: mend
# the fault, then keep the (minimised) input in fuzz/regressions/<target>/, which the normal
# test suite replays. The figures of the run (executions, coverage) are printed at the end
# and kept in build/fuzz/summary.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
parallel=$(( $(nproc 2>/dev/null || echo 2) / 2 ))
[ "$parallel" -ge 1 ] || parallel=1
while getopts "t:j:" option; do
  case "$option" in
    t) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    *) sed -n '2,14p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

./scripts/install-deps.sh clang libclang-rt-14-dev
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

all_targets=(hex save level_list level_set building floor prefab scene animator clip mixer sound
             audio_settings material script replay)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

# The shipped files each target reads.
seed_files() {
  case "$1" in
    level_list) echo assets/settings/levels.json ;;
    level_set) ls assets/levels/*.json ;;
    building) ls assets/levels/buildings/*.json ;;
    floor) ls assets/levels/floors/*.json ;;
    prefab) find assets/prefabs -name '*.json' ;;
    scene) ls assets/scenes/*.json ;;
    animator) grep -rl '"states"' assets/animators ;;
    clip) grep -rL '"states"' assets/animators ;;
    mixer) echo assets/audio/mixer.json ;;
    sound) ls assets/audio/*.json | grep -v mixer.json ;;
    audio_settings) echo assets/settings/audio.json ;;
    material) ls assets/materials/*.json ;;
    *) ;;
  esac
}

out=build/fuzz
run_one() {
  local target=$1
  local corpus=$out/corpus/$target findings=$out/findings/$target
  mkdir -p "$corpus" "$findings" "fuzz/seeds/$target" "fuzz/regressions/$target"
  for file in $(seed_files "$target"); do cp -n "$file" "$corpus/shipped-$(echo "$file" | tr / _)"; done
  "$out/fuzz/fuzz_$target" "$corpus" "fuzz/seeds/$target" "fuzz/regressions/$target" \
    -dict=fuzz/json.dict -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$out/logs/$target.log" 2>&1 || true
}
mkdir -p "$out/logs"
echo "Fuzzing ${targets[*]} for $seconds s each, $parallel at a time"
running=0
for target in "${targets[@]}"; do
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

status=0
{
  printf '%-15s %12s %8s %8s %8s  %s\n' target executions cov ft corpus findings
  for target in "${targets[@]}"; do
    log=$out/logs/$target.log
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    last=$(grep -E '^#[0-9]+' "$log" | tail -1)
    cov=$(echo "$last" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*' || echo '?')
    ft=$(echo "$last" | grep -o 'ft: [0-9]*' | grep -o '[0-9]*' || echo '?')
    corp=$(echo "$last" | grep -o 'corp: [0-9]*' | grep -o '[0-9]*' || echo '?')
    found=$(find "$out/findings/$target" -type f | wc -l)
    [ "$found" -eq 0 ] || status=1
    printf '%-15s %12s %8s %8s %8s  %s\n' "$target" "$runs" "$cov" "$ft" "$corp" "$found"
  done
} | tee "$out/summary.txt"
exit $status
