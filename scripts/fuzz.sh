#!/usr/bin/env bash
# Builds every libFuzzer target (every build target whose name ends in "_fuzz") in build-fuzz
# and runs each for a bounded time over the seeds fuzz_seeds makes, so that a crash, a size bomb
# (over the memory limits) or a hang (over the timeout) fails the run. A target without seeds of
# its own starts from an empty corpus. FUZZ_SECONDS sets the time of each target (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-20}"
dir=build-fuzz
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DDW_FUZZ=ON -DDW_BUILD_TESTS=OFF -DDW_BUILD_BENCH=OFF)
if command -v ccache >/dev/null; then
  flags+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
mapfile -t targets < <(ninja -C "$dir" -t targets all | sed -n 's/^\([A-Za-z0-9_]*_fuzz\): phony$/\1/p' | grep -v "^cmake_" | sort -u)
if [ "${#targets[@]}" -eq 0 ]; then
  echo "fuzz: no target found" >&2
  exit 1
fi
cmake --build "$dir" --parallel "$(nproc)" --target fuzz_seeds "${targets[@]}"
rm -rf "$dir/seeds" "$dir/corpus"
"$dir/fuzz/fuzz_seeds" "$dir/seeds"
# Seed scripts of other targets: fuzz/make_<name>_seeds.sh FOLDER seeds <name>_fuzz.
for script in fuzz/make_*_seeds.sh; do
  [ -e "$script" ] || continue
  name=$(basename "$script" .sh)
  name=${name#make_}
  bash "$script" "$dir/seeds/${name%_seeds}_fuzz" >/dev/null
done
failed=()
for target in "${targets[@]}"; do
  binary=$(find "$dir" -type f -name "$target" -perm -u+x | head -n 1)
  corpus="$dir/corpus/$target"
  mkdir -p "$corpus"
  seeds=()
  if [ -d "$dir/seeds/$target" ]; then seeds=("$dir/seeds/$target"); fi
  # Seeds a target's CMakeLists copies into the build folder.
  if [ -d "$dir/fuzz/corpus/$target" ]; then seeds+=("$dir/fuzz/corpus/$target"); fi
  echo "fuzz: $target for ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=64 "$binary" -max_total_time="$seconds" \
      -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=10 -artifact_prefix="$dir/$target-" \
      "$corpus" "${seeds[@]}" >"$dir/$target.log" 2>&1; then
    failed+=("$target")
    tail -n 40 "$dir/$target.log" >&2
  fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]} (logs and crash inputs in $dir)" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran clean"
