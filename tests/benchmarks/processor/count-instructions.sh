#!/bin/bash
# Instructions per Processor::processBlock under callgrind, 48 kHz, transport playing:
#   a  no key held, no voice sounding
#   b  one key held on the default pattern, the factory sample in the sampler; the
#      voices' own rendering (QMSamplerVoice::renderNextBlock) and the synthesiser's
#      whole voice pass (SamplerSynthesiser::renderVoices: the voices plus the loop that
#      calls the sounding ones and passes over the idle ones) are counted apart, and the
#      block without each is given as well
# Each figure is (Ir of 2N blocks - Ir of N blocks) / N, so set-up and warm-up drop out.
# Usage: count-instructions.sh <build dir> [N] [block size]
set -e
bin="$1/tests/benchmarks/processor/tindral_bench_processor"
blocks=${2:-3000}   # 3000 blocks of 64 samples: eight cycles of the default pattern
size=${3:-64}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Instructions spent inside the named function during a run of scenario $1 over $2 blocks.
count() {
    valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect="$3" \
        "$bin" --count "$1" "$size" "$2" > "$out/line" 2>/dev/null
    grep -E '^(summary|totals):' "$out/cg" | head -1 | awk '{print $2}'
}

perBlock() { echo "scale=1; ($2 - $1) / $blocks" | bc; }

for scenario in a b; do
    one=$(count $scenario $blocks 'Processor::processBlock*')
    two=$(count $scenario $((2 * blocks)) 'Processor::processBlock*')
    voices=$(sed -E 's/.*, ([0-9.]+) voices.*/\1/' "$out/line")
    total=$(perBlock "$one" "$two")
    if [ "$scenario" = a ]; then
        echo "a ($size-sample blocks): $total instructions/block, $voices voices sounding"
    else
        vone=$(count $scenario $blocks 'QMSamplerVoice::renderNextBlock*')
        vtwo=$(count $scenario $((2 * blocks)) 'QMSamplerVoice::renderNextBlock*')
        rendering=$(perBlock "$vone" "$vtwo")
        pone=$(count $scenario $blocks 'SamplerSynthesiser::renderVoices*')
        ptwo=$(count $scenario $((2 * blocks)) 'SamplerSynthesiser::renderVoices*')
        pass=$(perBlock "$pone" "$ptwo")
        echo "b ($size-sample blocks): $total instructions/block, $voices voices sounding;" \
             "voices' rendering $rendering ($(echo "$total - $rendering" | bc) without it)," \
             "voice pass $pass ($(echo "$total - $pass" | bc) without it)"
    fi
done
