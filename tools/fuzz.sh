#!/usr/bin/env bash
# `make fuzz`: builds every harness in fuzz/ with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, as 64-bit code (tree
# $NUV_BUILD/fuzz) and as 32-bit code like the client's (tree
# $NUV_BUILD/fuzz32, where offsets wrap at 32 bits), runs each for
# FUZZ_SECONDS (default 30) per bitness from the seeds and the saved
# regressions, and keeps every crash as fuzz/regressions/<harness>/<hash>.hex,
# which the normal native tests replay in both bitnesses. FUZZ_BITS="64 32"
# chooses the builds. Prints harness, bits, runs, crashes.
# Exits non-zero when anything crashed.
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
builds=${NUV_BUILD:-$top/build}
seconds=${FUZZ_SECONDS:-30}
bitnesses=${FUZZ_BITS:-64 32}
jobs=${JOBS:-$(nproc)}
# A harness that keeps crashing is restarted at most this often: every new
# crash is kept, the time budget stays bounded.
restarts=${FUZZ_RESTARTS:-4}

sanitize="-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1"
tree() { [ "$1" = 32 ] && echo "$builds/fuzz32" || echo "$builds/fuzz"; }
for bits in $bitnesses; do
    build=$(tree "$bits")
    if [ ! -f "$build/CMakeCache.txt" ]; then
        flags=$sanitize toolchain=() linker="-fsanitize=address,undefined"
        # The toolchain file's -m32 is replaced by flags given here: repeat it.
        [ "$bits" = 32 ] && { flags="-m32 $sanitize"; linker="-m32 $linker"
                              toolchain=("-DCMAKE_TOOLCHAIN_FILE=$top/cmake/linux-i386.cmake"); }
        cmake -S "$top" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUV_FUZZ=ON "${toolchain[@]}" \
            "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
            "-DCMAKE_EXE_LINKER_FLAGS=$linker" >/dev/null || exit 1
    fi
    cmake --build "$build" --target fuzz_all fuzz_seeds -j "$jobs" >/dev/null || {
        cmake --build "$build" --target fuzz_all -j 1; exit 1; }
done

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The replay program reads ".hex" files; libFuzzer wants the raw bytes.
hex_to_raw() { python3 - "$1" "$2" <<'PY'
import sys, re
text = ''.join(l.split('#')[0] for l in open(sys.argv[1]))
open(sys.argv[2], 'wb').write(bytes.fromhex(re.sub(r'\s', '', text)))
PY
}
raw_to_hex() { python3 - "$1" "$2" "$3" "$4" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
with open(sys.argv[2], 'w') as out:
    out.write('# crashed the %s-bit fuzz_%s when found by make fuzz\n' % (sys.argv[4], sys.argv[3]))
    for at in range(0, len(data), 32):
        out.write(data[at:at + 32].hex() + '\n')
PY
}

total_runs=0
total_crashes=0
table=""
for bits in $bitnesses; do
build=$(tree "$bits")
for source in "$top"/fuzz/*.cpp; do
    name=$(basename "$source" .cpp)
    program="$build/fuzz/fuzz_$name"
    [ -x "$program" ] || continue
    work="$build/work/$name"
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/crashes"
    cp "$build/fuzz-seeds/$name"/* "$work/corpus/" 2>/dev/null
    for saved in "$top/fuzz/regressions/$name"/*.hex; do
        [ -f "$saved" ] && hex_to_raw "$saved" "$work/corpus/$(basename "$saved" .hex)"
    done
    runs=0
    crashes=0
    deadline=$((SECONDS + seconds))
    for ((attempt = 0; attempt <= restarts && SECONDS < deadline; ++attempt)); do
        left=$((deadline - SECONDS))
        (cd "$work" && "$program" -max_total_time="$left" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 -close_fd_mask=2 \
            -artifact_prefix="$work/crashes/" "$work/corpus" >"$work/log$attempt" 2>&1)
        status=$?
        done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log$attempt" | tail -1)
        runs=$((runs + ${done_runs:-0}))
        [ $status -eq 0 ] && break
        echo "fuzz_$name stopped (exit $status); log: $work/log$attempt" >&2
        grep -m 3 -E 'ERROR|runtime error|SUMMARY' "$work/log$attempt" >&2
    done
    for found in "$work/crashes"/*; do
        [ -f "$found" ] || continue
        crashes=$((crashes + 1))
        mkdir -p "$top/fuzz/regressions/$name"
        raw_to_hex "$found" "$top/fuzz/regressions/$name/$(sha1sum "$found" | cut -c1-16).hex" "$name" "$bits"
    done
    total_runs=$((total_runs + runs))
    total_crashes=$((total_crashes + crashes))
    table+=$(printf '%-24s %4s %12d %8d' "$name" "$bits" "$runs" "$crashes")$'\n'
done
done

printf '%-24s %4s %12s %8s\n' harness bits runs crashes
printf '%s' "$table"
printf '%-24s %4s %12d %8d\n' total "" "$total_runs" "$total_crashes"
[ "$total_crashes" -eq 0 ]
