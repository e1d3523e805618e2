#!/bin/bash
# Instructions per step-engine block under callgrind, for scenarios a, b, c at 64 and
# 512 samples. Usage: count-instructions.sh <build dir> [blocks]
set -e
bin="$1/tests/benchmarks/stepengine/tindral_bench_stepengine"
blocks=${2:-20000}
out=$(mktemp -d)
for scenario in a b c; do
    for block in 64 512; do
        line=$(valgrind --tool=callgrind --callgrind-out-file="$out/cg" \
                   --toggle-collect='StepEngine::processBlock*' "$bin" --count $scenario $block $blocks 2>/dev/null)
        events=$(echo "$line" | sed -E 's/.* ([0-9]+) events/\1/')
        ir=$(grep -E '^(summary|totals):' "$out/cg" | head -1 | awk '{print $2}')
        # The set-up block (the held notes' note-ons) is one more call.
        echo "$scenario $block: $(echo "scale=1; $ir / ($blocks + 1)" | bc) instructions/block," \
             "$(echo "scale=3; $events / $blocks" | bc) events/block"
    done
done
rm -rf "$out"
